#pragma once

#include "metafile/DeviceContext.h"
#include "metafile/Records.h"

namespace karnowex::metafile {

// The two record formats, each parsed by one switch into the shared DeviceContext.
Header probeWmf(RecordView data);
Header probeEmf(RecordView data);
void playWmf(RecordView data, QPainter& painter, const QRectF& target, Outcome& outcome);
void playEmf(RecordView data, QPainter& painter, const QRectF& target, Outcome& outcome);

// A LOGFONT at `at`: five integers of `width` bytes (2 in a Windows metafile, 4 in an enhanced
// one), eight bytes, then the face name, in the font's character set or in UTF-16.
GdiObject readLogFont(RecordView& r, qsizetype at, int width);

// The source rectangle of a bottom-up DIB counts its rows from the bottom.
inline QRectF dibSource(const QImage& image, double x, double y, double w, double h) {
    return QRectF(x, image.height() - y - h, w, h);
}

// A COLORREF: 0x00bbggrr.
inline QColor colourRef(quint32 c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace karnowex::metafile
