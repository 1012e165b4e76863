#include "rtf/build/TextWithGrid.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <optional>
#include <vector>

namespace karnowex::rtf {

namespace {

// A frame inside another, where its marks are: the one that begins it, the one that ends it.
struct Child {
    const QTextFrame* frame;
    int begin;
    int end;
};

std::vector<Child> childrenOf(const QTextFrame& frame) {
    std::vector<Child> children;
    for (const QTextFrame* child : frame.childFrames()) // in the document's order
        children.push_back({child, child->firstPosition() - 1, child->lastPosition()});
    return children;
}

// What Qt copies of a rectangle of cells is a table of that many columns holding the cells
// whose top left corner is inside, their spans cut at the rectangle's edges, placed anew one
// after another in the first free places; a cell merged from outside is not copied, and those
// after it move up, leaving places free at the end.
struct CopiedCells {
    struct Placed {
        QTextTableCell cell;
        int rowSpan, columnSpan;
    };
    std::vector<Placed> cells;
    std::vector<int> grid; // a cell's index for each place, row by row; -1 where none
    int rows = 0;
    int columns = 0;
    // A cell placed where its span runs past the last column: Qt's own table of the copy then
    // writes past the end of its grid.
    bool pastLastColumn = false;
};

CopiedCells copiedCells(const QTextTable& table, int row, int rows, int column, int columns) {
    CopiedCells copy;
    copy.columns = columns;
    for (int r = row; r < row + rows; ++r) {
        for (int c = column; c < column + columns; ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            copy.cells.push_back({cell, std::min(cell.rowSpan(), row + rows - r),
                                  std::min(cell.columnSpan(), column + columns - c)});
        }
    }
    copy.rows = (static_cast<int>(copy.cells.size()) + columns - 1) / columns;
    copy.grid.assign(static_cast<size_t>(copy.rows) * columns, -1);
    size_t free = 0;
    for (size_t i = 0; i < copy.cells.size(); ++i) {
        while (free < copy.grid.size() && copy.grid[free] >= 0)
            ++free;
        const int r = static_cast<int>(free) / columns;
        const int c = static_cast<int>(free) % columns;
        const CopiedCells::Placed& placed = copy.cells[i];
        if (r + placed.rowSpan > copy.rows) {
            copy.rows = r + placed.rowSpan;
            copy.grid.resize(static_cast<size_t>(copy.rows) * columns, -1);
        }
        copy.pastLastColumn = copy.pastLastColumn || c + placed.columnSpan > columns;
        for (int dr = 0; dr < placed.rowSpan; ++dr)
            for (int dc = 0; dc < placed.columnSpan && c + dc < columns; ++dc)
                copy.grid[static_cast<size_t>(r + dr) * columns + c + dc] = static_cast<int>(i);
    }
    return copy;
}

// The rectangle of cells a selection holds, if it holds one.
std::optional<CopiedCells> selectedCells(const QTextCursor& selection) {
    if (!selection.hasComplexSelection())
        return std::nullopt;
    int row = 0, rows = 0, column = 0, columns = 0;
    selection.selectedTableCells(&row, &rows, &column, &columns);
    const QTextTable* table = selection.currentTable();
    if (!table || rows <= 0 || columns <= 0)
        return CopiedCells();
    return copiedCells(*table, row, rows, column, columns);
}

// The text is made from the document's raw text, where position p is raw[p]: each block is its
// text and the character that ends it (a paragraph separator, or, where a frame begins or ends,
// Qt's frame marks), each table cell begins with a frame mark. Between two frames the raw text
// is already the plain text, a paragraph a line, and is copied as it stands; only the tables
// are walked, a row at a time. Walking every block of a chapter instead costs as much as a
// tenth of building it.
class GridText {
public:
    explicit GridText(const QTextDocument& document) : raw_(document.toRawText()) {}

    // Room for the whole document's text, which is about as long as its raw text.
    void reserveAll() { out_.reserve(raw_.size() + 64); }

    QString take() { return std::move(out_); }

    // The blocks and frames from `from` to `to`, a line each (a table a line a row), with the
    // frames among `children` that lie wholly inside.
    void appendItems(int from, int to, const std::vector<Child>& children, bool& first) {
        auto child = std::lower_bound(children.begin(), children.end(), from,
                                      [](const Child& c, int at) { return c.begin < at; });
        int at = from;
        bool afterTable = false;
        for (; child != children.end() && child->end < to; ++child) {
            const auto* table = qobject_cast<const QTextTable*>(child->frame);
            appendBlocks(at, child->begin, afterTable, table != nullptr, first);
            if (!first)
                out_ += u'\n';
            first = false;
            if (table) {
                appendTable(*table, *child);
            } else {
                bool inner = true;
                appendItems(child->begin + 1, child->end, childrenOf(*child->frame), inner);
            }
            at = child->end + 1;
            afterTable = table != nullptr;
        }
        appendBlocks(at, to, afterTable, false, first);
    }

    // A table's rows. Its cells come in the document in the order their top left corners come
    // row by row, each after a mark of its own: the marks are found in the raw text, not asked
    // of each cell, which costs a search of the document's pieces for every question.
    void appendTable(const QTextTable& table, const Child& where) {
        const std::vector<Child> children = childrenOf(table);
        std::vector<int> marks; // where each cell begins, then where the table ends
        auto child = children.begin();
        for (int at = where.begin; at < where.end;) {
            const int next = child == children.end() ? where.end : child->begin;
            const qsizetype mark = QStringView(raw_).first(next).indexOf(QChar(0xfdd0), at);
            if (mark >= 0) {
                marks.push_back(static_cast<int>(mark));
                at = static_cast<int>(mark) + 1;
            } else if (child != children.end()) {
                at = child->end + 1;
                ++child;
            } else {
                break;
            }
        }
        marks.push_back(where.end);

        const int rows = table.rows();
        const int columns = table.columns();
        const auto place = [&](int r, int c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (!cell.isValid() || (c > 0 && cell == table.cellAt(r, c - 1)))
                return Place::None; // inside a cell merged across columns
            if (r > 0 && cell == table.cellAt(r - 1, c))
                return Place::Below; // a cell merged from the rows above keeps its place, empty
            return Place::Corner;
        };
        // The marks are the cells' only where each cell's corner is its own: spans that
        // overlap (Qt keeps the last of them) leave a cell ragged or lost.
        size_t corners = 0;
        bool marked = true;
        for (int r = 0; r < rows && marked; ++r) {
            for (int c = 0; c < columns && marked; ++c) {
                if (place(r, c) != Place::Corner)
                    continue;
                marked = corners + 1 < marks.size() &&
                         table.cellAt(r, c).firstPosition() == marks[corners] + 1;
                ++corners;
            }
        }
        if (!marked || corners + 1 != marks.size()) {
            appendTableCellByCell(table, children);
            return;
        }

        size_t corner = 0;
        for (int r = 0; r < rows; ++r) {
            if (r > 0)
                out_ += u'\n';
            bool firstCell = true;
            for (int c = 0; c < columns; ++c) {
                const Place at = place(r, c);
                if (at == Place::None)
                    continue;
                if (!firstCell)
                    out_ += u'\t';
                firstCell = false;
                if (at != Place::Corner)
                    continue;
                bool first = true;
                appendItems(marks[corner] + 1, marks[corner + 1], children, first);
                ++corner;
            }
        }
    }

    // The rows of the cells Qt copies of a rectangle (see CopiedCells).
    void appendCells(const QTextTable& table, const CopiedCells& copy) {
        const std::vector<Child> children = childrenOf(table);
        const auto& cells = copy.cells;
        const auto& grid = copy.grid;
        const int gridRows = copy.rows;
        const int columns = copy.columns;
        // Spans that overlap leave a cell's places ragged: its text goes in the first of them.
        std::vector<bool> written(cells.size(), false);
        for (int r = 0; r < gridRows; ++r) {
            if (r > 0)
                out_ += u'\n';
            bool firstCell = true;
            for (int c = 0; c < columns; ++c) {
                const int i = grid[static_cast<size_t>(r) * columns + c];
                if (i >= 0 && c > 0 && grid[static_cast<size_t>(r) * columns + c - 1] == i)
                    continue; // inside a cell merged across columns
                if (!firstCell)
                    out_ += u'\t';
                firstCell = false;
                // A place left free at the end is an empty cell on the clipboard.
                if (i >= 0 && !written[static_cast<size_t>(i)]) {
                    written[static_cast<size_t>(i)] = true;
                    const QTextTableCell& cell = cells[static_cast<size_t>(i)].cell;
                    bool first = true;
                    appendItems(cell.firstPosition(), cell.lastPosition(), children, first);
                }
            }
        }
    }

private:
    enum class Place { None, Below, Corner };

    // The same, each cell asked where it is.
    void appendTableCellByCell(const QTextTable& table, const std::vector<Child>& children) {
        for (int r = 0; r < table.rows(); ++r) {
            if (r > 0)
                out_ += u'\n';
            bool firstCell = true;
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.column() != c)
                    continue; // inside a cell merged across columns: one cell
                if (!firstCell)
                    out_ += u'\t';
                firstCell = false;
                // A cell merged from the rows above keeps its place in the row, empty.
                if (cell.row() == r) {
                    bool first = true;
                    appendItems(cell.firstPosition(), cell.lastPosition(), children, first);
                }
            }
        }
    }

    // raw[from, to), converted as QTextDocument::toPlainText() converts it.
    void appendRaw(int from, int to) {
        const qsizetype start = out_.size();
        out_ += QStringView(raw_).sliced(from, to - from);
        QChar* c = out_.data() + start;
        QChar* const end = out_.data() + out_.size();
        for (; c != end; ++c) {
            switch (c->unicode()) {
            case QChar::Nbsp:
                *c = u' ';
                break;
            case QChar::LineSeparator:
            case QChar::ParagraphSeparator:
            case 0xfdd0: // Qt's beginning of a frame, in a range cut across one
            case 0xfdd1: // its end
                *c = u'\n';
                break;
            default:
                break;
            }
        }
    }

    // The blocks of raw[from, to): one, or more with paragraph separators between them. Qt
    // keeps a table between two blocks, empty where no paragraph was there: an empty block
    // beside a table is that, not a line of the text.
    void appendBlocks(int from, int to, bool afterTable, bool beforeTable, bool& first) {
        int start = from;
        int end = to;
        if (afterTable || beforeTable) {
            const QStringView blocks = QStringView(raw_).sliced(from, to - from);
            if (!blocks.contains(QChar::ParagraphSeparator)) {
                if (from == to)
                    return; // one block, empty, beside a table
            } else {
                if (afterTable && raw_[from] == QChar::ParagraphSeparator)
                    ++start; // the first block, empty, and the separator after it
                if (beforeTable && raw_[to - 1] == QChar::ParagraphSeparator)
                    --end; // the separator before the last block, which is empty
                if (start > end)
                    return; // the only two blocks, both empty
            }
        }
        if (!first)
            out_ += u'\n';
        first = false;
        appendRaw(start, end);
    }

    const QString raw_;
    QString out_;
};

} // namespace

QString textWithGrid(const QTextDocument& document) {
    GridText text(document);
    text.reserveAll();
    bool first = true;
    const QTextFrame* root = document.rootFrame();
    text.appendItems(root->firstPosition(), root->lastPosition(), childrenOf(*root), first);
    return text.take();
}

QString textWithGrid(const QTextCursor& selection) {
    const QTextDocument* document = selection.document();
    if (!document || !selection.hasSelection())
        return QString();
    GridText text(*document);
    if (const std::optional<CopiedCells> cells = selectedCells(selection)) {
        if (!cells->cells.empty())
            text.appendCells(*selection.currentTable(), *cells);
        return text.take();
    }
    // A selection that takes in part of a frame takes in all of it (QTextCursor widens it so):
    // the range lies in one frame, and holds whole frames of that frame's.
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const QTextFrame* frame = document->rootFrame();
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (const QTextFrame* child : frame->childFrames()) {
            if (child->firstPosition() <= start && end <= child->lastPosition()) {
                frame = child;
                deeper = true;
                break;
            }
        }
    }
    bool first = true;
    text.appendItems(start, end, childrenOf(*frame), first);
    return text.take();
}

bool qtCopyKeepsToItsGrid(const QTextCursor& selection) {
    const std::optional<CopiedCells> cells = selectedCells(selection);
    return !cells || !cells->pastLastColumn;
}

} // namespace karnowex::rtf
