#include "rtf/read/ShapeReader.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace karnowex::rtf {

namespace {

// The properties the viewer draws a shape with; the others are not kept.
constexpr std::string_view kProperties[] = {"shapeType", "fillColor", "lineColor",
                                            "fFilled",   "fLine",     "lineWidth",
                                            "fFlipH",    "fFlipV",    "fBehindDocument"};
constexpr size_t kMaxPropertyText = 64;
constexpr int32_t kTextBox = 202;

std::optional<DrawnShape::Kind> drawnKind(int32_t type) {
    switch (type) {
    case 1:   // a rectangle
    case 109: // a flowchart's process
        return DrawnShape::Kind::Rectangle;
    case 2:   // a rounded rectangle
    case 176: // a flowchart's alternate process
        return DrawnShape::Kind::RoundRectangle;
    case 3:   // an ellipse
    case 120: // a flowchart's connector
        return DrawnShape::Kind::Ellipse;
    case 20: // a line
    case 32: // a straight connector
        return DrawnShape::Kind::Line;
    default:
        return std::nullopt;
    }
}

// A metafile's drawing without its header, which a writer fills in anew each time it saves the
// same drawing (its size fields, a placeable header or none); other pictures whole.
QByteArrayView drawnBytes(const Picture& p) {
    const QByteArrayView bytes(p.data);
    const auto u32 = [&](qsizetype at) {
        const auto* d = reinterpret_cast<const uchar*>(bytes.data()) + at;
        return static_cast<qsizetype>(d[0] | d[1] << 8 | d[2] << 16 | uint32_t(d[3]) << 24);
    };
    if (p.kind == Picture::Kind::Wmf) {
        qsizetype at = bytes.size() >= 22 && u32(0) == 0x9AC6CDD7 ? 22 : 0;
        at += 18;
        return at <= bytes.size() ? bytes.sliced(at) : bytes;
    }
    if (p.kind == Picture::Kind::Emf && bytes.size() >= 8) {
        const qsizetype header = u32(4);
        return header > 0 && header <= bytes.size() ? bytes.sliced(header) : bytes;
    }
    return bytes;
}

} // namespace

bool ShapeReader::apply(Word word, int32_t value, GroupState& s, const Resources& resources,
                        const Paragraph& target) {
    Shape* shape = s.shape >= 0 ? &shapes_[static_cast<size_t>(s.shape)] : nullptr;
    // Geometry and drawing words count inside a shape's instructions only.
    const bool inShape = shape && s.dest == Dest::Discard;
    const auto setOldKind = [&](int32_t type) {
        if (inShape && shape->oldStyle)
            shape->type = type;
    };
    const auto rgb = [&](int shift) {
        if (!inShape || !shape->oldStyle)
            return;
        shape->drawn.lineColour = (shape->drawn.lineColour & ~(0xFFu << shift)) |
                                  static_cast<uint32_t>(std::clamp(value, 0, 255)) << shift;
    };
    const auto fillRgb = [&](int shift) {
        if (!inShape || !shape->oldStyle)
            return;
        shape->drawn.fill = (shape->drawn.fill & ~(0xFFu << shift)) |
                            static_cast<uint32_t>(std::clamp(value, 0, 255)) << shift;
    };
    switch (word) {
    case Word::Shp:
    case Word::Shpgrp:
    case Word::Do: {
        Shape added;
        added.parent = s.shape;
        added.oldStyle = word == Word::Do;
        if (added.oldStyle) {
            // Word 95 writes each colour a drawing object uses; what it leaves out is black.
            added.drawn.fill = 0;
            added.fillPattern = 0;
            added.sized = true;
        }
        shapes_.push_back(added);
        s.shape = static_cast<int32_t>(shapes_.size()) - 1;
        // A drawing object's own words are its geometry; only its text box is text.
        if (word == Word::Do && s.dest == Dest::Body)
            s.dest = Dest::Discard;
        return true;
    }
    case Word::Shpinst:
        if (s.dest == Dest::Body)
            s.dest = Dest::Discard;
        return true;
    case Word::Shptxt:
    case Word::Dptxbxtext:
        if (s.shape < 0 || s.dest != Dest::Discard)
            return true;
        markShown(s.shape);
        shape->hasText = true;
        s.dest = Dest::Body;
        s.boxText = true;
        return true;
    case Word::Shprslt:
        // Word writes the shape again here, as older readers would show it: a picture, or a
        // drawing object with the same text box.
        return s.shape < 0 || !(shape->shown || drawing(*shape));
    case Word::Shppict:
        shppictStart_ = resources.pictures.size();
        repeatDropped_ = false;
        return true;
    case Word::Nonshppict: {
        // Word puts the fallback right after the picture it stands in for.
        const size_t start = shppictStart_;
        shppictStart_ = kNoShppict;
        const bool shown = start != kNoShppict && resources.pictures.size() > start &&
                           !target.spans.empty() && target.spans.back().picture >= 0 &&
                           static_cast<size_t>(target.spans.back().picture) >= start &&
                           target.text.endsWith(QChar::ObjectReplacementCharacter);
        // A picture left out as a repeat is shown already, and so is what stands in for it.
        return !shown && !(start != kNoShppict && repeatDropped_);
    }
    case Word::Sn:
        if (inShape) {
            reading_ = Reading::Name;
            name_.clear();
            s.dest = Dest::Property;
        }
        return true;
    case Word::Sv:
        reading_ = Reading::None;
        if (inShape && std::find(std::begin(kProperties), std::end(kProperties), name_) !=
                           std::end(kProperties)) {
            reading_ = Reading::Value;
            value_.clear();
            s.dest = Dest::Property;
        }
        return true;
    case Word::Shpleft:
    case Word::Shptop:
    case Word::Shpright:
    case Word::Shpbottom:
        if (!inShape || shape->oldStyle)
            return true;
        (word == Word::Shpleft    ? shape->left
         : word == Word::Shptop   ? shape->top
         : word == Word::Shpright ? shape->right
                                  : shape->bottom) = value;
        shape->sized = true;
        return true;
    case Word::Shpwr:
        if (inShape)
            shape->wrap = value;
        return true;
    case Word::Shpwrk:
        if (inShape)
            shape->wrapSide = value;
        return true;
    case Word::Shpfblwtxt:
        if (inShape)
            shape->behind = value != 0;
        return true;
    case Word::Dprect:
        setOldKind(1);
        return true;
    case Word::Dproundr:
        setOldKind(2);
        return true;
    case Word::Dpellipse:
        setOldKind(3);
        return true;
    case Word::Dpline:
        setOldKind(20);
        return true;
    case Word::Dptxbx:
        setOldKind(kTextBox);
        return true;
    case Word::Dpxsize:
        if (inShape && shape->oldStyle)
            shape->right = value;
        return true;
    case Word::Dpysize:
        if (inShape && shape->oldStyle)
            shape->bottom = value;
        return true;
    case Word::Dplinew:
        if (inShape && shape->oldStyle)
            shape->drawn.lineWidth = value;
        return true;
    case Word::Dplinecor:
        rgb(0);
        return true;
    case Word::Dplinecog:
        rgb(8);
        return true;
    case Word::Dplinecob:
        rgb(16);
        return true;
    case Word::Dplinehollow:
        if (inShape && shape->oldStyle)
            shape->drawn.line = false;
        return true;
    case Word::Dpfillfgcr:
        fillRgb(0);
        return true;
    case Word::Dpfillfgcg:
        fillRgb(8);
        return true;
    case Word::Dpfillfgcb:
        fillRgb(16);
        return true;
    case Word::Dpfillpat:
        if (inShape && shape->oldStyle)
            shape->fillPattern = value == 0 ? 0 : 1;
        return true;
    case Word::Dpptx:
    case Word::Dppty: {
        // A line's points, x then y: the first and the last say which way it runs.
        if (!inShape || !shape->oldStyle)
            return true;
        const bool x = word == Word::Dpptx;
        if (x)
            ++shape->points;
        if (shape->points == 1)
            (x ? shape->firstX : shape->firstY) = value;
        (x ? shape->lastX : shape->lastY) = value;
        return true;
    }
    default:
        return true;
    }
}

void ShapeReader::propertyText(std::string_view bytes) {
    std::string& text = reading_ == Reading::Name ? name_ : value_;
    if (reading_ == Reading::None || text.size() >= kMaxPropertyText)
        return;
    text.append(bytes.substr(0, kMaxPropertyText - text.size()));
}

void ShapeReader::endProperty(int32_t shape) {
    const Reading was = std::exchange(reading_, Reading::None);
    if (was != Reading::Value || shape < 0)
        return;
    std::string_view text(value_);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return;
    setProperty(shape, name_,
                static_cast<int32_t>(std::clamp<int64_t>(value, -2'000'000'000, 2'000'000'000)));
}

void ShapeReader::setProperty(int32_t index, std::string_view name, int32_t value) {
    Shape& shape = shapes_[static_cast<size_t>(index)];
    DrawnShape& d = shape.drawn;
    if (name == "shapeType") {
        shape.type = value;
    } else if (name == "fillColor") {
        d.fill = static_cast<uint32_t>(value) & 0xFFFFFF;
    } else if (name == "lineColor") {
        d.lineColour = static_cast<uint32_t>(value) & 0xFFFFFF;
    } else if (name == "fFilled") {
        d.filled = value != 0;
    } else if (name == "fLine") {
        d.line = value != 0;
    } else if (name == "lineWidth") {
        d.lineWidth = value / 635; // English metric units
    } else if (name == "fFlipH") {
        d.flipH = value != 0;
    } else if (name == "fFlipV") {
        d.flipV = value != 0;
    } else if (name == "fBehindDocument") {
        shape.behind = value != 0;
    }
}

bool ShapeReader::pictureShown(int32_t shape, const Resources& resources) {
    const auto index = static_cast<int32_t>(resources.pictures.size()) - 1;
    const Picture& added = resources.pictures.back();
    for (int32_t at = shape; at >= 0; at = shapes_[static_cast<size_t>(at)].parent) {
        const int32_t own = shapes_[static_cast<size_t>(at)].picture;
        if (own < 0)
            continue;
        const Picture& shown = resources.pictures[static_cast<size_t>(own)];
        if (shown.kind == added.kind && drawnBytes(shown) == drawnBytes(added)) {
            repeatDropped_ = true;
            return false;
        }
    }
    Shape& s = shapes_[static_cast<size_t>(shape)];
    if (s.picture < 0)
        s.picture = index;
    markShown(shape);
    return true;
}

std::optional<std::pair<int32_t, int32_t>> ShapeReader::size(int32_t shape) const {
    if (shape < 0)
        return std::nullopt;
    const Shape& s = shapes_[static_cast<size_t>(shape)];
    const int64_t w = std::abs(int64_t(s.right) - s.left), h = std::abs(int64_t(s.bottom) - s.top);
    if (!s.sized || w <= 0 || h <= 0)
        return std::nullopt;
    return std::pair{static_cast<int32_t>(std::min<int64_t>(w, kMaxShapeSide)),
                     static_cast<int32_t>(std::min<int64_t>(h, kMaxShapeSide))};
}

std::optional<DrawnShape> ShapeReader::end(int32_t shape) {
    if (shape < 0)
        return std::nullopt;
    std::optional<DrawnShape> drawn = drawing(shapes_[static_cast<size_t>(shape)]);
    // Drawn, it is shown, and so is the group it is in: their fallbacks (\shprslt) are not.
    if (drawn)
        markShown(shape);
    return drawn;
}

std::optional<DrawnShape> ShapeReader::drawing(const Shape& s) {
    const auto kind = drawnKind(s.type);
    if (!kind || s.hasText || s.picture >= 0 || !s.sized)
        return std::nullopt;
    DrawnShape d = s.drawn;
    d.kind = *kind;
    d.width =
        static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t(s.right) - s.left), kMaxShapeSide));
    d.height =
        static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t(s.bottom) - s.top), kMaxShapeSide));
    if (s.oldStyle) {
        d.filled = s.fillPattern != 0;
        if (s.points >= 2) {
            d.flipH = s.lastX < s.firstX;
            d.flipV = s.lastY < s.firstY;
        }
    }
    if (d.width == 0 && d.height == 0)
        return std::nullopt;
    return d;
}

std::optional<ShapeReader::Outline> ShapeReader::outline(int32_t shape) const {
    if (shape < 0)
        return std::nullopt;
    const Shape& s = shapes_[static_cast<size_t>(shape)];
    // A text box, or a drawing shape with text in it; a picture frame has no line of its own.
    if ((s.type != kTextBox && !drawnKind(s.type)) || !s.drawn.line || s.drawn.lineWidth <= 0)
        return std::nullopt;
    return Outline{s.drawn.lineColour, std::min(s.drawn.lineWidth, 255)};
}

Floating ShapeReader::floating(int32_t shape) const {
    for (int32_t at = shape; at >= 0; at = shapes_[static_cast<size_t>(at)].parent) {
        const Shape& s = shapes_[static_cast<size_t>(at)];
        constexpr int32_t kAboveAndBelow = 1, kAround = 2, kNone = 3, kTight = 4, kThrough = 5;
        constexpr int32_t kTextAtTheLeft = 1;
        if (s.oldStyle || s.behind || s.wrap == kAboveAndBelow || s.wrap == kNone)
            return Floating::OwnLine;
        if (s.wrap == kAround || s.wrap == kTight || s.wrap == kThrough)
            return s.wrapSide == kTextAtTheLeft ? Floating::Right : Floating::Left;
    }
    return Floating::No;
}

void ShapeReader::markShown(int32_t shape) {
    while (shape >= 0 && !shapes_[static_cast<size_t>(shape)].shown) {
        shapes_[static_cast<size_t>(shape)].shown = true;
        shape = shapes_[static_cast<size_t>(shape)].parent;
    }
}

} // namespace karnowex::rtf
