#include "rtf/pictures/PictureDocument.h"

#include "metafile/Player.h"
#include "rtf/pictures/Pictures.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace karnowex::rtf {

namespace {

// A picture shown larger than this is drawn smaller and scaled up by the painter: its pixmap
// stays within 16 MB however large the document says it is shown.
constexpr double kMaxShownPixels = 4'000'000;

bool onGuiThread() {
    return qGuiApp && QThread::currentThread() == qGuiApp->thread();
}

} // namespace

// Each metafile's play is bounded in time; so is the sum of all drawing in one document
// (Limits::drawingMs), or a screen of hostile pictures could each take their full share. Charts
// and scans take milliseconds.
qint64 PictureDocument::steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qreal PictureDocument::screenScale() {
    // Screens are the GUI thread's to ask about; a document made elsewhere draws at 1.
    if (!onGuiThread())
        return 1;
    return std::max<qreal>(1, qGuiApp->devicePixelRatio());
}

void PictureDocument::addEncodedPicture(const QUrl& name, QByteArray encoded, QSizeF shown) {
    pictures_.insert(name, Picture{std::move(encoded), shown, false, false});
}

void PictureDocument::addMetafile(const QUrl& name, QByteArray bytes, QSizeF shown) {
    pictures_.insert(name, Picture{std::move(bytes), shown, true, false});
}

void PictureDocument::setPictureScale(qreal scale) {
    if (!(scale > 0) || scale == scale_)
        return;
    scale_ = scale;
    dropPixmaps(); // drawn again when next shown
}

PictureDocument::MetafileCounts PictureDocument::drawMetafiles() {
    MetafileCounts counts;
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
        if (!it->metafile)
            continue;
        if (!it->failed && !pixmaps_.contains(it.key())) {
            const QImage image = draw(*it);
            if (!it->failed && onGuiThread())
                keep(it.key(), QPixmap::fromImage(image));
        }
        ++(it->failed ? counts.failed : counts.drawn);
    }
    return counts;
}

void PictureDocument::dropPixmaps() {
    pixmaps_.clear();
    framePixmaps_.clear();
    keptOrder_.clear();
    keptBytes_ = 0;
}

void PictureDocument::clear() {
    pictures_.clear();
    dropPixmaps();
    frames_.clear();
    drawingMs_ = 0;
    QTextDocument::clear();
}

QImage PictureDocument::frame(QSizeF shown) {
    const QSize size = placeholderSize(shown.width(), shown.height());
    auto it = frames_.find(size);
    if (it == frames_.end())
        it = frames_.insert(size, placeholderImage(size));
    return *it;
}

QImage PictureDocument::draw(Picture& p) {
    if (p.failed)
        return frame(p.shown);
    double width = std::max(1.0, p.shown.width() * scale_);
    double height = std::max(1.0, p.shown.height() * scale_);
    if (width * height > kMaxShownPixels) {
        const double shrink = std::sqrt(kMaxShownPixels / (width * height));
        width *= shrink;
        height *= shrink;
    }
    const QSize size(std::max(1, static_cast<int>(std::lround(width))),
                     std::max(1, static_cast<int>(std::lround(height))));
    QImage image;
    if (drawingMs_ < limits_.drawingMs) {
        const qint64 start = clock_();
        if (p.metafile) {
            image = metafile::render(p.bytes, size);
        } else {
            QBuffer buffer(&p.bytes);
            QImageReader reader(&buffer);
            // Decoded straight at the shown size where the format can (JPEG), else scaled once.
            if (const QSize full = reader.size(); full.isValid() && full != size)
                reader.setScaledSize(size);
            image = reader.read();
            if (!image.isNull() && image.size() != size)
                image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        drawingMs_ += clock_() - start;
    }
    if (image.isNull()) {
        p.failed = true;
        p.bytes = QByteArray();
        return frame(p.shown);
    }
    image.setDevicePixelRatio(size.width() / std::max(1.0, p.shown.width()));
    return image;
}

void PictureDocument::keep(const QUrl& name, const QPixmap& pixmap) {
    const qint64 bytes = qint64(pixmap.width()) * pixmap.height() * 4;
    pixmaps_.insert(name, pixmap);
    keptOrder_.append(name);
    keptBytes_ += bytes;
    while (keptBytes_ > limits_.keptBytes && keptOrder_.size() > 1) {
        const auto oldest = pixmaps_.find(keptOrder_.takeFirst());
        if (oldest == pixmaps_.end())
            continue;
        keptBytes_ -= qint64(oldest->width()) * oldest->height() * 4;
        pixmaps_.erase(oldest);
    }
}

QVariant PictureDocument::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource) {
        if (const auto kept = pixmaps_.constFind(name); kept != pixmaps_.constEnd())
            return *kept;
        const auto it = pictures_.find(name);
        if (it != pictures_.end()) {
            const QImage image = draw(*it);
            // Pixmaps are the GUI thread's; a paint elsewhere gets the image, drawn each time.
            if (!onGuiThread())
                return image;
            if (it->failed) {
                const QSize size = image.size();
                auto frame = framePixmaps_.find(size);
                if (frame == framePixmaps_.end())
                    frame = framePixmaps_.insert(size, QPixmap::fromImage(image));
                return *frame;
            }
            const QPixmap pixmap = QPixmap::fromImage(image);
            keep(name, pixmap);
            return pixmap;
        }
    }
    return QTextDocument::loadResource(type, name);
}

} // namespace karnowex::rtf
