#pragma once

// A drawing shape (a rectangle, an ellipse, a line: \shp with its shapeType, or Word 95's \do)
// made a picture: a small enhanced metafile of the shape at its size, which the document draws
// as it draws any metafile, and which counts as a picture wherever pictures are counted.

#include <QByteArray>
#include <cstdint>
#include <utility>

namespace karnowex::rtf {

struct DrawnShape {
    enum class Kind : uint8_t { Rectangle, RoundRectangle, Ellipse, Line };
    Kind kind = Kind::Rectangle;
    int32_t width = 0, height = 0; // twips
    bool filled = true;
    uint32_t fill = 0xFFFFFF; // a COLORREF: 0x00BBGGRR, as shape properties write colours
    bool line = true;
    uint32_t lineColour = 0;
    int32_t lineWidth = 15;            // twips; Word's default line is 0.75 pt
    bool flipH = false, flipV = false; // a line runs from the top left unless one flip turns it
};

// Shapes wider or taller than this are drawn at this size (22 inches).
inline constexpr int32_t kMaxShapeSide = 31'680;

// The size the shape is drawn at, in twips: its own, and at least its line's width each way.
std::pair<int32_t, int32_t> drawnSize(const DrawnShape& shape);

// The shape as an enhanced metafile whose frame is the shape's size (at least its line's width
// on each side, so that a horizontal or vertical line shows); a line is drawn inside the frame.
QByteArray drawingMetafile(const DrawnShape& shape);

} // namespace karnowex::rtf
