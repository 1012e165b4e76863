#pragma once

#include "rtf/Model.h"

#include <utility>
#include <vector>

namespace karnowex::rtf {

class Builder;

// Puts RTF's flat stream of table paragraphs back into tables. RTF marks a cell's end (\cell,
// \nestcell) and a row's end (\row, \nestrow) after their content, and a nested row's definition
// only at its end, so cells are collected per nesting level until their row ends; a finished
// nested row joins the enclosing cell, a finished top-level row the current table, which goes to
// the builder in bands of rows as they come, its last band once a paragraph outside it arrives.
class TableAssembler {
public:
    explicit TableAssembler(Builder& builder);

    // The definition (\trowd ... \cellx) of the rows at a nesting level, 1 for the top level.
    RowDef& rowDef(int depth);
    // Every level's row definition: a row after a paragraph may reuse the last one without a
    // \trowd of its own, so a reading begun between paragraphs starts from them.
    const std::vector<RowDef>& rowDefs() const { return rowDefs_; }
    void setRowDefs(std::vector<RowDef> defs) { rowDefs_ = std::move(defs); }
    // Nothing of a table is open or waiting to be handed on.
    bool idle() const;

    // A paragraph ended by \par inside a cell at the given level.
    void addParagraph(int depth, Paragraph&& paragraph);
    // The cell's last paragraph, ended by \cell or \nestcell.
    void endCell(int depth, Paragraph&& last);
    // \row or \nestrow; text after the last \cell, if any, becomes one more cell.
    void endRow(int depth, Paragraph&& trailing);
    // Ends whatever is open and hands the top-level table to the builder.
    void flush();

private:
    struct Level {
        Row row;
        Cell cell;
        bool empty() const { return row.cells.empty() && cell.blocks.empty(); }
    };

    Level& level(int depth);
    void closeCell(Level& level);
    void closeDeeper(int depth);
    void finishRow(int depth);
    static bool continuesMerge(const Row& row);
    void handOnBand();

    Builder& builder_;
    std::vector<Level> levels_; // the open cell and row of each nesting level
    std::vector<RowDef> rowDefs_;
    Table table_; // the top-level table being read
};

} // namespace karnowex::rtf
