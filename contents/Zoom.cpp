#include "contents/Zoom.h"

#include "contents/Viewer.h"
#include "rtf/pictures/PictureDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace karnowex::contents {

namespace {

constexpr double kStep = 1.1;
constexpr double kLeast = 0.5;
constexpr double kMost = 4.0;

} // namespace

// A device that is never painted on: only its resolution is asked for, by the layout.
class ZoomDevice : public QPaintDevice {
public:
    explicit ZoomDevice(const QPaintDevice& screen) : screen_(screen) {}
    void setFactor(double factor) { factor_ = factor; }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return static_cast<int>(std::lround(screen_.logicalDpiX() * factor_));
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return static_cast<int>(std::lround(screen_.logicalDpiY() * factor_));
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        case PdmWidth:
            return screen_.width();
        case PdmHeight:
            return screen_.height();
        case PdmWidthMM:
            return screen_.widthMM();
        case PdmHeightMM:
            return screen_.heightMM();
        case PdmNumColors:
            return screen_.colorCount();
        case PdmDepth:
            return screen_.depth();
        default:
            return 0;
        }
    }

private:
    const QPaintDevice& screen_;
    double factor_ = 1.0;
};

Zoom::Zoom(Viewer& viewer, QObject* parent)
    : QObject(parent), viewer_(viewer), device_(std::make_unique<ZoomDevice>(*viewer.viewport())) {
    viewer_.viewport()->installEventFilter(this);
    pending_ = new QTimer(this);
    pending_->setSingleShot(true);
    pending_->setInterval(0);
    connect(pending_, &QTimer::timeout, this, &Zoom::layOut);
    connect(&viewer_, &Viewer::documentShown, this, [this] {
        pending_->stop();
        zoomed_ = nullptr;
        apply();
    });
    const auto key = [this](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, viewer_.window());
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { askFor(stepped(1)); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { askFor(stepped(1)); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { askFor(stepped(-1)); });
    key(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { askFor(1.0); });
}

Zoom::~Zoom() = default;

void Zoom::zoomBy(int steps) {
    setFactor(stepped(steps));
}

void Zoom::reset() {
    setFactor(1.0);
}

double Zoom::stepped(int steps) const {
    double factor = std::clamp(factor_ * std::pow(kStep, steps), kLeast, kMost);
    return std::abs(factor - 1.0) < 0.01 ? 1.0 : factor;
}

void Zoom::setFactor(double factor) {
    if (factor == factor_ && !pending_->isActive())
        return;
    factor_ = factor;
    layOut();
}

void Zoom::askFor(double factor) {
    if (factor == factor_)
        return;
    const bool slow = lastLayoutMs_ > slowLayoutMs_;
    if (pending_->isActive() ||
        (slow && sinceLayout_.isValid() && sinceLayout_.elapsed() < lastLayoutMs_)) {
        // Ctrl+wheel notches and held keys come faster than a long chapter is laid out again:
        // those waiting in the event loop are laid out once, at the last zoom.
        factor_ = factor;
        pending_->start();
        return;
    }
    setFactor(factor);
}

void Zoom::layOut() {
    pending_->stop();
    zoomed_ = nullptr;
    QElapsedTimer clock;
    clock.start();
    // The text grows or shrinks around the first line shown, which stays first.
    viewer_.keepTopLine([this] { apply(); });
    lastLayoutMs_ = clock.elapsed();
    sinceLayout_.start();
}

void Zoom::apply() {
    QTextDocument* document = viewer_.document();
    if (!document || document == zoomed_)
        return;
    zoomed_ = document;
    device_->setFactor(factor_);
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    if (factor_ == 1.0 && !layout->paintDevice())
        return;
    layout->setPaintDevice(factor_ == 1.0 ? nullptr : device_.get());
    // Metafile charts are kept as images drawn at their shown size: at a new zoom they are drawn
    // again at the new size, so they stay sharp instead of being stretched.
    if (auto* pictures = qobject_cast<rtf::PictureDocument*>(document))
        pictures->setPictureScale(std::max<qreal>(1, qGuiApp->devicePixelRatio()) * factor_);
    document->markContentsDirty(0, document->characterCount());
}

bool Zoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewer_.viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int steps = wheel->angleDelta().y() / 120;
            if (steps != 0)
                askFor(stepped(steps));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace karnowex::contents
