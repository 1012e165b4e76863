#pragma once

#include "metafile/Records.h"

#include <QImage>

namespace karnowex::metafile {

// A device-independent bitmap from its BITMAPINFO (header and colour table) and its pixels:
// 1, 4, 8, 16, 24 and 32 bits a pixel, plain, with bit fields or run-length encoded, and
// embedded PNG or JPEG.
// Null when the header is unreadable, the pixels are missing, or the bitmap has more pixels
// than a metafile picture may hold.
QImage decodeDib(RecordView info, RecordView bits);

// A packed DIB, as a Windows metafile carries it: the info and the pixels back to back.
QImage decodePackedDib(RecordView dib);

inline constexpr qint64 kMaxBitmapPixels = 16'000'000;

} // namespace karnowex::metafile
