#include "rtf/pictures/PictureDocument.h"

#include "metafile/Player.h"
#include "rtf/pictures/Pictures.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QThread>
#include <QTimer>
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
    // Drawn again when next shown; until then, as they were.
    QHash<QUrl, QPixmap> earlier = std::move(earlier_);
    for (auto it = pixmaps_.cbegin(); it != pixmaps_.cend(); ++it)
        earlier.insert(it.key(), it.value());
    dropPixmaps();
    earlier_ = std::move(earlier);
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
    earlier_.clear();
    waiting_.clear();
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
        const qint64 spent = clock_() - start;
        drawingMs_ += spent;
        stepSpentMs_ += spent;
    }
    if (image.isNull()) {
        p.failed = true;
        p.bytes = QByteArray();
        return frame(p.shown);
    }
    image.setDevicePixelRatio(size.width() / std::max(1.0, p.shown.width()));
    return image;
}

QPixmap PictureDocument::framePixmap(QSizeF shown) {
    const QImage image = frame(shown);
    auto it = framePixmaps_.find(image.size());
    if (it == framePixmaps_.end())
        it = framePixmaps_.insert(image.size(), QPixmap::fromImage(image));
    return *it;
}

bool PictureDocument::stepAllows(const QUrl& name) {
    if (!onGuiThread() || limits_.stepMs <= 0)
        return true;
    if (!stepOpen_) {
        stepOpen_ = true;
        stepSpentMs_ = 0;
        // Control back in the event loop ends the step.
        QTimer::singleShot(0, this, [this] { stepOpen_ = false; });
    }
    if (stepSpentMs_ < limits_.stepMs)
        return true;
    if (!waiting_.contains(name))
        waiting_.append(name);
    if (!sliceQueued_) {
        sliceQueued_ = true;
        QTimer::singleShot(0, this, &PictureDocument::slice);
    }
    return false;
}

void PictureDocument::slice() {
    sliceQueued_ = false;
    // A document handed to another thread to be freed draws nothing more.
    if (!onGuiThread() || waiting_.isEmpty())
        return;
    stepOpen_ = true;
    stepSpentMs_ = 0;
    while (!waiting_.isEmpty() && stepSpentMs_ < limits_.stepMs) {
        const QUrl name = waiting_.takeFirst();
        const auto it = pictures_.find(name);
        if (it == pictures_.end() || pixmaps_.contains(name))
            continue;
        const QImage image = draw(*it);
        if (!it->failed)
            keep(name, QPixmap::fromImage(image));
        earlier_.remove(name);
    }
    stepOpen_ = false;
    if (!waiting_.isEmpty()) {
        sliceQueued_ = true;
        QTimer::singleShot(0, this, &PictureDocument::slice);
    }
    // The pictures drawn show at the next paint.
    emit documentLayout()->update();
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
            if (!it->failed && !stepAllows(name)) {
                const auto earlier = earlier_.constFind(name);
                return earlier != earlier_.constEnd() ? *earlier : framePixmap(it->shown);
            }
            const QImage image = draw(*it);
            // Pixmaps are the GUI thread's; a paint elsewhere gets the image, drawn each time.
            if (!onGuiThread())
                return image;
            earlier_.remove(name);
            if (it->failed)
                return framePixmap(it->shown);
            const QPixmap pixmap = QPixmap::fromImage(image);
            keep(name, pixmap);
            return pixmap;
        }
    }
    return QTextDocument::loadResource(type, name);
}

} // namespace karnowex::rtf
