// Enhanced metafiles: a header record, then records of 32-bit types and byte lengths whose
// fields keep the order of the drawing call. EMF+ records ride in comments and are skipped:
// the EMF records that follow them draw the same picture.
#include "metafile/Dib.h"
#include "metafile/Players.h"
#include "metafile/Text.h"

namespace karnowex::metafile {

namespace {

constexpr quint32 kSignature = 0x464D4520; // " EMF"
constexpr qsizetype kHeaderSize = 88;

// What the header record tells about the picture as a whole. The rectangles are kept as written,
// possibly inverted, so users normalize them first.
struct EmfLayout {
    QRectF bounds;      // device pixels, inclusive
    QRectF frame;       // hundredths of a millimetre, inclusive
    QSizeF pixelsPerMm; // the reference device's
    int handles = 0;
};

// The file stores two corners, not a corner and a size. The inclusive edge is not added here: 10
// to 19 gives a width of 9, and code that needs the full extent adds 1 itself.
QRectF rectl(RecordView& r, qsizetype at) {
    return QRectF(QPointF(r.i32(at), r.i32(at + 4)), QPointF(r.i32(at + 8), r.i32(at + 12)));
}

// Accepts the data only if it opens with a complete header record that bears the signature. The
// size test comes before the fields are read, and `layout` may be used only after a true result.
bool readLayout(RecordView data, EmfLayout& layout) {
    const quint32 type = data.u32(0), size = data.u32(4);
    if (!data.ok() || type != 1 || size < kHeaderSize || !data.has(0, size) ||
        data.u32(40) != kSignature)
        return false;
    layout.bounds = rectl(data, 8);
    layout.frame = rectl(data, 24);
    layout.handles = data.u16(56);
    const double deviceX = data.i32(72), deviceY = data.i32(76);
    const double mmX = data.i32(80), mmY = data.i32(84);
    // Pixels divided by millimetres of the reference device: 1920 pixels over 480 mm is 4 per mm.
    // If one of the four numbers is not positive, 96 dots per inch stands in, which also keeps the
    // division from hitting zero.
    layout.pixelsPerMm = deviceX > 0 && deviceY > 0 && mmX > 0 && mmY > 0
                             ? QSizeF(deviceX / mmX, deviceY / mmY)
                             : QSizeF(96 / 25.4, 96 / 25.4);
    return data.ok();
}

// The picture's frame in reference device pixels.
QRectF frameInPixels(const EmfLayout& layout) {
    const QRectF f = layout.frame.normalized();
    // The 1 makes the inclusive edge count, and 100 turns hundredths into millimetres: a frame
    // from 0 to 2539 at 4 pixels per mm is 2540 * 4 / 100 = 101.6 pixels wide.
    if (f.width() > 0 && f.height() > 0)
        return QRectF(f.left() * layout.pixelsPerMm.width() / 100,
                      f.top() * layout.pixelsPerMm.height() / 100,
                      (f.width() + 1) * layout.pixelsPerMm.width() / 100,
                      (f.height() + 1) * layout.pixelsPerMm.height() / 100);
    // Without a usable frame the bounds serve, which are in device pixels already and need no
    // scaling.
    const QRectF b = layout.bounds.normalized();
    return QRectF(b.left(), b.top(), b.width() + 1, b.height() + 1);
}

// Reads `count` pairs of 16-bit or 32-bit coordinates. All of them must lie inside the record, or
// the result is empty; the test comes before reserve, so a false count cannot claim memory.
QPolygonF points(RecordView& r, qsizetype at, qsizetype count, bool small) {
    const qsizetype each = small ? 4 : 8;
    QPolygonF polygon;
    if (count < 0 || !r.has(at, count * each))
        return polygon;
    polygon.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype p = at + i * each;
        polygon << (small ? QPointF(r.i16(p), r.i16(p + 2)) : QPointF(r.i32(p), r.i32(p + 4)));
    }
    return polygon;
}

// The polygon count is at 24, the list of point counts at 32, and the points of all polygons
// follow in one run. With two polygons of 3 and 4 small points, the counts end at 40, the first
// polygon starts there and the second at 40 + 3 * 4 = 52.
std::vector<QPolygonF> polyPoints(RecordView& r, bool small) {
    const qsizetype count = r.u32(24);
    std::vector<QPolygonF> polygons;
    if (!r.has(32, count * 4))
        return polygons;
    qsizetype at = 32 + count * 4;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype n = r.u32(32 + 4 * i);
        QPolygonF p = points(r, at, n, small);
        // points() returns nothing when the polygon does not fit. Later ones could not be located
        // then, so reading ends, and the polygons already read are kept.
        if (p.size() != n)
            break;
        at += n * (small ? 4 : 8);
        polygons.push_back(std::move(p));
    }
    return polygons;
}

// The rectangles start after a header that gives its own size, so they are found through that size
// and not at a fixed offset. An unreadable region and one without rectangles both give an empty
// list.
std::vector<QRectF> regionRects(RecordView region) {
    std::vector<QRectF> rects;
    const qsizetype headerSize = region.u32(0);
    const qsizetype count = region.u32(8);
    // Word writes a handful of rectangles; uniting many costs quadratic time.
    if (!region.ok() || headerSize < 32 || count > 4096 || !region.has(headerSize, count * 16))
        return rects;
    rects.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i)
        rects.push_back(rectl(region, headerSize + 16 * i));
    return rects;
}

// The offsets count from the start of the record, so `r` must be the view of a whole record. A
// missing header or pixels outside the record give a null image.
QImage dib(RecordView& r, qsizetype offInfo, qsizetype sizeInfo, qsizetype offBits,
           qsizetype sizeBits) {
    if (sizeInfo <= 0 || !r.has(offInfo, sizeInfo) || !r.has(offBits, sizeBits))
        return {};
    return decodeDib(r.sub(offInfo, sizeInfo), r.sub(offBits, sizeBits));
}

// The six floats are stored in the order that QTransform's affine constructor takes them, with the
// translation last, so nothing is transposed.
QTransform xform(RecordView& r, qsizetype at) {
    return QTransform(r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16),
                      r.f32(at + 20));
}

// The characters and advances are found through offsets held in the record. Eight-bit text is
// decoded by the charset of the font selected at that moment, so the records that select fonts
// must have been played before.
void text(RecordView& r, DeviceContext& dc, bool wide) {
    const QPointF reference(r.i32(36), r.i32(40));
    const qsizetype count = r.u32(44);
    const qsizetype offString = r.u32(48);
    const quint32 options = r.u32(52);
    const QRectF rect = rectl(r, 56);
    const qsizetype offDx = r.u32(72);
    // ETO_GLYPH_INDEX: the "characters" are glyph numbers of the writer's font, which say
    // nothing about the text and would draw other glyphs from ours.
    if (!r.ok() || (options & 0x10) || !r.has(offString, count * (wide ? 2 : 1)))
        return;
    const QString string = wide ? decodeUtf16(r.sub(offString, count * 2), count)
                                : decodeText(r.sub(offString, count), dc.font().charset);
    std::vector<double> dx;
    const qsizetype step = options & 0x2000 ? 8 : 4; // ETO_PDY: x and y advances
    // An offset of zero means no advances. If they do not fit in the record, the text is still
    // drawn, without them.
    if (offDx > 0 && r.has(offDx, count * step)) {
        dx.reserve(static_cast<size_t>(count));
        // With pairs, the step of 8 passes over each y advance, so just the horizontal ones are
        // used.
        for (qsizetype i = 0; i < count; ++i)
            dx.push_back(r.i32(offDx + step * i));
    }
    // The rectangle matters when it is to be filled (ETO_OPAQUE, 2) or to clip the text
    // (ETO_CLIPPED, 4); otherwise its fields may hold anything and it is not passed on.
    const bool hasRect = (options & 6) && !rect.isEmpty();
    dc.text(reference, string, dx, options, hasRect ? &rect : nullptr);
}

// EMR_SMALLTEXTOUT: a reference point, no advances, a rectangle unless ETO_NO_RECT, and
// eight-bit characters under ETO_SMALL_CHARS, else UTF-16.
void smallText(RecordView& r, DeviceContext& dc) {
    const QPointF reference(r.i32(8), r.i32(12));
    const qsizetype count = r.u32(16);
    const quint32 options = r.u32(20);
    const bool hasRect = !(options & 0x100);
    const QRectF rect = hasRect ? rectl(r, 36) : QRectF();
    // The text follows the fixed fields directly, so without the 16-byte rectangle it begins at 36
    // instead of 52.
    const qsizetype at = hasRect ? 52 : 36;
    const bool narrow = options & 0x200;
    if (!r.ok() || (options & 0x10) || !r.has(at, count * (narrow ? 1 : 2)))
        return;
    const QString string = narrow ? decodeText(r.sub(at, count), dc.font().charset)
                                  : decodeUtf16(r.sub(at, count * 2), count);
    dc.text(reference, string, {}, options, hasRect && (options & 6) ? &rect : nullptr);
}

// Walks the records from offset 0, so the header record comes by first and falls to the default
// case. It ends at EMR_EOF or when the context's limits are reached. Data that stops before
// EMR_EOF, or a record that does not fit, marks the outcome as truncated, while what was drawn so
// far stays.
void play(RecordView data, DeviceContext& dc) {
    qsizetype at = 0;
    while (dc.nextRecord()) {
        if (!data.has(at, 8)) {
            dc.markTruncated();
            return;
        }
        const quint32 type = data.u32(at);
        const qsizetype size = data.u32(at + 4);
        // A size below 8 could not even hold the type and length, and a size of 0 would keep the
        // loop on the same record.
        if (size < 8 || !data.has(at, size)) {
            dc.markTruncated();
            return;
        }
        // Each record is read through its own view, so the offsets below count from its type
        // field, and a bad one cannot reach into the next record.
        RecordView r = data.sub(at, size);
        // Moved on before the switch, so a case may break at any point and the loop still goes to
        // the next record.
        at += size;
        const auto point = [&r](qsizetype offset) { return QPointF(r.i32(offset), r.i32(offset + 4)); };
        const auto count = [&r] { return static_cast<qsizetype>(r.u32(24)); };

        switch (type) {
        case 14: return; // EMR_EOF
        // The drawing records with 16-bit points have numbers 83 above their 32-bit twins: 2 and
        // 85, 8 and 91. The last argument of polyBezier tells whether the curve starts at the
        // current position or at the first point given.
        case 2: dc.polyBezier(points(r, 28, count(), false), false); break;
        case 85: dc.polyBezier(points(r, 28, count(), true), false); break;
        case 5: dc.polyBezier(points(r, 28, count(), false), true); break;
        case 88: dc.polyBezier(points(r, 28, count(), true), true); break;
        case 3: dc.polygon(points(r, 28, count(), false)); break;
        case 86: dc.polygon(points(r, 28, count(), true)); break;
        case 4: dc.polyline(points(r, 28, count(), false)); break;
        case 87: dc.polyline(points(r, 28, count(), true)); break;
        case 6: dc.polylineTo(points(r, 28, count(), false)); break;
        case 89: dc.polylineTo(points(r, 28, count(), true)); break;
        case 7: dc.polyPolyline(polyPoints(r, false)); break;
        case 90: dc.polyPolyline(polyPoints(r, true)); break;
        case 8: dc.polyPolygon(polyPoints(r, false)); break;
        case 91: dc.polyPolygon(polyPoints(r, true)); break;
        case 9: dc.setWindowExt(QSizeF(r.i32(8), r.i32(12))); break;
        case 10: dc.setWindowOrg(point(8)); break;
        case 11: dc.setViewportExt(QSizeF(r.i32(8), r.i32(12))); break;
        case 12: dc.setViewportOrg(point(8)); break;
        case 15: dc.setPixel(point(8), colourRef(r.u32(16))); break;
        case 17: dc.setMapMode(r.i32(8)); break;
        case 18: dc.setBackgroundOpaque(r.u32(8) == 2); break;
        case 19: dc.setPolyFillWinding(r.u32(8) == 2); break;
        case 22: dc.setTextAlign(r.u32(8)); break;
        case 24: dc.setTextColour(colourRef(r.u32(8))); break;
        case 25: dc.setBackgroundColour(colourRef(r.u32(8))); break;
        case 26: dc.offsetClip(point(8)); break;
        case 27: dc.moveTo(point(8)); break;
        case 29: dc.excludeClip(rectl(r, 8)); break;
        case 30: dc.intersectClip(rectl(r, 8)); break;
        case 31: dc.scaleViewportExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20)); break;
        case 32: dc.scaleWindowExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20)); break;
        case 33: dc.save(); break;
        case 34: dc.restore(r.i32(8)); break;
        case 35: dc.setWorldTransform(xform(r, 8)); break;
        case 36: dc.modifyWorldTransform(xform(r, 8), r.i32(32)); break;
        case 37: {
            const quint32 ih = r.u32(8);
            // The top bit marks a stock object, which has no slot in the table; the remaining bits
            // are its number.
            if (ih & 0x80000000u)
                dc.selectStockObject(ih & 0x7FFFFFFFu);
            else
                dc.selectObject(ih);
            break;
        }
        case 38: { // EMR_CREATEPEN
            GdiObject o;
            o.type = GdiObject::Type::Pen;
            o.penStyle = static_cast<int>(r.u32(12));
            o.penWidth = r.i32(16);
            o.colour = colourRef(r.u32(24));
            // The object is stored only if all its fields could be read, so a short record leaves
            // the slot as it was.
            if (r.ok())
                dc.setObject(r.u32(8), std::move(o));
            break;
        }
        case 95: { // EMR_EXTCREATEPEN
            GdiObject o;
            o.type = GdiObject::Type::Pen;
            const quint32 style = r.u32(28);
            // The low 16 bits keep the line style with the cap and join bits; the geometric flag
            // above them is used up in choosing the width.
            o.penStyle = static_cast<int>(style & 0xFFFF);
            o.penWidth = style & 0x10000 ? r.u32(32) : 0; // PS_GEOMETRIC, else one pixel
            o.colour = colourRef(r.u32(40));
            // A pen whose brush is null draws nothing, which the table expresses as pen style
            // PS_NULL.
            if (r.u32(36) == 1) // BS_NULL
                o.penStyle = 5;
            if (r.ok())
                dc.setObject(r.u32(8), std::move(o));
            break;
        }
        case 39: { // EMR_CREATEBRUSHINDIRECT
            GdiObject o;
            o.type = GdiObject::Type::Brush;
            o.brushStyle = static_cast<int>(r.u32(12));
            o.colour = colourRef(r.u32(16));
            o.hatch = static_cast<int>(r.u32(20));
            // Null and hatched brushes are kept; any other style is treated as solid in the
            // record's colour.
            if (o.brushStyle != 1 && o.brushStyle != 2)
                o.brushStyle = 0;
            if (r.ok())
                dc.setObject(r.u32(8), std::move(o));
            break;
        }
        case 93:   // EMR_CREATEMONOBRUSH
        case 94: { // EMR_CREATEDIBPATTERNBRUSHPT
            GdiObject o;
            o.type = GdiObject::Type::Brush;
            o.brushStyle = 5;
            // Mid-grey is the colour left when the pattern cannot be decoded and the brush is
            // turned into a solid one below.
            o.colour = QColor(128, 128, 128);
            o.pattern = dib(r, r.u32(16), r.u32(20), r.u32(24), r.u32(28));
            if (o.pattern.isNull())
                o.brushStyle = 0;
            if (r.ok())
                dc.setObject(r.u32(8), std::move(o));
            break;
        }
        case 82: {
            GdiObject o = readLogFont(r, 12, 4);
            if (r.ok())
                dc.setObject(r.u32(8), std::move(o));
            break;
        }
        // Palettes share the numbering of pens, brushes and fonts, so the slot is filled with an
        // object of type Other, although its colours are not read.
        case 49: // EMR_CREATEPALETTE
            dc.setObject(r.u32(8), GdiObject::ofType(GdiObject::Type::Other));
            break;
        case 40: dc.deleteObject(r.u32(8)); break;
        case 41: dc.angleArc(point(8), r.u32(16), r.f32(20), r.f32(24)); break;
        case 42: dc.ellipse(rectl(r, 8)); break;
        case 43: dc.rectangle(rectl(r, 8)); break;
        case 44: dc.roundRect(rectl(r, 8), QSizeF(r.i32(24), r.i32(28))); break;
        case 45: dc.arc(rectl(r, 8), point(24), point(32), DeviceContext::ArcKind::Arc); break;
        case 46: dc.arc(rectl(r, 8), point(24), point(32), DeviceContext::ArcKind::Chord); break;
        case 47: dc.arc(rectl(r, 8), point(24), point(32), DeviceContext::ArcKind::Pie); break;
        case 55: dc.arc(rectl(r, 8), point(24), point(32), DeviceContext::ArcKind::ArcTo); break;
        case 54: dc.lineTo(point(8)); break;
        case 57: dc.setArcClockwise(r.u32(8) == 2); break;
        case 59: dc.beginPath(); break;
        case 60: dc.endPath(); break;
        case 61: dc.closeFigure(); break;
        case 62: dc.fillPath(true, false); break;
        case 63: dc.fillPath(true, true); break;
        case 64: dc.fillPath(false, true); break;
        case 67: dc.selectClipPath(r.i32(8)); break;
        case 68: dc.abortPath(); break;
        case 71: { // EMR_FILLRGN
            const GdiObject* brush = dc.object(r.u32(28));
            dc.fillRegion(regionRects(r.sub(32, r.u32(24))), brush, false);
            break;
        }
        // This record names no brush, so null is passed; its region data therefore starts 4 bytes
        // earlier than in EMR_FILLRGN.
        case 74: dc.fillRegion(regionRects(r.sub(28, r.u32(24))), nullptr, false); break;
        case 75: { // EMR_EXTSELECTCLIPRGN
            // The region data may be absent. The mode still counts then, so the context is called
            // with an empty list.
            const qsizetype bytes = r.u32(8);
            const int mode = r.i32(12);
            if (r.ok())
                dc.setClipRegion(bytes > 0 ? regionRects(r.sub(16, bytes)) : std::vector<QRectF>{},
                                 mode);
            break;
        }
        case 76:   // EMR_BITBLT
        case 77: { // EMR_STRETCHBLT
            // Blit records give a corner and a size, unlike the two corners that rectl reads.
            const QRectF dest(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
            const quint32 rop = r.u32(40);
            const qsizetype cbBmi = r.u32(88);
            if (!r.ok())
                break;
            // Without a source bitmap the operation involves just the brush and the target, as
            // when a rectangle is filled.
            if (cbBmi == 0) {
                dc.patBlt(dest, rop);
                break;
            }
            const QImage image = dib(r, r.u32(84), cbBmi, r.u32(92), r.u32(96));
            // EMR_BITBLT copies without scaling and has no source size, so the destination's size
            // is used; EMR_STRETCHBLT adds its own at 100 and 104.
            const double cx = type == 77 ? r.i32(100) : dest.width();
            const double cy = type == 77 ? r.i32(104) : dest.height();
            dc.bitmap(dest, image, dibSource(image, r.i32(44), r.i32(48), cx, cy), rop);
            break;
        }
        case 81: { // EMR_STRETCHDIBITS
            const QImage image = dib(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60));
            // The destination's corner is at 24, but its size stands apart at the end of the fixed
            // fields, at 72; the size at 40 belongs to the source.
            dc.bitmap(QRectF(r.i32(24), r.i32(28), r.i32(72), r.i32(76)), image,
                      dibSource(image, r.i32(32), r.i32(36), r.i32(40), r.i32(44)), r.u32(68));
            break;
        }
        case 80: { // EMR_SETDIBITSTODEVICE
            const QImage image = dib(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60));
            // One size serves for source and destination, and the record has no raster operation,
            // so a plain copy (SRCCOPY) is passed.
            const double w = r.i32(40), h = r.i32(44);
            dc.bitmap(QRectF(r.i32(24), r.i32(28), w, h), image,
                      dibSource(image, r.i32(32), r.i32(36), w, h), 0x00CC0020);
            break;
        }
        case 83: text(r, dc, false); break;
        case 84: text(r, dc, true); break;
        case 108: smallText(r, dc); break;
        default:
            break; // comments (and the EMF+ in them), palettes, colour management, ...
        }
    }
}

} // namespace

// Reads the header alone and plays nothing. Unreadable data gives a default Header; a picture
// without a usable frame is still reported as EMF, with its size left at the default.
Header probeEmf(RecordView data) {
    EmfLayout layout;
    if (!readLayout(data, layout))
        return {};
    Header header;
    header.format = Format::Emf;
    const QRectF f = layout.frame.normalized();
    if (f.width() > 0 && f.height() > 0)
        header.size = QSizeF((f.width() + 1) * 96 / 2540, (f.height() + 1) * 96 / 2540);
    return header;
}

// The frame must be set and the object table sized before the first record is played, as records
// map coordinates and fill slots at once. If the header is unreadable, `outcome` is left
// untouched.
void playEmf(RecordView data, QPainter& painter, const QRectF& target, Outcome& outcome) {
    EmfLayout layout;
    if (!readLayout(data, layout))
        return;
    const QRectF frame = frameInPixels(layout);
    if (!(frame.width() > 0 && frame.height() > 0))
        return;
    // Set before playing, so a picture that breaks off halfway counts as drawn and is told apart
    // by the truncated flag.
    outcome.drawn = true;
    DeviceContext dc(painter, target, outcome);
    dc.setFrame(frame, layout.pixelsPerMm);
    // The header's handle count can be as high as 65535; the cap bounds the table's memory.
    dc.resizeObjectTable(std::min(layout.handles, 4096));
    play(data, dc);
}

} // namespace karnowex::metafile
