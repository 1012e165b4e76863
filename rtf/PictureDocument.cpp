#include "rtf/PictureDocument.h"

#include "metafile/Player.h"
#include "rtf/Pictures.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace karnowex::rtf {

namespace {

// A metafile drawn larger than this is drawn smaller and scaled up by the painter: its image
// stays within 16 MB however large the document says it is shown.
constexpr double kMaxMetafilePixels = 4'000'000;
// The drawn metafiles a document keeps at once; beyond it the longest drawn are dropped, to be
// drawn again if they are shown again.
constexpr qint64 kMaxDrawnBytes = 256 << 20;
// Each metafile's play is bounded in time; so is the sum of them in one document, or a screen
// of hostile pictures could each take their full share. Charts take milliseconds.
constexpr qint64 kMaxDrawingMs = 5000;

} // namespace

qreal PictureDocument::screenScale() {
    // Screens are the GUI thread's to ask about; a document made elsewhere draws at 1.
    if (!qGuiApp || QThread::currentThread() != qGuiApp->thread())
        return 1;
    return std::max<qreal>(1, qGuiApp->devicePixelRatio());
}

void PictureDocument::addEncodedPicture(const QUrl& name, QByteArray encoded) {
    encoded_.insert(name, std::move(encoded));
}

void PictureDocument::addMetafile(const QUrl& name, QByteArray bytes, QSizeF shown) {
    metafiles_.insert(name, Metafile{std::move(bytes), shown, {}, 0, false});
}

void PictureDocument::setPictureScale(qreal scale) {
    if (!(scale > 0) || scale == scale_)
        return;
    scale_ = scale;
    for (Metafile& metafile : metafiles_)
        if (!metafile.failed)
            metafile.image = QImage(); // drawn again when next shown
    drawnOrder_.clear();
    drawnBytes_ = 0;
}

PictureDocument::MetafileCounts PictureDocument::drawMetafiles() {
    MetafileCounts counts;
    for (auto it = metafiles_.begin(); it != metafiles_.end(); ++it) {
        const Metafile& metafile = *it;
        draw(it.key(), *it);
        ++(metafile.failed ? counts.failed : counts.drawn);
    }
    return counts;
}

void PictureDocument::clear() {
    encoded_.clear();
    metafiles_.clear();
    frames_.clear();
    drawnOrder_.clear();
    drawnBytes_ = 0;
    drawingMs_ = 0;
    QTextDocument::clear();
}

const QImage& PictureDocument::draw(const QUrl& name, Metafile& m) {
    if (!m.image.isNull() && (m.failed || m.scale == scale_))
        return m.image;
    double width = std::max(1.0, m.shown.width() * scale_);
    double height = std::max(1.0, m.shown.height() * scale_);
    if (width * height > kMaxMetafilePixels) {
        const double shrink = std::sqrt(kMaxMetafilePixels / (width * height));
        width *= shrink;
        height *= shrink;
    }
    const QSize size(std::max(1, static_cast<int>(std::lround(width))),
                     std::max(1, static_cast<int>(std::lround(height))));
    QImage image;
    if (drawingMs_ < kMaxDrawingMs) {
        QElapsedTimer clock;
        clock.start();
        image = metafile::render(m.bytes, size);
        drawingMs_ += clock.elapsed();
    }
    if (image.isNull()) {
        m.failed = true;
        m.bytes = QByteArray();
        const QSize frame = placeholderSize(m.shown.width(), m.shown.height());
        auto it = frames_.find(frame);
        if (it == frames_.end())
            it = frames_.insert(frame, placeholderImage(frame));
        m.image = *it;
    } else {
        image.setDevicePixelRatio(size.width() / std::max(1.0, m.shown.width()));
        drawnBytes_ += image.sizeInBytes();
        m.image = std::move(image);
        m.scale = scale_;
        drawnOrder_.removeOne(name);
        drawnOrder_.append(name);
        while (drawnBytes_ > kMaxDrawnBytes && drawnOrder_.size() > 1) {
            const auto oldest = metafiles_.find(drawnOrder_.takeFirst());
            if (oldest == metafiles_.end())
                continue;
            drawnBytes_ -= oldest->image.sizeInBytes();
            oldest->image = QImage();
        }
    }
    return m.image;
}

QVariant PictureDocument::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource) {
        const auto metafile = metafiles_.find(name);
        if (metafile != metafiles_.end())
            return draw(name, *metafile);
        const auto it = encoded_.constFind(name);
        if (it != encoded_.constEnd()) {
            QByteArray bytes = *it;
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            QImage image = reader.read();
            encoded_.remove(name);
            // Kept as an image, not a pixmap: the document may be freed off the GUI thread.
            addResource(QTextDocument::ImageResource, name, image);
            return image;
        }
    }
    return QTextDocument::loadResource(type, name);
}

} // namespace karnowex::rtf
