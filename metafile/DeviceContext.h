#pragma once

#include "metafile/Player.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>
#include <vector>

namespace karnowex::metafile {

// The drawing state that WMF and EMF records share: the graphics objects, the selected ones,
// the coordinate mapping, clipping, and a stack of saved states. Both players parse records
// and call into one DeviceContext; all mapping from the records' logical units to the target
// happens here.
struct LogFont {
    double height = 0; // logical units: negative is the character height, positive the cell's
    double width = 0;
    double escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    quint8 charset = 1; // DEFAULT_CHARSET
    quint8 pitchAndFamily = 0;
    QString face;
};

struct GdiObject {
    enum class Type : quint8 { Empty, Pen, Brush, Font, Region, Other };
    static GdiObject ofType(Type type) {
        GdiObject o;
        o.type = type;
        return o;
    }
    Type type = Type::Empty;
    // Pen
    int penStyle = 0; // PS_SOLID ... PS_NULL, with the join and cap bits of a geometric pen
    double penWidth = 0;
    // Brush
    int brushStyle = 0; // BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN / BS_DIBPATTERN
    int hatch = 0;
    QImage pattern;
    QColor colour = Qt::black;
    // Font
    LogFont font;
    // Region: rectangles in logical units
    std::vector<QRectF> rects;
};

class DeviceContext {
public:
    enum MapMode { Text = 1, LoMetric, HiMetric, LoEnglish, HiEnglish, Twips, Isotropic, Anisotropic };

    DeviceContext(QPainter& painter, const QRectF& target, Outcome& outcome);
    ~DeviceContext();

    // Where the records' device space lands: `frame`, in device units, fills the target.
    // `pixelsPerMm` is the reference device's resolution, for the metric map modes.
    void setFrame(const QRectF& frame, QSizeF pixelsPerMm);
    // A Windows metafile has no device of its own: its window is mapped onto the frame.
    void setWindowMapsToFrame(bool on) { windowToFrame_ = on; }
    void setFrameWindow(const QRectF& frame);

    // Limits: false once a bound is reached; the players stop then.
    bool nextRecord();
    bool spend(qint64 work);
    bool exhausted() const { return exhausted_; }
    void markTruncated() { outcome_.truncated = true; }

    // Objects
    void resizeObjectTable(int size);
    int createObject(GdiObject object);           // the lowest free slot, WMF's rule
    void setObject(quint32 index, GdiObject object); // an explicit slot, EMF's rule
    void selectObject(quint32 index);
    void selectStockObject(quint32 stock);
    void deleteObject(quint32 index);
    const GdiObject* object(quint32 index) const {
        return index < objects_.size() ? &objects_[index] : nullptr;
    }

    // State
    void setTextColour(QColor c) { state_.textColour = c; }
    void setBackgroundColour(QColor c) { state_.backgroundColour = c; }
    void setBackgroundOpaque(bool opaque) { state_.opaqueBackground = opaque; }
    void setTextAlign(quint32 align) { state_.textAlign = align; }
    void setPolyFillWinding(bool winding) { state_.winding = winding; }
    void setArcClockwise(bool clockwise) { state_.arcClockwise = clockwise; }
    void setMapMode(int mode);
    void setWindowOrg(QPointF p);
    void setWindowExt(QSizeF s);
    void setViewportOrg(QPointF p);
    void setViewportExt(QSizeF s);
    void offsetWindowOrg(QPointF d) { setWindowOrg(state_.windowOrg + d); }
    void offsetViewportOrg(QPointF d) { setViewportOrg(state_.viewportOrg + d); }
    void scaleWindowExt(double xNum, double xDen, double yNum, double yDen);
    void scaleViewportExt(double xNum, double xDen, double yNum, double yDen);
    void setWorldTransform(const QTransform& t);
    void modifyWorldTransform(const QTransform& t, int mode);
    void save();
    void restore(int which); // negative: relative to the top, positive: an absolute level
    void moveTo(QPointF p) { state_.position = p; }
    QPointF position() const { return state_.position; }

    // Clipping: rectangles in logical units, regions in device units.
    void intersectClip(const QRectF& logical);
    void excludeClip(const QRectF& logical);
    // Regions in device units (EMF's), or in logical units (`logical`, WMF's).
    void setClipRegion(const std::vector<QRectF>& rects, int mode, bool logical = false);
    void offsetClip(QPointF logical);

    // Drawing, in logical units
    void lineTo(QPointF p);
    void polyline(const QPolygonF& points);
    void polylineTo(const QPolygonF& points);
    void polyBezier(const QPolygonF& points, bool fromPosition);
    void polygon(const QPolygonF& points);
    void polyPolygon(const std::vector<QPolygonF>& polygons);
    void polyPolyline(const std::vector<QPolygonF>& polylines);
    void rectangle(const QRectF& r);
    void roundRect(const QRectF& r, QSizeF corner);
    void ellipse(const QRectF& r);
    enum class ArcKind { Arc, ArcTo, Chord, Pie };
    void arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind);
    void angleArc(QPointF centre, double radius, double start, double sweep);
    void setPixel(QPointF p, QColor c);
    void fillRect(const QRectF& logical, const QBrush& brush);
    void patBlt(const QRectF& logical, quint32 rop);
    void bitmap(const QRectF& destLogical, const QImage& image, QRectF source, quint32 rop);
    void fillRegion(const std::vector<QRectF>& rects, const GdiObject* brush, bool frame,
                    bool logical = false);

    // Text: `dx`, when given, holds each character's advance in logical units.
    void text(QPointF logical, const QString& text, const std::vector<double>& dx, quint32 options,
              const QRectF* rect);
    const LogFont& font() const { return state_.font.font; }

    // Paths
    void beginPath();
    void endPath() { recording_ = false; }
    void abortPath();
    void closeFigure();
    void fillPath(bool fill, bool stroke);
    void selectClipPath(int mode);

private:
    struct State {
        GdiObject pen, brush, font;
        QColor textColour = Qt::black, backgroundColour = Qt::white;
        bool opaqueBackground = true;
        quint32 textAlign = 0;
        bool winding = false;
        bool arcClockwise = false;
        int mapMode = Text;
        QPointF windowOrg, viewportOrg;
        QSizeF windowExt{1, 1}, viewportExt{1, 1};
        QTransform world;
        QPointF position;
        bool clipped = false;
        QRegion clip; // target pixels
    };

    const QTransform& toTarget();
    QTransform pageTransform() const;
    double penWidthOnTarget();
    QPen pen();
    bool strokeOn() const;
    bool fillOn() const;
    void draw(const QPainterPath& logical, bool fill, bool stroke);
    void drawOnTarget(const QPainterPath& path, bool fill, bool stroke);
    QPainterPath arcPath(const QRectF& box, QPointF start, QPointF end, ArcKind kind);
    void applyClip();
    void setClip(const QRegion& region);
    QRegion toRegion(const QPolygonF& polygon) const;
    QFont qfont(double& emOnTarget, double& ascent, double& descent);
    void invalidate() { mappingDirty_ = true; }

    QPainter& painter_;
    QRectF target_;
    Outcome& outcome_;
    QRectF frame_{0, 0, 1, 1};
    QSizeF pixelsPerMm_{96 / 25.4, 96 / 25.4};
    bool windowToFrame_ = false;
    QTransform base_; // the caller's own mapping of the target
    QRegion callerClip_;
    bool callerClipped_ = false;
    QTransform deviceToTarget_;
    QTransform mapping_;
    bool mappingDirty_ = true;
    bool clipDirty_ = true;
    State state_;
    std::vector<State> saved_;
    std::vector<GdiObject> objects_;
    int lowestFree_ = 0;
    QPainterPath path_; // target pixels
    bool recording_ = false;
    int records_ = 0;
    qint64 work_ = 0;
    bool exhausted_ = false;
    QElapsedTimer clock_;
};

} // namespace karnowex::metafile
