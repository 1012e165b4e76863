#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <memory>

class QTextDocument;
class QTimer;

namespace karnowex::contents {

class Viewer;
class ZoomDevice;

// Zooms the viewer for the run: Ctrl+wheel over it, Ctrl++ (or Ctrl+=), Ctrl+- and Ctrl+0 anywhere
// in its window, as Ctrl+F works from the contents too. Chapters
// carry their own font sizes, which a widget's font does not change, so the zoom lays the
// chapter out as for a screen of proportionally higher resolution: text, tables and spacing
// grow together. Nothing is stored.
class Zoom : public QObject {
    Q_OBJECT

public:
    explicit Zoom(Viewer& viewer, QObject* parent = nullptr);
    ~Zoom() override;

    // The zoom asked for last; after a key or a wheel notch the layout may follow it a turn of
    // the event loop later.
    double factor() const { return factor_; }
    // Lay the chapter out at once.
    void zoomBy(int steps);
    void reset();
    // Lays the viewer's document out at the zoom; each document the viewer shows gets it.
    void apply();

    // A key or wheel step that comes within the time the last layout took, when that was longer
    // than this, waits for the event loop to turn: the steps waiting then are laid out once.
    static constexpr qint64 kSlowLayoutMs = 30;
    void setSlowLayoutMs(qint64 ms) { slowLayoutMs_ = ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double stepped(int steps) const;
    void setFactor(double factor);
    // A step from the keys or the wheel.
    void askFor(double factor);
    void layOut();

    Viewer& viewer_;
    std::unique_ptr<ZoomDevice> device_;
    double factor_ = 1.0;
    const QTextDocument* zoomed_ = nullptr;
    QTimer* pending_ = nullptr;    // a layout for the steps that wait
    QElapsedTimer sinceLayout_;    // since the last layout ended
    qint64 lastLayoutMs_ = 0;      // how long it took
    qint64 slowLayoutMs_ = kSlowLayoutMs;
};

} // namespace karnowex::contents
