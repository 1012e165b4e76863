#include "rtf/build/DocumentBuilder.h"

#include "rtf/build/Formats.h"
#include "rtf/build/DrawnText.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <span>

// The builder's tables: RTF's rows laid on one grid of columns, cut into pieces of rows, and
// their cells' formats.

namespace karnowex::rtf {

// Where each cell of a table sits on the table's grid of columns.
struct Placement {
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    const Cell* cell = nullptr;
    const CellDef* def = nullptr;
    const RowDef* rowDef = nullptr;
    // Cells merged into this one that hold text: shown after its own, as Word joins them.
    std::vector<const Cell*> joined;
    // A long vertical merge is made of parts of at most kMergeRows rows, each holding its own
    // rows' text, with no border between them: Qt lays a cell spanning n rows out in time that
    // grows with n times its text.
    bool mergedAbove = false, mergedBelow = false;
};

constexpr int kMergeRows = DocumentBuilder::kRowsPerPiece;

struct Layout {
    std::vector<double> widths; // pixels per grid column
    double left = 0;
    std::vector<Placement> cells;
};

namespace {

bool holdsText(const Cell* cell) {
    if (!cell)
        return false;
    return std::any_of(cell->blocks.begin(), cell->blocks.end(),
                       [](const Block& b) { return b.table || !b.paragraph.empty(); });
}

void join(Placement& into, const Cell* cell) {
    if (holdsText(cell))
        into.joined.push_back(cell);
}

// Edges closer than this (less than a pixel) are one edge: a word processor's rows often
// differ by a few twips where they were meant to line up, and a column between them would be
// at least a pixel wide and move the lines of the rows beside it.
constexpr int32_t kSameEdge = 15; // twips

// The grid's edges from every row's (sorted, with repeats): edges less than kSameEdge from the
// first of a group are one, where most rows have it.
std::vector<int32_t> lineUp(const std::vector<int32_t>& sorted) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < sorted.size();) {
        size_t end = i;
        while (end < sorted.size() && sorted[end] - sorted[i] < kSameEdge)
            ++end;
        int32_t most = sorted[i];
        size_t mostCount = 0;
        for (size_t j = i; j < end;) {
            size_t k = j;
            while (k < end && sorted[k] == sorted[j])
                ++k;
            if (k - j > mostCount) {
                most = sorted[j];
                mostCount = k - j;
            }
            j = k;
        }
        out.push_back(most);
        i = end;
    }
    return out;
}

// The grid is every cell edge of every row, so rows with different column boundaries line up
// as the word processor drew them. Too many edges (a hostile \cellx list) are snapped to a
// coarser grid rather than making thousands of columns.
Layout layoutTable(const Table& table) {
    std::vector<std::vector<std::pair<int32_t, int32_t>>> spans(table.rows.size());
    std::vector<int32_t> edges;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const Row& row = table.rows[r];
        const size_t n = std::min<size_t>(std::max(row.def.cells.size(), row.cells.size()),
                                          static_cast<size_t>(kMaxColumns));
        int32_t left = std::clamp(row.def.left, -kMaxTwips, kMaxTwips);
        edges.push_back(left);
        for (size_t i = 0; i < n; ++i) {
            int32_t right = i < row.def.cells.size()
                                ? std::clamp(row.def.cells[i].right, -kMaxTwips, 2 * kMaxTwips)
                                : left + 1440;
            if (right <= left)
                right = left + 15;
            spans[r].emplace_back(left, right);
            edges.push_back(right);
            left = right;
        }
    }
    std::sort(edges.begin(), edges.end());
    edges = lineUp(edges);
    if (edges.size() > static_cast<size_t>(kMaxColumns) + 1) {
        const double unit =
            std::max(1.0, (edges.back() - edges.front()) / static_cast<double>(kMaxColumns));
        for (auto& e : edges)
            e = edges.front() +
                static_cast<int32_t>(std::lround((e - edges.front()) / unit) * unit);
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    }
    const auto snap = [&](int32_t x) {
        const auto it = std::lower_bound(edges.begin(), edges.end(), x);
        if (it == edges.end())
            return static_cast<int>(edges.size()) - 1;
        if (it != edges.begin() && x - *(it - 1) < *it - x)
            return static_cast<int>(it - edges.begin()) - 1;
        return static_cast<int>(it - edges.begin());
    };

    Layout layout;
    const int columns = std::max(1, static_cast<int>(edges.size()) - 1);
    layout.left = edges.empty() ? 0 : px(edges.front());
    for (int c = 0; c < columns; ++c)
        layout.widths.push_back(edges.size() > 1 ? std::max(1.0, px(edges[c + 1] - edges[c]))
                                                 : 100);

    std::vector<int> openAbove(static_cast<size_t>(columns), -1); // a vertical merge's first cell
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const Row& row = table.rows[r];
        int previous = -1; // this row's last placed cell
        int nextColumn = 0;
        for (size_t i = 0; i < spans[r].size(); ++i) {
            const CellDef* def = i < row.def.cells.size() ? &row.def.cells[i] : nullptr;
            const Cell* cell = i < row.cells.size() ? &row.cells[i] : nullptr;
            int start = std::max(snap(spans[r][i].first), nextColumn);
            int end = std::max(snap(spans[r][i].second), start + 1);
            if (start >= columns) {
                // No room left on the grid (only a hostile \cellx list gets here): the text
                // joins the row's last cell.
                if (previous >= 0) {
                    join(layout.cells[static_cast<size_t>(previous)], cell);
                    continue;
                }
                start = columns - 1;
            }
            end = std::min(end, columns);
            nextColumn = end;
            if (def && def->merged && previous >= 0) {
                Placement& p = layout.cells[static_cast<size_t>(previous)];
                p.columnSpan = end - p.column;
                join(p, cell);
                continue;
            }
            if (def && def->verticalMerged && openAbove[static_cast<size_t>(start)] >= 0) {
                Placement& p =
                    layout.cells[static_cast<size_t>(openAbove[static_cast<size_t>(start)])];
                if (p.row + p.rowSpan == static_cast<int>(r) && p.rowSpan < kMergeRows) {
                    ++p.rowSpan;
                    join(p, cell);
                    continue;
                }
                if (p.row + p.rowSpan == static_cast<int>(r)) {
                    p.mergedBelow = true;
                    Placement part;
                    part.row = static_cast<int>(r);
                    part.column = p.column;
                    part.columnSpan = p.columnSpan;
                    part.def = p.def;
                    part.rowDef = p.rowDef;
                    part.mergedAbove = true;
                    join(part, cell);
                    layout.cells.push_back(std::move(part));
                    const int added = static_cast<int>(layout.cells.size()) - 1;
                    for (int c = start; c < end; ++c)
                        openAbove[static_cast<size_t>(c)] = added;
                    continue;
                }
            }
            Placement p;
            p.row = static_cast<int>(r);
            p.column = start;
            p.columnSpan = end - start;
            p.cell = cell;
            p.def = def;
            p.rowDef = &row.def;
            layout.cells.push_back(p);
            previous = static_cast<int>(layout.cells.size()) - 1;
            for (int c = start; c < end; ++c)
                openAbove[static_cast<size_t>(c)] = def && def->verticalMergeFirst ? previous : -1;
        }
    }
    return layout;
}

// The table's grid with its columns at least `least` pixels wide, narrowed to `room` pixels
// when it is wider (0: no limit). A nested table wider than its cell would widen the cell's
// column, and Qt would lay the outer table out once more to fit it: it is narrowed to its cell
// instead.
Layout fittedLayout(const Table& table, double room, double least) {
    Layout layout = layoutTable(table);
    for (double& w : layout.widths)
        w = std::max(w, least);
    double total = std::max(layout.left, 0.0);
    for (const double w : layout.widths)
        total += w;
    if (room > 0 && total > room) {
        const double scale = room / total;
        for (double& w : layout.widths)
            w = std::max(1.0, w * scale);
        layout.left *= scale;
    }
    return layout;
}

// How tall a paragraph's lines may come out in a cell `width` pixels wide, at most. A line
// breaks before a word that does not fit, so every line but the last holds more than half the
// width, or one word wider than the whole line: the letters' width twice over, in lines, is
// never less than the lines there are, and no paragraph makes more lines than letters. A
// letter is taken as 0.6 of its size wide, more than the average of any text face.
double linesHeight(const Paragraph& p, double width) {
    double points = 0;
    for (const Span& span : p.spans)
        points = std::max(points, span.props.halfPoints / 2.0);
    if (points <= 0)
        points = 12;
    points = std::min(points, 1'638.0); // as \fs takes it
    const double natural = points * kLinePerPoint;
    double line = natural;
    const ParaProps& props = p.props;
    if (props.lineSpacing < 0)
        line = pxClamped(-props.lineSpacing);
    else if (props.lineSpacing > 0 && props.lineMultiple)
        line = natural * std::min(props.lineSpacing / 240.0, 10.0);
    else if (props.lineSpacing > 0)
        line = std::max(natural, pxClamped(props.lineSpacing));
    const auto letters = static_cast<double>(p.text.size());
    const double em = points * 96.0 / 72.0;
    const double lines = std::min(letters, 2 * letters * 0.6 * em / std::max(width, 1.0)) + 1;
    return lines * line;
}

// What a table's text may add to the height at most: per row its tallest cell, a cell's
// paragraphs and nested tables one after another, each at its cell's width.
double textHeight(const Table& table, double room, double least) {
    if (table.rows.empty())
        return 0;
    const Layout layout = fittedLayout(table, room, least);
    std::vector<double> rows(table.rows.size(), 0.0);
    const auto add = [&](const Placement& p, const Cell* cell, double& height) {
        double width = 0;
        for (int c = p.column; c < p.column + p.columnSpan; ++c)
            width += layout.widths[static_cast<size_t>(c)];
        for (const Block& block : cell->blocks)
            height += block.table ? textHeight(*block.table, width, least)
                                  : linesHeight(block.paragraph, width);
    };
    for (const Placement& p : layout.cells) {
        double height = 0;
        if (p.cell)
            add(p, p.cell, height);
        for (const Cell* joined : p.joined)
            add(p, joined, height);
        double& row = rows[static_cast<size_t>(p.row)];
        row = std::max(row, height);
    }
    double total = 0;
    for (const double row : rows)
        total += row;
    return total;
}

} // namespace

void DocumentBuilder::keepEmptyLineAfter(QTextTable& table, const Paragraph& p) {
    const ParaProps& props = p.props;
    const CharProps& chars = p.spans.empty() ? CharProps{} : p.spans.front().props;
    // The line's height as Qt's layout makes it, which rounds what the font's metrics say.
    QTextLayout measure(QStringLiteral(" "), charFormat(chars).font());
    measure.beginLayout();
    QTextLine measured = measure.createLine();
    measured.setLineWidth(1000);
    measured.setLeadingIncluded(true);
    double line = measured.height();
    measure.endLayout();
    if (props.lineSpacing < 0)
        line = pxClamped(-props.lineSpacing);
    else if (props.lineSpacing > 0 && props.lineMultiple)
        line *= std::min(props.lineSpacing / 240.0, 10.0);
    else if (props.lineSpacing > 0)
        line = std::max(line, pxClamped(props.lineSpacing));
    const int32_t before = props.spaceBeforeAuto ? kAutoSpace : std::max(0, props.spaceBefore);
    QTextTableFormat format = table.format();
    format.setBottomMargin(format.bottomMargin() + line + pxClamped(before));
    table.setFormat(format);
}

namespace {

// What a table costs Qt's layout when it is laid out once, counting what its nested tables hold
// as if it stood in its own cells.
qint64 flatUnits(const Table& table) {
    qint64 units = 0;
    for (const Row& row : table.rows)
        for (const Cell& cell : row.cells) {
            units += DocumentBuilder::kCellUnits;
            for (const Block& block : cell.blocks)
                units += block.table ? flatUnits(*block.table)
                                     : DocumentBuilder::kCellUnits + block.paragraph.text.size();
        }
    return units;
}

// How many times a table `depth` tables deep is laid out for one layout of the document.
constexpr qint64 layoutPasses(int depth) {
    qint64 passes = 1;
    for (int i = 0; i < depth; ++i)
        passes *= 4;
    return passes;
}

} // namespace

void DocumentBuilder::insertCell(QTextCursor& cursor, const Placement& placement, int depth,
                                 double room) {
    ++cells_;
    Flow flow;
    bool cellStart = true;
    const TextFlow turned = placement.def ? placement.def->textFlow : TextFlow::Across;
    const auto cells = {std::span<const Cell* const>(&placement.cell, placement.cell ? 1 : 0),
                        std::span<const Cell* const>(placement.joined)};
    for (const auto& part : cells)
        for (const Cell* cell : part)
            for (const Block& block : cell->blocks) {
                if (block.table) {
                    const qint64 extra =
                        flatUnits(*block.table) * (layoutPasses(depth) - layoutPasses(depth - 1));
                    if (nestingSpent_ + extra <= kNestingBudget + plainUnits_ / 4) {
                        nestingSpent_ += extra;
                        insertTable(cursor, flow, *block.table, depth, room);
                    } else {
                        insertFlattened(cursor, flow, *block.table, cellStart);
                    }
                } else {
                    if (depth <= 1)
                        plainUnits_ += kCellUnits + block.paragraph.text.size();
                    insertParagraph(cursor, flow, block.paragraph, cellStart);
                    if (turned != TextFlow::Across &&
                        block.paragraph.text.size() <= kMaxDrawnLetters)
                        turnParagraph(cursor, *placement.def);
                }
                cellStart = false;
            }
    --cells_;
}

// A turned paragraph's line runs down the cell: where the cell puts its text from top to bottom
// puts the turned line from left to right.
void DocumentBuilder::turnParagraph(QTextCursor& cursor, const CellDef& def) {
    drawText(cursor, cursor.block().position(), def.textFlow);
    const bool upwards = def.textFlow == TextFlow::Upwards;
    QTextBlockFormat bf = cursor.blockFormat();
    bf.setNonBreakableLines(true); // a turned name is never broken
    switch (def.verticalAlignment) {
    case VerticalAlignment::Top:
        bf.setAlignment(upwards ? Qt::AlignLeft : Qt::AlignRight);
        break;
    case VerticalAlignment::Centre:
        bf.setAlignment(Qt::AlignHCenter);
        break;
    case VerticalAlignment::Bottom:
        bf.setAlignment(upwards ? Qt::AlignRight : Qt::AlignLeft);
        break;
    }
    cursor.setBlockFormat(bf);
}

void DocumentBuilder::insertFlattened(QTextCursor& cursor, Flow& flow, const Table& table,
                                      bool cellStart) {
    for (const Row& row : table.rows)
        for (const Cell& cell : row.cells)
            for (const Block& block : cell.blocks) {
                if (block.table)
                    insertFlattened(cursor, flow, *block.table, cellStart);
                else
                    insertParagraph(cursor, flow, block.paragraph, cellStart);
                cellStart = false;
            }
}

namespace {

// Padding from \trgaph, shading, the four borders and the vertical alignment of one cell. The
// first row of a piece that continues a split table leaves its top border to the row above, so
// the seam is one line, not two.
CellLook cellLook(const Placement& p, int rows, int columns, bool continues) {
    CellLook look;
    // A side's padding is the cell's own (\clpad*), else the row's (\trpadd*), else half the
    // gap between cells (\trgaph) at the left and right.
    const double gap = p.rowDef && p.rowDef->gap > 0 ? std::min(px(p.rowDef->gap), 100.0) : 2.0;
    for (const Padding::Side side :
         {Padding::Left, Padding::Top, Padding::Right, Padding::Bottom}) {
        double value = side == Padding::Left || side == Padding::Right ? gap : 0;
        for (const Padding* own :
             {p.rowDef ? &p.rowDef->padding : nullptr, p.def ? &p.def->padding : nullptr})
            if (own && own->set[side])
                value = std::clamp(px(own->twips[side]), 0.0, 100.0);
        look.padding[side] = value;
    }
    const CellDef none;
    const CellDef& d = p.def ? *p.def : none;
    look.background = d.background;
    look.foreground = d.foreground;
    look.shading = d.shading;
    look.verticalAlignment = d.verticalAlignment;
    // A turned line starts at the cell's bottom (upwards) or top (downwards), as its paragraph
    // aligns it.
    if (d.textFlow != TextFlow::Across && p.cell && !p.cell->blocks.empty()) {
        const bool upwards = d.textFlow == TextFlow::Upwards;
        switch (p.cell->blocks.front().paragraph.props.alignment) {
        case Alignment::Left:
        case Alignment::Justify:
            look.verticalAlignment = upwards ? VerticalAlignment::Bottom : VerticalAlignment::Top;
            break;
        case Alignment::Centre:
            look.verticalAlignment = VerticalAlignment::Centre;
            break;
        case Alignment::Right:
            look.verticalAlignment = upwards ? VerticalAlignment::Top : VerticalAlignment::Bottom;
            break;
        }
    }
    // A cell without a border of its own on a side takes the row's: the outer edge of the table
    // on its outside, the inner lines (\trbrdrh, \trbrdrv) inside.
    const RowDef noRow;
    const RowDef& r = p.rowDef ? *p.rowDef : noRow;
    const auto pick = [](const Border& own, const Border& row) -> const Border& {
        return own.style != 0 ? own : row;
    };
    if (!continues && !p.mergedAbove)
        look.top = pick(d.top, p.row == 0 ? r.top : r.horizontal);
    if (!p.mergedBelow)
        look.bottom = pick(d.bottom, p.row + p.rowSpan >= rows ? r.bottom : r.horizontal);
    look.left = pick(d.left, p.column == 0 ? r.left_ : r.vertical);
    look.right = pick(d.right_, p.column + p.columnSpan >= columns ? r.right : r.vertical);
    return look;
}

} // namespace

// Qt has no row heights: a row that must be at least \trrh high gets the missing height as
// padding of its cells, above or below the text as the cell aligns it. The text's height is
// measured with its fonts, a line per paragraph and per width of the cell it fills.
void DocumentBuilder::fillRowHeight(CellLook& look, const Placement& p, double width) {
    auto& padding = look.padding;
    double height = padding[Padding::Top] + padding[Padding::Bottom];
    for (const Block& block : p.cell->blocks) {
        if (block.table || block.paragraph.text.size() > kMaxMeasuredCell)
            return; // far taller than any row height would make it
        const Paragraph& paragraph = block.paragraph;
        const CharProps& props =
            paragraph.spans.empty() ? CharProps{} : paragraph.spans.front().props;
        const QFontMetricsF metrics(charFormat(props).font());
        const double advance = metrics.horizontalAdvance(paragraph.text);
        const double lines = width > 1 ? std::max(1.0, std::ceil(advance / width)) : 1;
        const bool turned = p.def && p.def->textFlow != TextFlow::Across &&
                            paragraph.text.size() <= kMaxDrawnLetters;
        height += (turned ? advance : lines * metrics.height()) + pxClamped(std::max(0, paragraph.props.spaceBefore)) +
                  pxClamped(std::max(0, paragraph.props.spaceAfter));
    }
    const double missing = height_.space(pxClamped(std::abs(p.rowDef->height)) - height);
    if (missing <= 0)
        return;
    switch (look.verticalAlignment) {
    case VerticalAlignment::Top:
        padding[Padding::Bottom] += missing;
        break;
    case VerticalAlignment::Centre:
        padding[Padding::Top] += missing / 2;
        padding[Padding::Bottom] += missing / 2;
        break;
    case VerticalAlignment::Bottom:
        padding[Padding::Top] += missing;
        break;
    }
}

size_t CellLookHash::operator()(const CellLook& l) const noexcept {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    const auto mix = [&](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
    for (const double v : l.padding)
        mix(static_cast<uint64_t>(v * 64));
    for (const Border* b : {&l.top, &l.left, &l.bottom, &l.right})
        mix(static_cast<uint64_t>(b->width) | static_cast<uint64_t>(b->style) << 32 |
            static_cast<uint64_t>(static_cast<uint32_t>(b->colour)) << 40);
    mix(static_cast<uint64_t>(static_cast<uint32_t>(l.background)) |
        static_cast<uint64_t>(static_cast<uint32_t>(l.shading)) << 32);
    mix(static_cast<uint64_t>(static_cast<uint32_t>(l.foreground)) |
        static_cast<uint64_t>(l.verticalAlignment) << 32);
    return static_cast<size_t>(h ^ (h >> 29));
}

// Tables repeat a few cell formats thousands of times: each is made once.
QTextTableCellFormat DocumentBuilder::cellFormat(const CellLook& look) {
    if (const auto found = cellFormats_.find(look); found != cellFormats_.end())
        return found->second;
    QTextTableCellFormat cf;
    cf.setLeftPadding(look.padding[Padding::Left]);
    cf.setRightPadding(look.padding[Padding::Right]);
    cf.setTopPadding(look.padding[Padding::Top]);
    cf.setBottomPadding(look.padding[Padding::Bottom]);
    const auto& colours = resources_->colours;
    if (const QColor back = shade(look.background, look.foreground, look.shading, colours);
        back.isValid())
        cf.setBackground(back);
    setBorders(cf, &look.top, look.left, look.bottom, look.right, colours);
    if (look.verticalAlignment == VerticalAlignment::Centre)
        cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (look.verticalAlignment == VerticalAlignment::Bottom)
        cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
    if (cellFormats_.size() >= 4'096)
        cellFormats_.clear();
    cellFormats_.emplace(look, cf);
    return cf;
}

void DocumentBuilder::insertTable(QTextCursor& cursor, Flow& flow, const Table& table, int depth,
                                  double room) {
    if (table.rows.empty())
        return;
    Layout layout = fittedLayout(table, room, leastColumn_);
    const int columns = static_cast<int>(layout.widths.size());
    const int rows = static_cast<int>(table.rows.size());
    ++depth;
    QList<QTextLength> widths;
    for (const double w : layout.widths)
        widths.append(QTextLength(QTextLength::FixedLength, w));

    // Rows a vertical merge reaches down to, so that a piece never cuts a merged cell in two.
    std::vector<int> reach(static_cast<size_t>(rows), 0);
    for (const Placement& p : layout.cells)
        reach[static_cast<size_t>(p.row)] =
            std::max(reach[static_cast<size_t>(p.row)], p.row + p.rowSpan);

    if (!flow.fresh) {
        cursor.insertBlock(QTextBlockFormat());
    }
    size_t next = 0; // the first placement not yet inserted
    for (int start = 0; start < rows;) {
        int stop = std::min(start + kRowsPerPiece, rows);
        for (int r = start, furthest = stop; r < stop && r < rows; ++r) {
            furthest = std::max(furthest, reach[static_cast<size_t>(r)]);
            if (furthest > stop && stop - start < 10 * kRowsPerPiece)
                stop = std::min(furthest, rows);
        }
        QTextTableFormat tf = collapsedTableFormat();
        tf.setColumnWidthConstraints(widths);
        tf.setAlignment(qtAlignment(table.rows[static_cast<size_t>(start)].def.alignment));
        // A table may stand out into the page's margin (Word's \trleft-108 puts the text of the
        // first cell where the paragraphs' text begins), here as far as the document's margin.
        if (layout.left > 0)
            tf.setLeftMargin(layout.left);
        else if (layout.left < 0 && depth == 1)
            tf.setLeftMargin(std::max(layout.left, -document_.documentMargin()));
        QTextTable* t = cursor.insertTable(stop - start, columns, tf);
        size_t last = next;
        while (last < layout.cells.size() && layout.cells[last].row < stop)
            ++last;
        // Formats first: setting a cell's format replaces the spans that merging stores in it.
        // The width inside each cell, for the tables nested in it.
        std::vector<double> inside(last - next);
        for (size_t i = next; i < last; ++i) {
            const Placement& p = layout.cells[i];
            // A band of a longer table leaves its first row's top border to the band above and
            // gives its last row the table's inner lines.
            CellLook look = cellLook(p, table.continuesAfter ? rows + 1 : rows, columns,
                                     (start > 0 || table.continuesBefore) && p.row == start);
            double width = 0;
            for (int c = p.column; c < p.column + p.columnSpan; ++c)
                width += layout.widths[static_cast<size_t>(c)];
            width -= look.padding[Padding::Left] + look.padding[Padding::Right];
            if (p.rowDef && p.rowDef->height != 0 && p.rowSpan == 1 && p.cell && p.joined.empty())
                fillRowHeight(look, p, width);
            inside[i - next] = width - shownWidth(look.left) - shownWidth(look.right);
            t->cellAt(p.row - start, p.column).setFormat(cellFormat(look));
        }
        for (size_t i = next; i < last; ++i) {
            const Placement& p = layout.cells[i];
            const int rowSpan = std::min(p.rowSpan, stop - p.row);
            if (rowSpan > 1 || p.columnSpan > 1)
                t->mergeCells(p.row - start, p.column, rowSpan, p.columnSpan);
        }
        for (size_t i = next; i < last; ++i) {
            const Placement& p = layout.cells[i];
            if (p.cell || !p.joined.empty()) {
                QTextCursor c = t->cellAt(p.row - start, p.column).firstCursorPosition();
                insertCell(c, p, depth, std::max(inside[i - next], 1.0));
            }
        }
        next = last;
        flow.table = t;
        cursor = t->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        start = stop;
    }
    flow.fresh = true;
    flow.previous = false;
}

void DocumentBuilder::table(const Table& table) {
    box_.reset();
    // A table whose text would be too tall for what the document's height may hold (a column a
    // few pixels wide with a long text makes a line of each letter) gets its narrow columns
    // widened until it fits.
    leastColumn_ = 0;
    while (!height_.tableText(textHeight(table, 0, leastColumn_)) &&
           leastColumn_ < kWidestLeastColumn)
        leastColumn_ = std::max(8.0, 2 * leastColumn_);
    insertTable(cursor_, flow_, table);
    leastColumn_ = 0;
}

} // namespace karnowex::rtf
