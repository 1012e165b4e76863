#pragma once

// Shapes (\shp, \shpinst): a shape's properties are read for their control words only; its
// picture comes through \pict, and its fallbacks (\shprslt, \nonshppict) are skipped.

#include "rtf/ControlWords.h"
#include "rtf/ReaderState.h"

namespace karnowex::rtf {

class ShapeReader {
public:
    // \shpinst.
    void apply(Word word, GroupState& s);
};

} // namespace karnowex::rtf
