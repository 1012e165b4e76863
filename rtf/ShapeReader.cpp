#include "rtf/ShapeReader.h"

namespace karnowex::rtf {

void ShapeReader::apply(Word word, GroupState& s) {
    if (word == Word::Shpinst && s.dest == Dest::Body)
        s.dest = Dest::Discard;
}

} // namespace karnowex::rtf
