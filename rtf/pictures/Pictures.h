#pragma once

#include "rtf/Model.h"

class QImage;
class QSize;

namespace karnowex::rtf {

// What a \pict group says about its size.
struct PictureGeometry {
    int32_t width = 0, height = 0; // \picw \pich: pixels, or hundredths of a mm for metafiles
    int32_t goalWidth = 0, goalHeight = 0; // \picwgoal \pichgoal, twips
    int32_t scaleX = 100, scaleY = 100;    // \picscalex \picscaley, percent
};

// Settles a picture's kind, bytes and shown size without decoding its pixels: only the image's
// header is read, to learn its natural size and to refuse a decompression bomb (a picture of
// more than kMaxPicturePixels becomes a frame of the same shown size). A Windows metafile whose
// header cannot be read is a frame too; a readable one is drawn when it is shown.
Picture makePicture(Picture::Kind kind, QByteArray data, const PictureGeometry& geometry);

// The framed stand-in shown for a picture that is not decoded is drawn small, at this size, and
// the document scales it to the picture's shown size.
QSize placeholderSize(double width, double height);
QImage placeholderImage(QSize size);

} // namespace karnowex::rtf
