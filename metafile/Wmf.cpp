// Windows metafiles: an optional placeable header, a header, then records of 16-bit words
// whose parameters come in reverse order (the last argument of the drawing call first).
#include "metafile/Dib.h"
#include "metafile/Players.h"
#include "metafile/Text.h"

namespace karnowex::metafile {

namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr qsizetype kPlaceableSize = 22;
constexpr qsizetype kHeaderSize = 18;

// Filled by readLayout and used only when it returns true. Records start at byte 18, or at 22 + 18
// = 40 behind a placeable header; without one, bounds and inch stay zero.
struct WmfLayout {
    qsizetype recordsAt = 0;
    int objects = 0;
    bool placeable = false;
    QRectF bounds;  // logical units, from the placeable header
    double inch = 0; // logical units an inch
};

// Reads the fields first and checks once: a read past the end gives zero and clears ok(). `data`
// is a copy, so a failed read here does not mark the caller's view as short.
bool readLayout(RecordView data, WmfLayout& layout) {
    qsizetype at = 0;
    if (data.u32(0) == kPlaceableKey) {
        layout.placeable = true;
        const double left = data.i16(6), top = data.i16(8), right = data.i16(10),
                     bottom = data.i16(12);
        // Corners may come in either order; normalizing makes width and height positive, so
        // isEmpty() later means a side of zero length.
        layout.bounds = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
        layout.inch = data.u16(14);
        at = kPlaceableSize;
    }
    const quint16 type = data.u16(at), headerWords = data.u16(at + 2), version = data.u16(at + 4);
    layout.objects = data.u16(at + 10);
    // The reads above reach only 12 bytes into the header, so has() asks for all 18 before
    // recordsAt is set beyond them.
    if (!data.ok() || !data.has(at, kHeaderSize) || (type != 1 && type != 2) || headerWords != 9 ||
        (version != 0x0100 && version != 0x0300))
        return false;
    layout.recordsAt = at + kHeaderSize;
    return true;
}

// The window that the records set first, for a metafile without a placeable header.
QRectF firstWindow(RecordView data, qsizetype at) {
    QPointF origin;
    // Walks the records by the same size rules as play() but draws nothing. The count bounds the
    // scan, and a broken or final record ends it with a null rectangle.
    for (int n = 0; n < 10000 && data.has(at, 6); ++n) {
        const qsizetype words = data.u32(at);
        const quint16 function = data.u16(at + 4);
        if (words < 3 || !data.has(at, words * 2) || function == 0)
            break;
        // y is stored before x, so x is read from byte 8 and y from byte 6. Only an origin that
        // comes before the chosen extent counts; otherwise the window starts at (0, 0).
        if (function == 0x020B)
            origin = QPointF(data.i16(at + 8), data.i16(at + 6));
        if (function == 0x020C) {
            const QSizeF ext(data.i16(at + 8), data.i16(at + 6));
            // A zero extent is passed over and the scan goes on. A negative one is returned as it
            // is, because its sign tells playWmf that the axis runs the other way.
            if (ext.width() != 0 && ext.height() != 0)
                return QRectF(origin, ext);
        }
        at += words * 2;
    }
    return {};
}

// Reads x, y pairs of 16-bit words. The whole run is checked before memory is reserved, so the
// record's length bounds the allocation; a run that does not fit gives an empty polygon and leaves
// ok() unchanged.
QPolygonF points16(RecordView& r, qsizetype at, qsizetype count) {
    QPolygonF polygon;
    if (!r.has(at, count * 4))
        return polygon;
    polygon.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        polygon << QPointF(r.i16(at + 4 * i), r.i16(at + 4 * i + 2));
    return polygon;
}

QRectF ltrb(double left, double top, double right, double bottom) {
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// A Region object: a header with the scan count, then scans, each a band of rows with its
// count of left and right edges, the pairs, and the count again.
GdiObject readRegion(RecordView& r) {
    // Offsets count from the start of the record, including its 6 bytes of size and function: the
    // scan count is at 16 and the first scan at 28.
    GdiObject o = GdiObject::ofType(GdiObject::Type::Region);
    const int scans = r.u16(16);
    qsizetype at = 28;
    for (int i = 0; i < scans && r.has(at, 6); ++i) {
        const int edges = r.u16(at);
        const double top = r.i16(at + 2), bottom = r.i16(at + 4);
        // An odd edge count cannot form pairs. That, or a scan running past the record, ends the
        // loop but keeps the rectangles found so far.
        if (edges % 2 || !r.has(at + 6, edges * 2 + 2))
            break;
        for (int k = 0; k < edges / 2 && o.rects.size() < 4096; ++k)
            o.rects.push_back(ltrb(r.i16(at + 6 + 4 * k), top, r.i16(at + 8 + 4 * k), bottom));
        // Four edges make two rectangles and take 6 + 8 + 2 = 16 bytes, the last 2 being the
        // repeated count.
        at += 6 + edges * 2 + 2;
    }
    return o;
}

// Takes all that follows `at` as the bitmap. If `at` lies past the record's end, sub() gives an
// empty view, and `r` itself is not marked short.
QImage dibFrom(RecordView& r, qsizetype at) {
    return decodePackedDib(r.sub(at, r.size() - at));
}

// Steps through the records and turns each into calls on `dc`, which holds the drawing state
// between them. Each turn moves on by at least 6 bytes, as a size below 3 words is refused, so the
// loop ends with the data at the latest.
void play(RecordView data, const WmfLayout& layout, DeviceContext& dc) {
    qsizetype at = layout.recordsAt;
    while (dc.nextRecord()) {
        if (!data.has(at, 6)) {
            dc.markTruncated();
            return;
        }
        const qsizetype words = data.u32(at);
        const quint16 function = data.u16(at + 4);
        // Tested before the size, so an end record with an odd size still ends the play without
        // marking it truncated. Data that stops with no end record does mark it.
        if (function == 0) // META_EOF
            return;
        if (words < 3 || !data.has(at, words * 2)) {
            dc.markTruncated();
            return;
        }
        RecordView r = data.sub(at, words * 2);
        at += words * 2;
        // Parameter i as a signed word, counted from byte 6. Because the order is reversed, a
        // point is (p(1), p(0)): x from byte 8, y from byte 6.
        const auto p = [&r](int i) { return static_cast<double>(r.i16(6 + 2 * i)); };

        switch (function) {
        case 0x001E: dc.save(); break;
        case 0x0127: dc.restore(r.i16(6)); break;
        case 0x0102: dc.setBackgroundOpaque(r.u16(6) == 2); break;
        case 0x0103: dc.setMapMode(r.u16(6)); break;
        case 0x0106: dc.setPolyFillWinding(r.u16(6) == 2); break;
        case 0x012E: dc.setTextAlign(r.u16(6)); break;
        case 0x0201: dc.setBackgroundColour(colourRef(r.u32(6))); break;
        case 0x0209: dc.setTextColour(colourRef(r.u32(6))); break;
        case 0x020B: dc.setWindowOrg(QPointF(p(1), p(0))); break;
        case 0x020C: dc.setWindowExt(QSizeF(p(1), p(0))); break;
        case 0x020D: dc.setViewportOrg(QPointF(p(1), p(0))); break;
        case 0x020E: dc.setViewportExt(QSizeF(p(1), p(0))); break;
        case 0x020F: dc.offsetWindowOrg(QPointF(p(1), p(0))); break;
        case 0x0211: dc.offsetViewportOrg(QPointF(p(1), p(0))); break;
        // Reversed, the four words become x numerator, x denominator, y numerator, y denominator.
        case 0x0400: dc.scaleWindowExt(p(3), p(2), p(1), p(0)); break;
        case 0x0412: dc.scaleViewportExt(p(3), p(2), p(1), p(0)); break;
        case 0x0214: dc.moveTo(QPointF(p(1), p(0))); break;
        case 0x0213: dc.lineTo(QPointF(p(1), p(0))); break;
        case 0x0415: dc.excludeClip(ltrb(p(3), p(2), p(1), p(0))); break;
        case 0x0416: dc.intersectClip(ltrb(p(3), p(2), p(1), p(0))); break;
        case 0x0220: dc.offsetClip(QPointF(p(1), p(0))); break;
        case 0x012C: { // META_SELECTCLIPREGION: a region object, or none to lift the clip
            // An index that names an object of another type counts as no region, so it too passes
            // an empty list.
            const GdiObject* region = dc.object(r.u16(6));
            dc.setClipRegion(region && region->type == GdiObject::Type::Region ? region->rects
                                                                               : std::vector<QRectF>{},
                             5, true);
            break;
        }
        case 0x0228:   // META_FILLREGION
        case 0x012B: { // META_PAINTREGION, with the selected brush
            const GdiObject* region = dc.object(r.u16(6));
            // Only the fill record names a brush, in its second word; the paint record passes null
            // to stand for the selected one.
            if (region && region->type == GdiObject::Type::Region)
                dc.fillRegion(region->rects, function == 0x0228 ? dc.object(r.u16(8)) : nullptr,
                              false, true);
            break;
        }
        case 0x041B: dc.rectangle(ltrb(p(3), p(2), p(1), p(0))); break;
        case 0x0418: dc.ellipse(ltrb(p(3), p(2), p(1), p(0))); break;
        case 0x061C: dc.roundRect(ltrb(p(5), p(4), p(3), p(2)), QSizeF(p(1), p(0))); break;
        case 0x0817:
        case 0x081A:
        case 0x0830: {
            const auto kind = function == 0x0817   ? DeviceContext::ArcKind::Arc
                              : function == 0x081A ? DeviceContext::ArcKind::Pie
                                                   : DeviceContext::ArcKind::Chord;
            // The three records share one layout: the bounding box in p(7) to p(4), then the start
            // point and the end point.
            dc.arc(ltrb(p(7), p(6), p(5), p(4)), QPointF(p(3), p(2)), QPointF(p(1), p(0)), kind);
            break;
        }
        // The colour fills the first two words, so the point's y and x are p(2) and p(3).
        case 0x041F: dc.setPixel(QPointF(p(3), p(2)), colourRef(r.u32(6))); break;
        case 0x0324:
        case 0x0325: {
            const QPolygonF points = points16(r, 8, r.u16(6));
            if (function == 0x0324)
                dc.polygon(points);
            else
                dc.polyline(points);
            break;
        }
        case 0x0538: { // META_POLYPOLYGON
            const qsizetype count = r.u16(6);
            // The point counts come first, then the points of each polygon in turn. With 2
            // polygons of 4 and 3 points, the points start at 12 and the second polygon at 12 + 16
            // = 28.
            qsizetype pointsAt = 8 + 2 * count;
            if (!r.has(8, 2 * count))
                break;
            std::vector<QPolygonF> polygons;
            for (qsizetype i = 0; i < count && r.ok(); ++i) {
                const qsizetype n = r.u16(8 + 2 * i);
                // A polygon that does not fit ends the list, and the ones before it are still
                // drawn.
                if (!r.has(pointsAt, n * 4))
                    break;
                polygons.push_back(points16(r, pointsAt, n));
                pointsAt += n * 4;
            }
            dc.polyPolygon(polygons);
            break;
        }
        case 0x0521: { // META_TEXTOUT
            const qsizetype count = r.u16(6);
            // The string is padded to a whole word and the position follows it: 5 characters take
            // 6 bytes, so y is at 14 and x at 16.
            const qsizetype after = 8 + ((count + 1) & ~qsizetype(1));
            const double y = r.i16(after), x = r.i16(after + 2);
            if (r.ok() && r.has(8, count))
                dc.text(QPointF(x, y), decodeText(r.sub(8, count), dc.font().charset), {}, 0,
                        nullptr);
            break;
        }
        case 0x0A32: { // META_EXTTEXTOUT
            const double y = p(0), x = p(1);
            const qsizetype count = r.u16(10);
            const quint16 options = r.u16(12);
            qsizetype stringAt = 14;
            QRectF rect;
            // The rectangle is present only when one of these option bits is set. Its four words
            // then push the string from byte 14 to 22.
            const bool hasRect = options & 6;
            if (hasRect) {
                rect = ltrb(r.i16(14), r.i16(16), r.i16(18), r.i16(20));
                stringAt = 22;
            }
            if (!r.ok() || !r.has(stringAt, count))
                break;
            const QString text = decodeText(r.sub(stringAt, count), dc.font().charset);
            std::vector<double> dx;
            const qsizetype dxAt = stringAt + ((count + 1) & ~qsizetype(1));
            // The spacing array is optional, so its absence is tested with has() and leaves `dx`
            // empty. For 3 characters and no rectangle it starts at 14 + 4 = 18 and needs 6 bytes.
            if (r.has(dxAt, count * 2)) {
                dx.reserve(static_cast<size_t>(count));
                for (qsizetype i = 0; i < count; ++i)
                    dx.push_back(r.i16(dxAt + 2 * i));
            }
            dc.text(QPointF(x, y), text, dx, options, hasRect ? &rect : nullptr);
            break;
        }
        case 0x02FA: { // META_CREATEPENINDIRECT
            GdiObject o;
            o.type = GdiObject::Type::Pen;
            o.penStyle = r.u16(6);
            // The width is stored as a point; only its x is used, and the colour follows its y at
            // byte 12.
            o.penWidth = r.i16(8);
            o.colour = colourRef(r.u32(12));
            // Later records name objects by their place in the table, so an unreadable one still
            // creates a placeholder. Without it the objects after it would take the wrong places.
            if (r.ok())
                dc.createObject(std::move(o));
            else
                dc.createObject(GdiObject::ofType(GdiObject::Type::Other));
            break;
        }
        case 0x02FC: { // META_CREATEBRUSHINDIRECT
            GdiObject o;
            o.type = GdiObject::Type::Brush;
            o.brushStyle = r.u16(6);
            o.colour = colourRef(r.u32(8));
            o.hatch = r.u16(12);
            if (o.brushStyle == 3 || o.brushStyle == 5)
                o.brushStyle = 0; // a pattern brush needs a bitmap, which this record lacks
            dc.createObject(r.ok() ? std::move(o) : GdiObject::ofType(GdiObject::Type::Other));
            break;
        }
        case 0x02FB: {
            GdiObject o = readLogFont(r, 6, 2);
            dc.createObject(r.ok() ? std::move(o) : GdiObject::ofType(GdiObject::Type::Other));
            break;
        }
        case 0x0142: { // META_DIBCREATEPATTERNBRUSH
            GdiObject o;
            o.type = GdiObject::Type::Brush;
            o.brushStyle = 5;
            o.colour = QColor(128, 128, 128);
            o.pattern = dibFrom(r, 10);
            // A bitmap that cannot be decoded leaves a brush of style 0 in the grey set above, so
            // the object still takes its place in the table.
            if (o.pattern.isNull())
                o.brushStyle = 0;
            dc.createObject(std::move(o));
            break;
        }
        case 0x01F9: { // META_CREATEPATTERNBRUSH: an old device-dependent bitmap, shown grey
            GdiObject o;
            o.type = GdiObject::Type::Brush;
            o.colour = QColor(128, 128, 128);
            dc.createObject(std::move(o));
            break;
        }
        case 0x00F7: // META_CREATEPALETTE
            // Palettes are not used for drawing, but each takes a place in the object table.
            dc.createObject(GdiObject::ofType(GdiObject::Type::Other));
            break;
        case 0x06FF: dc.createObject(readRegion(r)); break;
        case 0x012D: dc.selectObject(r.u16(6)); break;
        case 0x01F0: dc.deleteObject(r.u16(6)); break;
        case 0x061D: // META_PATBLT
            // The raster operation takes the first two words, so the rectangle starts at p(2) with
            // its height.
            dc.patBlt(QRectF(p(5), p(4), p(3), p(2)), r.u32(6));
            break;
        case 0x0F43: { // META_STRETCHDIB
            // Eleven parameter words come before the bitmap, 6 + 22 = 28. Words 0 and 1 are the
            // raster operation and word 2 is skipped.
            const QImage image = dibFrom(r, 28);
            dc.bitmap(QRectF(p(10), p(9), p(8), p(7)), image,
                      dibSource(image, p(6), p(5), p(4), p(3)), r.u32(6));
            break;
        }
        case 0x0B41: { // META_DIBSTRETCHBLT
            // The function's high byte gives the parameter words of the form without a bitmap:
            // 0x0B + 3 = 14 words in all. That form has one extra word before the target
            // rectangle, so its indexes are one higher than those below.
            if (words == (function >> 8) + 3) {
                dc.patBlt(QRectF(p(10), p(9), p(8), p(7)), r.u32(6));
                break;
            }
            const QImage image = dibFrom(r, 26);
            dc.bitmap(QRectF(p(9), p(8), p(7), p(6)), image,
                      dibSource(image, p(5), p(4), p(3), p(2)), r.u32(6));
            break;
        }
        case 0x0940: { // META_DIBBITBLT
            // The same test as for the stretching record, here 9 + 3 = 12 words. With a bitmap
            // there are 8 parameter words, which puts the bitmap at 22.
            if (words == (function >> 8) + 3) {
                dc.patBlt(QRectF(p(8), p(7), p(6), p(5)), r.u32(6));
                break;
            }
            const QImage image = dibFrom(r, 22);
            // Nothing is scaled by this record, so the source takes its width and height from the
            // target, p(5) and p(4).
            dc.bitmap(QRectF(p(7), p(6), p(5), p(4)), image,
                      dibSource(image, p(3), p(2), p(5), p(4)), r.u32(6));
            break;
        }
        case 0x0D33: { // META_SETDIBTODEV
            const QImage image = dibFrom(r, 24);
            // This record carries no raster operation, so a fixed one is passed. Source and target
            // again share one size.
            dc.bitmap(QRectF(p(8), p(7), p(6), p(5)), image,
                      dibSource(image, p(4), p(3), p(6), p(5)), 0x00CC0020);
            break;
        }
        default:
            break; // unknown and unshown records: palettes, escapes, regions' painting
        }
    }
}

} // namespace

Header probeWmf(RecordView data) {
    WmfLayout layout;
    if (!readLayout(data, layout))
        return {};
    Header header;
    header.format = Format::Wmf;
    // Needs all three: a zero inch would divide by zero, and an empty box has no size to give. A
    // box 2880 units wide at 1440 to the inch gives 192 pixels.
    if (layout.placeable && layout.inch > 0 && !layout.bounds.isEmpty())
        header.size = layout.bounds.size() * (96.0 / layout.inch);
    return header;
}

void playWmf(RecordView data, QPainter& painter, const QRectF& target, Outcome& outcome) {
    WmfLayout layout;
    if (!readLayout(data, layout))
        return;
    // The placeable box wins when it has an area; otherwise the window set by the records
    // themselves is used.
    QRectF frame = layout.placeable && !layout.bounds.isEmpty()
                       ? layout.bounds
                       : firstWindow(data, layout.recordsAt);
    // With neither, one logical unit is taken as one unit of the target.
    if (frame.isNull())
        frame = QRectF(QPointF(0, 0), target.size());
    // Set before the records are played, so a play that is cut short still counts as drawn.
    outcome.drawn = true;
    DeviceContext dc(painter, target, outcome);
    // The frame is passed normalized, while the window below keeps the signs of its extents, so a
    // flipped axis is not lost. Only a window from the records can have negative ones.
    dc.setFrame(frame.normalized(), QSizeF(96 / 25.4, 96 / 25.4));
    dc.setFrameWindow(frame);
    dc.setWindowMapsToFrame(true);
    // The table is sized from the header's object count before play(), whose records create and
    // select objects in it.
    dc.resizeObjectTable(layout.objects);
    play(data, layout, dc);
}

} // namespace karnowex::metafile
