#include "rtf/read/TableAssembler.h"

#include "rtf/Builder.h"

#include <algorithm>
#include <iterator>

namespace karnowex::rtf {

namespace {

size_t at(int depth) {
    return static_cast<size_t>(std::clamp(depth, 1, kMaxTableDepth) - 1);
}

} // namespace

TableAssembler::TableAssembler(Builder& builder) : builder_(builder), rowDefs_(kMaxTableDepth) {}

bool TableAssembler::idle() const {
    return table_.rows.empty() && std::all_of(levels_.begin(), levels_.end(),
                                              [](const Level& level) { return level.empty(); });
}

RowDef& TableAssembler::rowDef(int depth) {
    return rowDefs_[at(depth)];
}

TableAssembler::Level& TableAssembler::level(int depth) {
    if (levels_.size() <= at(depth))
        levels_.resize(at(depth) + 1);
    return levels_[at(depth)];
}

void TableAssembler::addParagraph(int depth, Paragraph&& paragraph) {
    closeDeeper(depth);
    level(depth).cell.blocks.push_back(Block{std::move(paragraph), nullptr});
}

void TableAssembler::endCell(int depth, Paragraph&& last) {
    closeDeeper(depth);
    Level& l = level(depth);
    l.cell.blocks.push_back(Block{std::move(last), nullptr});
    closeCell(l);
}

// A row holds at most kMaxColumns cells; the text of any further ones joins its last cell,
// and their empty paragraphs, which would only add lines, are left out.
void TableAssembler::closeCell(Level& l) {
    if (l.row.cells.size() < static_cast<size_t>(kMaxColumns)) {
        l.row.cells.push_back(std::move(l.cell));
    } else {
        auto& blocks = l.row.cells.back().blocks;
        for (Block& block : l.cell.blocks)
            if (block.table || !block.paragraph.empty())
                blocks.push_back(std::move(block));
    }
    l.cell = Cell{};
}

void TableAssembler::endRow(int depth, Paragraph&& trailing) {
    closeDeeper(depth);
    Level& l = level(depth);
    if (!trailing.empty())
        l.cell.blocks.push_back(Block{std::move(trailing), nullptr});
    if (!l.cell.blocks.empty())
        closeCell(l);
    finishRow(depth);
}

// Cells and rows left open deeper than a new cell's own level (a nested row never ended) become
// part of the enclosing cell rather than being lost.
void TableAssembler::closeDeeper(int depth) {
    for (int d = static_cast<int>(levels_.size()); d > depth; --d) {
        Level& l = levels_[at(d)];
        if (l.empty())
            continue;
        if (!l.cell.blocks.empty())
            closeCell(l);
        finishRow(d);
    }
}

void TableAssembler::finishRow(int depth) {
    Level& l = level(depth);
    if (l.row.cells.empty())
        return;
    Row row = std::move(l.row);
    l.row = Row{};
    row.def = rowDefs_[at(depth)];
    if (depth == 1) {
        table_.rows.push_back(std::move(row));
        if (table_.rows.size() > static_cast<size_t>(kRowsPerBand) &&
            !continuesMerge(table_.rows.back()))
            handOnBand();
        return;
    }
    Cell& outer = level(depth - 1).cell;
    if (outer.blocks.empty() || !outer.blocks.back().table)
        outer.blocks.push_back(Block{Paragraph{}, std::make_unique<Table>()});
    outer.blocks.back().table->rows.push_back(std::move(row));
}

// A long table goes to the builder in bands as its rows are read, each band ending before a row
// that does not continue a vertical merge, so that no band cuts a merged cell in two.
bool TableAssembler::continuesMerge(const Row& row) {
    return std::any_of(row.def.cells.begin(), row.def.cells.end(),
                       [](const CellDef& cell) { return cell.verticalMerged; });
}

void TableAssembler::handOnBand() {
    Row next = std::move(table_.rows.back());
    table_.rows.pop_back();
    table_.continuesAfter = true;
    builder_.table(table_);
    table_.rows.clear();
    table_.rows.push_back(std::move(next));
    table_.continuesBefore = true;
    table_.continuesAfter = false;
}

void TableAssembler::flush() {
    if (!levels_.empty())
        endRow(1, Paragraph{});
    if (table_.rows.empty())
        return;
    builder_.table(table_);
    table_ = Table{};
}

} // namespace karnowex::rtf
