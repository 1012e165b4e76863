// Feeds arbitrary bytes through what the viewer does with a chapter: the reader builds its own
// document (pictures decoded and metafiles played when first painted), Qt lays it out at a width
// the input chooses, narrow cells and all, and paints the first screen, one in the middle and the
// last. A hang anywhere in Qt's layout or painting of what the reader built shows as a timeout.
#include "rtf/Loader.h"
#include "rtf/pictures/PictureDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // The first byte picks the viewer's width and the picture scale (a zoom), the rest is the
    // chapter.
    const double width = 40 + (data[0] & 0x3F) * 30;
    const double scale = (data[0] & 0x40) ? 2.0 : 1.0;
    karnowex::rtf::PictureDocument document;
    document.setPictureScale(scale);
    (void)karnowex::rtf::load(
        QByteArrayView(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)),
        document);
    document.setTextWidth(width);
    const double height = document.documentLayout()->documentSize().height();
    QImage screen(static_cast<int>(width), 600, QImage::Format_ARGB32_Premultiplied);
    for (const double top : {0.0, height / 2, height - 600}) {
        QPainter painter(&screen);
        painter.translate(0, -top);
        document.drawContents(&painter, QRectF(0, top, width, 600));
    }
    return 0;
}
