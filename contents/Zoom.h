#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <memory>

class QTextDocument;
class QTimer;

namespace karnowex::contents {

class HeightForesight;
class Viewer;
class ZoomDevice;

// Zooms the viewer for the run: Ctrl+wheel over it, Ctrl++ (or Ctrl+=), Ctrl+- and Ctrl+0 anywhere
// in its window, as Ctrl+F works from the contents too. Chapters
// carry their own font sizes, which a widget's font does not change, so the zoom lays the
// chapter out as for a screen of proportionally higher resolution: text, tables and spacing
// grow together. Nothing is stored.
//
// Qt's layout of a document never finishes once its height passes 8,388,607 device pixels, and a
// long chapter in a narrow viewer at a high zoom comes near that: the zoom is held where the
// chapter's foreseen height stays within kSafeHeight, at every step, every narrowing of the
// viewer and every part of a chapter still coming in.
class Zoom : public QObject {
    Q_OBJECT

public:
    explicit Zoom(Viewer& viewer, QObject* parent = nullptr);
    ~Zoom() override;

    // The zoom asked for last, or the largest the chapter has room for; after a key or a wheel
    // notch the layout may follow it a turn of the event loop later.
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

    // Half of Qt's limit: the foresight is rough.
    static constexpr double kSafeHeight = 4'000'000;
    // The height, in device pixels, that the document shown would be laid out to at `factor`
    // with its text wrapping at `width`, foreseen from its blocks without laying it out (Qt lays
    // out lazily: the height it reports may be of a part only).
    double foreseenHeight(double factor, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double stepped(int steps) const;
    void setFactor(double factor);
    // A step from the keys or the wheel.
    void askFor(double factor);
    void layOut();
    // The largest zoom up to `factor`, and at least the least zoom, whose foreseen height at
    // `width` stays within kSafeHeight.
    double fitted(double factor, int width);
    // The chapter shown has grown: the zoom comes down where the rest would not fit.
    void grown(int added);
    // Sets the document's layout to the zoom, to be laid out again; false when it has nothing to
    // change.
    bool useFactor(QTextDocument& document);

    Viewer& viewer_;
    std::unique_ptr<ZoomDevice> device_;
    std::unique_ptr<HeightForesight> foresight_;
    QMetaObject::Connection growing_; // the shown document's changes
    int addedUnforeseen_ = 0; // characters come in since the zoom was last held
    double factor_ = 1.0;
    const QTextDocument* zoomed_ = nullptr;
    double laidOutAt_ = 1.0;       // the zoom zoomed_ is laid out at
    QTimer* pending_ = nullptr;    // a layout for the steps that wait
    QElapsedTimer sinceLayout_;    // since the last layout ended
    qint64 lastLayoutMs_ = 0;      // how long it took
    qint64 slowLayoutMs_ = kSlowLayoutMs;
};

} // namespace karnowex::contents
