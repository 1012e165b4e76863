#pragma once

#include "metafile/DeviceContext.h"
#include "metafile/Records.h"

namespace karnowex::metafile {

// The two record formats, each parsed by one switch into the shared DeviceContext.
Header probeWmf(RecordView data);
Header probeEmf(RecordView data);
void playWmf(RecordView data, QPainter& painter, const QRectF& target, Outcome& outcome);
void playEmf(RecordView data, QPainter& painter, const QRectF& target, Outcome& outcome);

// A COLORREF: 0x00bbggrr.
inline QColor colourRef(quint32 c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace karnowex::metafile
