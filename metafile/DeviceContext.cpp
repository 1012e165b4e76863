#include "metafile/DeviceContext.h"

#include <QFontMetricsF>
#include <QHash>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace karnowex::metafile {

namespace {

// Bounds on what one metafile may cost, whatever its records say.
constexpr int kMaxRecords = 1'000'000;
constexpr qint64 kMaxWork = 16'000'000; // points, characters and bitmap pixels
constexpr qint64 kMaxMilliseconds = 1500;
constexpr int kMaxSavedStates = 1024;
constexpr int kMaxObjects = 65536;
constexpr double kFar = 1 << 20; // target pixels: shapes reaching further are not drawn
constexpr double kMaxFontPixels = 2048;
constexpr qsizetype kMaxText = 64 * 1024;
constexpr qsizetype kMaxDrawnCharacters = 4096;
constexpr int kMaxShapeElements = 250'000;
constexpr int kMaxWideStrokeElements = 50'000;

bool finite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

bool withinReach(const QRectF& r) {
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
           std::isfinite(r.bottom()) && r.left() > -kFar && r.top() > -kFar && r.right() < kFar &&
           r.bottom() < kFar;
}

Qt::BrushStyle hatchStyle(int hatch) {
    switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;
    case 3: return Qt::BDiagPattern;
    case 4: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

QFont::StyleHint styleHint(quint8 pitchAndFamily) {
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return QFont::Serif;
    case 0x20: return QFont::SansSerif;
    case 0x30: return QFont::Monospace;
    case 0x40: return QFont::Cursive;
    case 0x50: return QFont::Decorative;
    default: return QFont::AnyStyle;
    }
}

GdiObject stockObject(quint32 stock) {
    GdiObject o;
    const auto brush = [&](QColor c, int style = 0) {
        o.type = GdiObject::Type::Brush;
        o.colour = c;
        o.brushStyle = style;
    };
    const auto pen = [&](QColor c, int style = 0) {
        o.type = GdiObject::Type::Pen;
        o.colour = c;
        o.penStyle = style;
    };
    switch (stock) {
    case 0: brush(Qt::white); break;
    case 1: brush(QColor(192, 192, 192)); break;
    case 2: brush(QColor(128, 128, 128)); break;
    case 3: brush(QColor(64, 64, 64)); break;
    case 4: brush(Qt::black); break;
    case 5: brush(Qt::black, 1); break;
    case 6: pen(Qt::white); break;
    case 7: pen(Qt::black); break;
    case 8: pen(Qt::black, 5); break;
    case 10: case 11: case 12: case 13: case 14: case 16: case 17:
        o.type = GdiObject::Type::Font;
        o.font.height = 0; // twelve pixels on the picture, whatever the mapping
        o.font.face = stock == 10 || stock == 11 || stock == 16 ? "Courier New" : "Arial";
        break;
    default: o.type = GdiObject::Type::Other; break;
    }
    return o;
}

} // namespace

DeviceContext::DeviceContext(QPainter& painter, const QRectF& target, Outcome& outcome)
    : painter_(painter), target_(target), outcome_(outcome) {
    state_.pen = stockObject(7);
    state_.brush = stockObject(0);
    state_.font = stockObject(13);
    // Whatever the caller's painter already maps and clips stays in force under the picture.
    base_ = painter_.transform();
    if (painter_.hasClipping()) {
        callerClip_ = painter_.clipRegion();
        callerClipped_ = true;
    }
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    clock_.start();
}

DeviceContext::~DeviceContext() {
    painter_.restore();
}

void DeviceContext::setFrame(const QRectF& frame, QSizeF pixelsPerMm) {
    frame_ = frame;
    pixelsPerMm_ = pixelsPerMm;
    deviceToTarget_ = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                      QTransform::fromScale(target_.width() / frame.width(),
                                            target_.height() / frame.height()) *
                      QTransform::fromTranslate(target_.left(), target_.top());
    invalidate();
}

void DeviceContext::setFrameWindow(const QRectF& frame) {
    state_.windowOrg = frame.topLeft();
    state_.windowExt = frame.size();
    state_.viewportOrg = frame.normalized().topLeft();
    state_.viewportExt = frame.normalized().size();
    state_.mapMode = Anisotropic;
    invalidate();
}

bool DeviceContext::nextRecord() {
    if (exhausted_)
        return false;
    if (++records_ > kMaxRecords || ((records_ & 255) == 0 && clock_.elapsed() > kMaxMilliseconds)) {
        exhausted_ = true;
        outcome_.truncated = true;
        return false;
    }
    ++outcome_.records;
    return true;
}

bool DeviceContext::spend(qint64 work) {
    work_ += std::max<qint64>(work, 1);
    if (work_ > kMaxWork || clock_.elapsed() > kMaxMilliseconds) {
        exhausted_ = true;
        outcome_.truncated = true;
    }
    return !exhausted_;
}

// ---- objects

void DeviceContext::resizeObjectTable(int size) {
    objects_.assign(static_cast<size_t>(std::clamp(size, 0, kMaxObjects)), GdiObject{});
    lowestFree_ = 0;
}

int DeviceContext::createObject(GdiObject object) {
    for (int i = lowestFree_; i < static_cast<int>(objects_.size()); ++i) {
        if (objects_[static_cast<size_t>(i)].type == GdiObject::Type::Empty) {
            objects_[static_cast<size_t>(i)] = std::move(object);
            lowestFree_ = i + 1;
            return i;
        }
    }
    lowestFree_ = static_cast<int>(objects_.size());
    return -1;
}

void DeviceContext::setObject(quint32 index, GdiObject object) {
    if (index >= static_cast<quint32>(kMaxObjects))
        return;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(object);
}

void DeviceContext::selectObject(quint32 index) {
    if (index >= objects_.size())
        return;
    const GdiObject& o = objects_[index];
    switch (o.type) {
    case GdiObject::Type::Pen: state_.pen = o; break;
    case GdiObject::Type::Brush: state_.brush = o; break;
    case GdiObject::Type::Font: state_.font = o; break;
    case GdiObject::Type::Region: setClipRegion(o.rects, 5, true); break; // as SelectClipRgn
    default: break;
    }
}

void DeviceContext::selectStockObject(quint32 stock) {
    const GdiObject o = stockObject(stock);
    switch (o.type) {
    case GdiObject::Type::Pen: state_.pen = o; break;
    case GdiObject::Type::Brush: state_.brush = o; break;
    case GdiObject::Type::Font: state_.font = o; break;
    default: break;
    }
}

void DeviceContext::deleteObject(quint32 index) {
    if (index >= objects_.size())
        return;
    objects_[index] = GdiObject{};
    lowestFree_ = std::min(lowestFree_, static_cast<int>(index));
}

// ---- mapping

void DeviceContext::setMapMode(int mode) {
    if (mode < Text || mode > Anisotropic)
        return;
    // A Windows metafile's logical units are whatever its window says they are.
    state_.mapMode = windowToFrame_ && mode != Isotropic ? Anisotropic : mode;
    invalidate();
}

void DeviceContext::setWindowOrg(QPointF p) {
    state_.windowOrg = p;
    invalidate();
}

void DeviceContext::setWindowExt(QSizeF s) {
    if (s.width() == 0 || s.height() == 0)
        return;
    state_.windowExt = s;
    invalidate();
}

void DeviceContext::setViewportOrg(QPointF p) {
    if (windowToFrame_)
        return; // the viewport of a Windows metafile belongs to whoever plays it
    state_.viewportOrg = p;
    invalidate();
}

void DeviceContext::setViewportExt(QSizeF s) {
    if (windowToFrame_ || s.width() == 0 || s.height() == 0)
        return;
    state_.viewportExt = s;
    invalidate();
}

void DeviceContext::scaleWindowExt(double xNum, double xDen, double yNum, double yDen) {
    if (xDen != 0 && yDen != 0)
        setWindowExt(QSizeF(state_.windowExt.width() * xNum / xDen,
                            state_.windowExt.height() * yNum / yDen));
}

void DeviceContext::scaleViewportExt(double xNum, double xDen, double yNum, double yDen) {
    if (xDen != 0 && yDen != 0)
        setViewportExt(QSizeF(state_.viewportExt.width() * xNum / xDen,
                              state_.viewportExt.height() * yNum / yDen));
}

void DeviceContext::setWorldTransform(const QTransform& t) {
    if (!finite(t) || !t.isInvertible())
        return;
    state_.world = t;
    invalidate();
}

void DeviceContext::modifyWorldTransform(const QTransform& t, int mode) {
    switch (mode) {
    case 1: state_.world = QTransform(); break;
    case 2: setWorldTransform(t * state_.world); break; // left multiply
    case 3: setWorldTransform(state_.world * t); break; // right multiply
    case 4: setWorldTransform(t); break;
    default: break;
    }
    invalidate();
}

QTransform DeviceContext::pageTransform() const {
    const State& s = state_;
    double sx = 1, sy = 1;
    switch (s.mapMode) {
    case Text: break;
    case LoMetric: sx = pixelsPerMm_.width() * 0.1; sy = -pixelsPerMm_.height() * 0.1; break;
    case HiMetric: sx = pixelsPerMm_.width() * 0.01; sy = -pixelsPerMm_.height() * 0.01; break;
    case LoEnglish: sx = pixelsPerMm_.width() * 0.254; sy = -pixelsPerMm_.height() * 0.254; break;
    case HiEnglish: sx = pixelsPerMm_.width() * 0.0254; sy = -pixelsPerMm_.height() * 0.0254; break;
    case Twips:
        sx = pixelsPerMm_.width() * 25.4 / 1440;
        sy = -pixelsPerMm_.height() * 25.4 / 1440;
        break;
    case Isotropic:
    case Anisotropic:
        sx = s.viewportExt.width() / s.windowExt.width();
        sy = s.viewportExt.height() / s.windowExt.height();
        if (s.mapMode == Isotropic) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    }
    return QTransform(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx,
                      s.viewportOrg.y() - s.windowOrg.y() * sy);
}

const QTransform& DeviceContext::toTarget() {
    if (mappingDirty_) {
        mapping_ = state_.world * pageTransform() * deviceToTarget_;
        if (!finite(mapping_))
            mapping_ = QTransform(0, 0, 0, 0, 0, 0);
        mappingDirty_ = false;
    }
    return mapping_;
}

// ---- saved states

void DeviceContext::save() {
    if (saved_.size() < kMaxSavedStates)
        saved_.push_back(state_);
}

void DeviceContext::restore(int which) {
    const int depth = static_cast<int>(saved_.size());
    int level = which < 0 ? depth + which : which - 1; // the stack's size after restoring
    if (level < 0 || level >= depth)
        return;
    state_ = saved_[static_cast<size_t>(level)];
    saved_.resize(static_cast<size_t>(level));
    invalidate();
    clipDirty_ = true;
}

// ---- clipping

QRegion DeviceContext::toRegion(const QPolygonF& polygon) const {
    // Only the part over the target matters, and Qt's scan conversion of a polygon costs time
    // and memory with its height: a region is never made larger than the target.
    const QRectF bounds = target_.adjusted(-2, -2, 2, 2);
    const QRectF extent = polygon.boundingRect();
    if (!withinReach(extent) || polygon.size() > 100'000)
        return QRegion(bounds.toAlignedRect());
    if (polygon.size() == 5 && polygon.isClosed() &&
        QPolygonF(extent) == polygon) // an upright rectangle, as most clips are
        return QRegion(extent.intersected(bounds).toAlignedRect());
    const QPolygonF visible = bounds.contains(extent) ? polygon : polygon.intersected(QPolygonF(bounds));
    return QRegion(visible.toPolygon());
}

void DeviceContext::setClip(const QRegion& region) {
    // Regions fragment as rectangles are cut out of them; each operation costs their number.
    spend(region.rectCount());
    state_.clipped = true;
    state_.clip = region;
    clipDirty_ = true;
}

void DeviceContext::intersectClip(const QRectF& logical) {
    const QRegion r = toRegion(toTarget().map(QPolygonF(logical.normalized())));
    setClip(state_.clipped ? state_.clip.intersected(r) : r);
}

void DeviceContext::excludeClip(const QRectF& logical) {
    const QRegion r = toRegion(toTarget().map(QPolygonF(logical.normalized())));
    const QRegion base = state_.clipped ? state_.clip : QRegion(target_.toAlignedRect());
    setClip(base.subtracted(r));
}

void DeviceContext::setClipRegion(const std::vector<QRectF>& rects, int mode, bool logical) {
    const QTransform& map = logical ? toTarget() : deviceToTarget_;
    QRegion r;
    for (const QRectF& rect : rects)
        r += toRegion(map.map(QPolygonF(rect.normalized())));
    const QRegion base = state_.clipped ? state_.clip : QRegion(target_.toAlignedRect());
    switch (mode) {
    case 1: setClip(base.intersected(r)); break;  // RGN_AND
    case 2: setClip(base.united(r)); break;       // RGN_OR
    case 3: setClip(base.xored(r)); break;        // RGN_XOR
    case 4: setClip(base.subtracted(r)); break;   // RGN_DIFF
    default:                                      // RGN_COPY: no region clears the clip
        if (rects.empty()) {
            state_.clipped = false;
            clipDirty_ = true;
        } else {
            setClip(r);
        }
        break;
    }
}

void DeviceContext::offsetClip(QPointF logical) {
    if (!state_.clipped)
        return;
    const QTransform& t = toTarget();
    const QPointF d = t.map(logical) - t.map(QPointF(0, 0));
    state_.clip.translate(static_cast<int>(std::clamp(d.x(), -kFar, kFar)),
                          static_cast<int>(std::clamp(d.y(), -kFar, kFar)));
    clipDirty_ = true;
}

void DeviceContext::applyClip() {
    if (!clipDirty_)
        return;
    clipDirty_ = false;
    painter_.setTransform(base_);
    QRegion region(target_.toAlignedRect());
    if (state_.clipped)
        region = region.intersected(state_.clip);
    if (callerClipped_)
        region = region.intersected(callerClip_);
    painter_.setClipRegion(region);
}

// ---- pens and brushes

bool DeviceContext::strokeOn() const {
    return state_.pen.type == GdiObject::Type::Pen && (state_.pen.penStyle & 0xF) != 5;
}

bool DeviceContext::fillOn() const {
    return state_.brush.type == GdiObject::Type::Brush && state_.brush.brushStyle != 1;
}

double DeviceContext::penWidthOnTarget() {
    const QTransform& t = toTarget();
    const double scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    const double width = state_.pen.penWidth * scale;
    return std::clamp(std::isfinite(width) ? width : 1.0, 1.0,
                      std::max(target_.width(), target_.height()) + 1);
}

QPen DeviceContext::pen() {
    const GdiObject& p = state_.pen;
    // A pen of a pixel or less is GDI's one-pixel line, which Qt draws fastest as cosmetic.
    const double width = penWidthOnTarget();
    QPen pen(p.colour, width <= 1.5 ? 0 : width);
    switch (p.penStyle & 0xF) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    switch (p.penStyle & 0xF00) {
    case 0x100: pen.setCapStyle(Qt::SquareCap); break;
    case 0x200: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (p.penStyle & 0xF000) {
    case 0x1000: pen.setJoinStyle(Qt::BevelJoin); break;
    case 0x2000: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    return pen;
}

// ---- drawing

void DeviceContext::draw(const QPainterPath& logical, bool fill, bool stroke) {
    // One shape is one call into Qt, which cannot be stopped halfway: none may be huge.
    if (!spend(logical.elementCount()) || logical.elementCount() > kMaxShapeElements)
        return;
    const QPainterPath mapped = toTarget().map(logical);
    if (recording_) {
        path_.addPath(mapped);
        return;
    }
    drawOnTarget(mapped, fill, stroke);
}

void DeviceContext::drawOnTarget(const QPainterPath& path, bool fill, bool stroke) {
    fill = fill && fillOn();
    stroke = stroke && strokeOn();
    // Qt outlines a wide pen point by point, some microseconds each: long wide lines are not
    // drawn (a wide line of 250,000 points would take two seconds).
    if (stroke && path.elementCount() > kMaxWideStrokeElements && penWidthOnTarget() > 1.5)
        stroke = false;
    if ((!fill && !stroke) || !withinReach(path.controlPointRect()))
        return;
    applyClip();
    painter_.setTransform(base_);
    if (fill) {
        const GdiObject& b = state_.brush;
        painter_.setPen(Qt::NoPen);
        if (b.brushStyle == 2) {
            if (state_.opaqueBackground)
                painter_.fillPath(path, state_.backgroundColour);
            painter_.fillPath(path, QBrush(b.colour, hatchStyle(b.hatch)));
        } else if ((b.brushStyle == 3 || b.brushStyle == 5) && !b.pattern.isNull()) {
            painter_.fillPath(path, QBrush(b.pattern));
        } else {
            painter_.fillPath(path, b.colour);
        }
    }
    if (stroke) {
        painter_.setBrush(Qt::NoBrush);
        painter_.setPen(pen());
        painter_.drawPath(path);
    }
}

void DeviceContext::lineTo(QPointF p) {
    QPainterPath path(state_.position);
    path.lineTo(p);
    state_.position = p;
    draw(path, false, true);
}

void DeviceContext::polyline(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    draw(path, false, true);
}

void DeviceContext::polylineTo(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    QPainterPath path(state_.position);
    for (const QPointF& p : points)
        path.lineTo(p);
    state_.position = points.back();
    draw(path, false, true);
}

void DeviceContext::polyBezier(const QPolygonF& points, bool fromPosition) {
    QPainterPath path;
    qsizetype i = 0;
    if (fromPosition) {
        path.moveTo(state_.position);
    } else {
        if (points.isEmpty())
            return;
        path.moveTo(points[0]);
        i = 1;
    }
    for (; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (fromPosition && !points.isEmpty())
        state_.position = path.currentPosition();
    draw(path, false, true);
}

void DeviceContext::polygon(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    path.setFillRule(state_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    draw(path, true, true);
}

void DeviceContext::polyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath path;
    for (const QPolygonF& p : polygons) {
        path.addPolygon(p);
        path.closeSubpath();
    }
    path.setFillRule(state_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    draw(path, true, true);
}

void DeviceContext::polyPolyline(const std::vector<QPolygonF>& polylines) {
    QPainterPath path;
    for (const QPolygonF& p : polylines)
        path.addPolygon(p);
    draw(path, false, true);
}

void DeviceContext::rectangle(const QRectF& r) {
    QPainterPath path;
    path.addRect(r.normalized());
    draw(path, true, true);
}

void DeviceContext::roundRect(const QRectF& r, QSizeF corner) {
    QPainterPath path;
    const QRectF n = r.normalized();
    path.addRoundedRect(n, std::min(std::abs(corner.width()) / 2, n.width() / 2),
                        std::min(std::abs(corner.height()) / 2, n.height() / 2));
    draw(path, true, true);
}

void DeviceContext::ellipse(const QRectF& r) {
    QPainterPath path;
    path.addEllipse(r.normalized());
    draw(path, true, true);
}

QPainterPath DeviceContext::arcPath(const QRectF& box, QPointF start, QPointF end, ArcKind kind) {
    const QRectF r = box.normalized();
    const QPointF c = r.center();
    const double rx = std::max(r.width() / 2, 1e-9), ry = std::max(r.height() / 2, 1e-9);
    // The angle of the point where the line from the centre through `p` meets the ellipse, in
    // the ellipse's own parameter, counter-clockwise as the page shows it.
    const auto angle = [&](QPointF p) {
        return qRadiansToDegrees(std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx));
    };
    const double a0 = angle(start), a1 = angle(end);
    double sweep = a1 - a0;
    // The direction holds on the device: a mapping that turns the y axis up (or mirrors x)
    // turns the logical direction round.
    const QTransform& t = toTarget();
    const bool mirrored = t.m11() * t.m22() - t.m12() * t.m21() < 0;
    if (state_.arcClockwise != mirrored) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    QPainterPath path;
    if (kind == ArcKind::Pie)
        path.moveTo(c);
    else if (kind == ArcKind::ArcTo)
        path.moveTo(state_.position);
    else
        path.arcMoveTo(r, a0);
    path.arcTo(r, a0, sweep);
    if (kind == ArcKind::ArcTo)
        state_.position = path.currentPosition();
    if (kind == ArcKind::Pie || kind == ArcKind::Chord)
        path.closeSubpath();
    return path;
}

void DeviceContext::arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind) {
    const bool closed = kind == ArcKind::Pie || kind == ArcKind::Chord;
    draw(arcPath(box, start, end, kind), closed, true);
}

void DeviceContext::angleArc(QPointF centre, double radius, double start, double sweep) {
    if (!std::isfinite(start) || !std::isfinite(sweep))
        return;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path(state_.position);
    path.arcTo(box, start, std::clamp(sweep, -3600.0, 3600.0));
    state_.position = path.currentPosition();
    draw(path, false, true);
}

void DeviceContext::setPixel(QPointF p, QColor c) {
    if (!spend(1) || recording_)
        return;
    const QPointF q = toTarget().map(p);
    if (!withinReach(QRectF(q, QSizeF(1, 1))))
        return;
    applyClip();
    painter_.setTransform(base_);
    painter_.fillRect(QRectF(std::floor(q.x()), std::floor(q.y()), 1, 1), c);
}

void DeviceContext::fillRect(const QRectF& logical, const QBrush& brush) {
    if (!spend(4) || recording_)
        return;
    QPainterPath path;
    path.addRect(logical.normalized());
    const QPainterPath mapped = toTarget().map(path);
    if (!withinReach(mapped.controlPointRect()))
        return;
    applyClip();
    painter_.setTransform(base_);
    painter_.fillPath(mapped, brush);
}

void DeviceContext::patBlt(const QRectF& logical, quint32 rop) {
    switch (rop) {
    case 0x00000042: fillRect(logical, Qt::black); break; // BLACKNESS
    case 0x00FF0062: fillRect(logical, Qt::white); break; // WHITENESS
    case 0x00AA0029: break;                                // the destination unchanged
    default: {
        if (!fillOn())
            break;
        QPainterPath path;
        path.addRect(logical.normalized());
        const bool wasRecording = recording_;
        recording_ = false;
        draw(path, true, false);
        recording_ = wasRecording;
        break;
    }
    }
}

void DeviceContext::bitmap(const QRectF& destLogical, const QImage& image, QRectF source,
                           quint32 rop) {
    if (image.isNull() || recording_ || !spend(qint64(image.width()) * image.height() / 64))
        return;
    const QTransform& t = toTarget();
    QRectF dest = destLogical;
    QImage shown = image;
    source = source.intersected(QRectF(image.rect()));
    if (source.isEmpty())
        source = image.rect();
    // A negative extent mirrors the bitmap.
    if (dest.width() < 0 || dest.height() < 0) {
        shown = image.copy(source.toAlignedRect()).mirrored(dest.width() < 0, dest.height() < 0);
        source = shown.rect();
        dest = dest.normalized();
    }
    if (!withinReach(t.mapRect(dest)))
        return;
    applyClip();
    painter_.setTransform(t * base_);
    switch (rop) {
    case 0x008800C6: painter_.setCompositionMode(QPainter::CompositionMode_Multiply); break;
    case 0x00EE0086: painter_.setCompositionMode(QPainter::CompositionMode_Lighten); break;
    case 0x00660046: painter_.setCompositionMode(QPainter::CompositionMode_Difference); break;
    default: break;
    }
    if (rop == 0x00330008) { // NOTSRCCOPY
        QImage inverted = shown.convertToFormat(QImage::Format_RGB32);
        inverted.invertPixels();
        painter_.drawImage(dest, inverted, source);
    } else {
        painter_.drawImage(dest, shown, source);
    }
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setTransform(base_);
}

void DeviceContext::fillRegion(const std::vector<QRectF>& rects, const GdiObject* brush,
                               bool frame, bool logical) {
    if (recording_ || !spend(static_cast<qint64>(rects.size()) * 4))
        return;
    QPainterPath path;
    for (const QRectF& r : rects)
        path.addRect(r.normalized());
    const QPainterPath mapped = (logical ? toTarget() : deviceToTarget_).map(path);
    if (!withinReach(mapped.controlPointRect()))
        return;
    const State keep = state_;
    if (brush && brush->type == GdiObject::Type::Brush)
        state_.brush = *brush;
    if (frame) {
        state_.pen = GdiObject{};
        state_.pen.type = GdiObject::Type::Pen;
        state_.pen.colour = state_.brush.colour;
        drawOnTarget(mapped.simplified(), false, true);
    } else {
        drawOnTarget(mapped, true, false);
    }
    state_.pen = keep.pen;
    state_.brush = keep.brush;
}

// ---- text

QFont DeviceContext::qfont(double& emOnTarget, double& ascent, double& descent) {
    const LogFont& f = state_.font.font;
    const QTransform& t = toTarget();
    const double sy = std::hypot(t.m21(), t.m22());
    double height = f.height == 0 ? 12 / std::max(sy, 1e-9) : std::abs(f.height);
    QFont font(f.face.isEmpty() ? QStringLiteral("Arial") : f.face);
    font.setStyleHint(styleHint(f.pitchAndFamily));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight == 0 ? 400 : f.weight, 100, 900)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    font.setKerning(false);
    double em = std::clamp(height * sy, 0.0, kMaxFontPixels);
    if (f.height > 0 && em >= 1) {
        // A positive height is the cell's, ascent and descent together.
        font.setPixelSize(static_cast<int>(std::lround(em)));
        const QFontMetricsF m(font);
        if (m.height() > 0)
            em *= em / m.height();
    }
    emOnTarget = em;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
    if (f.width != 0) {
        // A width of its own: the average character's, condensing or widening the face.
        const double wanted = std::abs(f.width) * std::hypot(t.m11(), t.m12());
        const double natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0 && std::isfinite(wanted))
            font.setStretch(std::clamp(static_cast<int>(std::lround(100 * wanted / natural)), 25, 400));
    }
    const QFontMetricsF m(font);
    ascent = m.ascent();
    descent = m.descent();
    return font;
}

void DeviceContext::text(QPointF logical, const QString& text, const std::vector<double>& dx,
                         quint32 options, const QRectF* rect) {
    if (outcome_.text.size() < kMaxText) {
        if (!outcome_.text.isEmpty())
            outcome_.text += u'\n';
        outcome_.text += text.left(kMaxText - outcome_.text.size());
    }
    if (recording_ || !spend(text.size() * 8))
        return;
    // No label is this long; drawing a hostile one character by character would take seconds.
    if (text.size() > kMaxDrawnCharacters)
        return;
    const QTransform& t = toTarget();
    const bool updatePosition = state_.textAlign & 1;
    if (updatePosition)
        logical = state_.position;
    const QPointF origin = t.map(logical);
    if (!withinReach(QRectF(origin, QSizeF(1, 1))))
        return;

    applyClip();
    painter_.setTransform(base_);
    if (rect && (options & 2)) // ETO_OPAQUE
        fillRect(*rect, state_.backgroundColour);
    if (text.isEmpty())
        return;

    double em = 0, ascent = 0, descent = 0;
    const QFont font = qfont(em, ascent, descent);
    const double sx = std::hypot(t.m11(), t.m12());
    const QFontMetricsF metrics(font);
    std::vector<double> advances;
    double width = 0;
    if (!dx.empty()) {
        advances.reserve(static_cast<size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const double a = i < static_cast<qsizetype>(dx.size()) ? dx[static_cast<size_t>(i)] * sx
                                                                   : metrics.horizontalAdvance(text[i]);
            advances.push_back(std::isfinite(a) ? std::clamp(a, -kFar, kFar) : 0);
            width += advances.back();
        }
    } else {
        width = metrics.horizontalAdvance(text);
    }

    double x = 0, y = 0;
    switch (state_.textAlign & 6) {
    case 2: x = -width; break;    // TA_RIGHT
    case 6: x = -width / 2; break; // TA_CENTER
    default: break;
    }
    switch (state_.textAlign & 24) {
    case 8: y = -descent; break; // TA_BOTTOM
    case 24: break;              // TA_BASELINE
    default: y = ascent; break;  // TA_TOP
    }
    if (updatePosition && sx > 0) {
        const double along = (state_.textAlign & 6) == 2 ? 0 : width / sx;
        state_.position = logical + QPointF((state_.textAlign & 6) == 6 ? along / 2 : along, 0);
    }

    painter_.save();
    if (rect && (options & 4)) { // ETO_CLIPPED
        QPainterPath clip;
        clip.addRect(rect->normalized());
        painter_.setClipPath(t.map(clip), Qt::IntersectClip);
    }
    // The escapement turns the baseline counter-clockwise in logical space as if its y axis
    // went down, as on a screen: under a window whose y axis goes up, a label at 2700 reads
    // upwards, as a chart's axis title does. The baseline's direction on the target is that
    // logical direction mapped.
    const double escapement = qDegreesToRadians(state_.font.font.escapement / 10.0);
    const QPointF baseline = QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0)
                                 .map(QPointF(std::cos(escapement), -std::sin(escapement)));
    painter_.translate(origin);
    painter_.rotate(qRadiansToDegrees(std::atan2(baseline.y(), baseline.x())));
    if (em >= 0.5) {
        if (state_.opaqueBackground)
            painter_.fillRect(QRectF(x, y - ascent, width, ascent + descent),
                              state_.backgroundColour);
        painter_.setFont(font);
        painter_.setPen(state_.textColour);
        if (advances.empty()) {
            painter_.drawText(QPointF(x, y), text);
        } else {
            double at = x;
            for (qsizetype i = 0; i < text.size(); ++i) {
                const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
                painter_.drawText(QPointF(at, y), text.mid(i, pair ? 2 : 1));
                at += advances[static_cast<size_t>(i)];
                if (pair)
                    at += advances[static_cast<size_t>(++i)];
            }
        }
    }
    painter_.restore();
    clipDirty_ = true;
}

// ---- paths

void DeviceContext::beginPath() {
    path_ = QPainterPath();
    recording_ = true;
}

void DeviceContext::abortPath() {
    path_ = QPainterPath();
    recording_ = false;
}

void DeviceContext::closeFigure() {
    if (recording_)
        path_.closeSubpath();
}

void DeviceContext::fillPath(bool fill, bool stroke) {
    recording_ = false;
    QPainterPath path = path_;
    path_ = QPainterPath();
    if (fill)
        path.setFillRule(state_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    drawOnTarget(path, fill, stroke);
}

void DeviceContext::selectClipPath(int mode) {
    recording_ = false;
    const QRegion r = toRegion(path_.toFillPolygon());
    path_ = QPainterPath();
    const QRegion base = state_.clipped ? state_.clip : QRegion(target_.toAlignedRect());
    switch (mode) {
    case 1: setClip(base.intersected(r)); break;
    case 2: setClip(base.united(r)); break;
    case 3: setClip(base.xored(r)); break;
    case 4: setClip(base.subtracted(r)); break;
    default: setClip(r); break;
    }
}

} // namespace karnowex::metafile
