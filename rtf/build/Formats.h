#pragma once

#include "rtf/Model.h"

#include <QColor>
#include <QTextTableCellFormat>
#include <QTextTableFormat>
#include <algorithm>
#include <cstdint>
#include <vector>

// What the document builder's files (DocumentBuilder.cpp, Tables.cpp, Boxes.cpp) share in
// making Qt's formats from the reader's properties.
namespace karnowex::rtf {

// The document's lengths are twips; the viewer's are pixels at 96 dpi.
constexpr double px(int32_t twips) {
    return twips / 15.0;
}

// No length in a document is larger than Word's largest page (22 inches). Qt's layout walks
// through a huge margin slowly, so larger lengths are taken as this.
inline constexpr int32_t kMaxTwips = 31'680;

// A line's height for each point of its letters' size, at 96 dpi (a face's ascent and descent
// come to about 1.2 of its size).
inline constexpr double kLinePerPoint = 96.0 / 72.0 * 1.2;

// What \sbauto and \saauto stand for: Word's automatic space of 14 points.
inline constexpr int32_t kAutoSpace = 280;

constexpr double pxClamped(int32_t twips) {
    return px(std::clamp(twips, -kMaxTwips, kMaxTwips));
}

Qt::Alignment qtAlignment(Alignment a);

// The background of shaded cells and paragraphs: the pattern colour (\cbpat, \clcbpat) with
// the given share of the foreground colour (\cfpat, \clcfpat; black when none) mixed in, as
// \shading and \clshdng ask. Invalid when there is no shading at all.
QColor shade(int32_t background, int32_t foreground, int32_t shading,
             const std::vector<QColor>& colours);

// The four borders of a cell; no top border when `top` is null.
void setBorders(QTextTableCellFormat& cf, const Border* top, const Border& left,
                const Border& bottom, const Border& right, const std::vector<QColor>& colours);

// The width in pixels a border is drawn at, 0 when it is not drawn.
double shownWidth(const Border& b);

// A table of the builder's: no border, spacing, padding or margin of its own; its cells draw
// their borders, collapsed where two meet.
QTextTableFormat collapsedTableFormat();

// Whether a paragraph has a border to draw (and goes into a box, Boxes.cpp).
bool hasBorders(const ParaProps& p);

} // namespace karnowex::rtf
