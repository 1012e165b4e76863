#include "rtf/pictures/ShapeDrawing.h"

#include <QtEndian>
#include <algorithm>
#include <initializer_list>

namespace karnowex::rtf {

namespace {

// The reference device is made two units a twip (28,800 units over 254 mm), so the records are
// written in half twips under the default mapping: a line of one pixel's width along the middle
// of a frame one pixel tall lies on its pixel's centre, not across two.
constexpr int32_t kUnitsPerTwip = 2;
constexpr int32_t kDeviceUnits = 14'400 * kUnitsPerTwip;
constexpr int32_t kDeviceMm = 254;

class Records {
public:
    void add(uint32_t type, std::initializer_list<int32_t> fields) {
        put(type);
        put(static_cast<int32_t>(8 + 4 * fields.size()));
        for (const int32_t f : fields)
            put(f);
        ++count_;
    }
    const QByteArray& bytes() const { return bytes_; }
    int32_t count() const { return count_; }

private:
    void put(uint32_t v) { put(static_cast<int32_t>(v)); }
    void put(int32_t v) {
        char b[4];
        qToLittleEndian<int32_t>(v, b);
        bytes_.append(b, 4);
    }
    QByteArray bytes_;
    int32_t count_ = 0;
};

int32_t lineWidth(const DrawnShape& shape) {
    return shape.line ? std::clamp(shape.lineWidth, 1, kMaxShapeSide / 4) : 0;
}

} // namespace

std::pair<int32_t, int32_t> drawnSize(const DrawnShape& shape) {
    const int32_t least = std::max(lineWidth(shape), 15);
    return {std::clamp(shape.width, least, kMaxShapeSide),
            std::clamp(shape.height, least, kMaxShapeSide)};
}

QByteArray drawingMetafile(const DrawnShape& shape) {
    const int32_t line = lineWidth(shape) * kUnitsPerTwip;
    const auto [width, height] = drawnSize(shape);
    const int32_t w = width * kUnitsPerTwip, h = height * kUnitsPerTwip;
    const bool isLine = shape.kind == DrawnShape::Kind::Line;

    Records body;
    constexpr int32_t kPenSolid = 0, kPenNone = 5, kBrushSolid = 0, kBrushNone = 1;
    body.add(38, {1, shape.line ? kPenSolid : kPenNone, line, 0,
                  static_cast<int32_t>(shape.lineColour & 0xFFFFFF)}); // EMR_CREATEPEN
    body.add(39, {2, shape.filled && !isLine ? kBrushSolid : kBrushNone,
                  static_cast<int32_t>(shape.fill & 0xFFFFFF), 0}); // EMR_CREATEBRUSHINDIRECT
    constexpr uint32_t kSelectObject = 37;
    body.add(kSelectObject, {1});
    body.add(kSelectObject, {2});
    // The stroke is centred on the outline: inset by half of it, it stays inside the frame.
    const int32_t inset = line / 2;
    const int32_t left = inset, top = inset, right = w - 1 - inset, bottom = h - 1 - inset;
    switch (shape.kind) {
    case DrawnShape::Kind::Rectangle:
        body.add(43, {left, top, right, bottom}); // EMR_RECTANGLE
        break;
    case DrawnShape::Kind::RoundRectangle: {
        const int32_t corner = std::min(w, h) / 3;
        body.add(44, {left, top, right, bottom, corner, corner}); // EMR_ROUNDRECT
        break;
    }
    case DrawnShape::Kind::Ellipse:
        body.add(42, {left, top, right, bottom}); // EMR_ELLIPSE
        break;
    case DrawnShape::Kind::Line: {
        // A line of no height or width runs along the middle of its frame.
        const bool flat = shape.height * kUnitsPerTwip < line,
                   upright = shape.width * kUnitsPerTwip < line;
        const int32_t y0 = flat ? h / 2 : (shape.flipV ? bottom : top);
        const int32_t y1 = flat ? h / 2 : (shape.flipV ? top : bottom);
        const int32_t x0 = upright ? w / 2 : (shape.flipH ? right : left);
        const int32_t x1 = upright ? w / 2 : (shape.flipH ? left : right);
        body.add(27, {x0, y0}); // EMR_MOVETOEX
        body.add(54, {x1, y1}); // EMR_LINETO
        break;
    }
    }
    body.add(14, {0, 16, 20}); // EMR_EOF

    // The frame in hundredths of a millimetre, inclusive, as the header keeps it.
    const auto hundredths = [](int32_t units) {
        return static_cast<int32_t>(static_cast<int64_t>(units) * 2540 / (1440 * kUnitsPerTwip));
    };
    constexpr int32_t kHeaderSize = 88;
    const int32_t total = kHeaderSize + static_cast<int32_t>(body.bytes().size());
    Records header;
    constexpr int32_t kSignature = 0x464D4520, kVersion = 0x10000;
    // The handles count the table's own; the reserved half-word beside them is 0.
    constexpr int32_t kHandles = 3;
    // clang-format off
    header.add(1, {0, 0, w - 1, h - 1,                             // bounds, device units
                   0, 0, hundredths(w) - 1, hundredths(h) - 1,     // frame
                   kSignature, kVersion, total, body.count() + 1, kHandles,
                   0, 0, 0,                                        // no description nor palette
                   kDeviceUnits, kDeviceUnits, kDeviceMm, kDeviceMm}); // the reference device
    // clang-format on
    return header.bytes() + body.bytes();
}

} // namespace karnowex::rtf
