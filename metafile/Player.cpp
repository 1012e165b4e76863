/*
 * Finds which of the two metafile formats the bytes hold by trying the enhanced header first and
 * the Windows one second, then hands them to that format's player. The image version plays into a
 * fresh transparent image and keeps it only if the play reports drawn.
 */
#include "metafile/Player.h"

#include "metafile/Players.h"

#include <QPainter>

namespace karnowex::metafile {

namespace {

RecordView view(QByteArrayView data) {
    return RecordView(reinterpret_cast<const uchar*>(data.data()), data.size());
}

} // namespace

Header probe(QByteArrayView data) {
    const Header emf = probeEmf(view(data));
    return emf.format != Format::None ? emf : probeWmf(view(data));
}

Outcome play(QByteArrayView data, QPainter& painter, const QRectF& target) {
    Outcome outcome;
    // Written as a negated "both greater than zero" so that a NaN side also returns here, before
    // the header is probed.
    if (!(target.width() > 0 && target.height() > 0))
        return outcome;
    switch (probe(data).format) {
    case Format::Emf: playEmf(view(data), painter, target, outcome); break;
    case Format::Wmf: playWmf(view(data), painter, target, outcome); break;
    case Format::None: break;
    }
    return outcome;
}

QImage render(QByteArrayView data, QSize size, Outcome* outcome) {
    Outcome played;
    QImage image;
    if (probe(data).format != Format::None && !size.isEmpty()) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (!image.isNull()) {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            played = play(data, painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        // The painter's scope has closed by now, so nothing is still painting on the image when it
        // is replaced.
        if (!played.drawn)
            image = QImage();
    }
    if (outcome)
        *outcome = played;
    return image;
}

} // namespace karnowex::metafile
