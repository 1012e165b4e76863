#pragma once

#include <QObject>
#include <memory>

class QTextDocument;

namespace karnowex::contents {

class Viewer;
class ZoomDevice;

// Zooms the viewer for the run: Ctrl+wheel, Ctrl++ (or Ctrl+=), Ctrl+- and Ctrl+0. Chapters
// carry their own font sizes, which a widget's font does not change, so the zoom lays the
// chapter out as for a screen of proportionally higher resolution: text, tables and spacing
// grow together. Nothing is stored.
class Zoom : public QObject {
    Q_OBJECT

public:
    explicit Zoom(Viewer& viewer, QObject* parent = nullptr);
    ~Zoom() override;

    double factor() const { return factor_; }
    void zoomBy(int steps);
    void reset();
    // Lays the viewer's document out at the zoom; each document the viewer shows gets it.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFactor(double factor);

    Viewer& viewer_;
    std::unique_ptr<ZoomDevice> device_;
    double factor_ = 1.0;
    const QTextDocument* zoomed_ = nullptr;
};

} // namespace karnowex::contents
