#include "contents/Reveal.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>
#include <algorithm>

namespace karnowex::contents {

namespace {

// How many rows of a table stay above the one revealed: enough to read the column a value
// stands in, or the headings of a short table.
constexpr int kRowsAbove = 2;

// The top, in the viewport, of the row `rowsAbove` rows above the cell at `at`, or of the
// nearest row above that starts there; `lineTop` when the cell is in the table's first row.
int rowTopAbove(const QTextEdit& view, const QTextCursor& at, int lineTop) {
    const QTextTable* table = at.currentTable();
    if (!table)
        return lineTop;
    const QTextTableCell cell = table->cellAt(at);
    for (int row = std::max(0, cell.row() - kRowsAbove); row < cell.row(); ++row) {
        // A cell merged down from a row higher still would reach past the rows asked for.
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell above = table->cellAt(row, column);
            if (above.row() != row)
                continue;
            const QTextCursor first = above.firstCursorPosition();
            // The cell's padding and border are above its first line.
            const int padding =
                static_cast<int>(table->format().cellPadding() + table->format().border());
            return view.cursorRect(first).top() - padding;
        }
    }
    return lineTop;
}

} // namespace

void revealInContext(QTextEdit& view, const QTextCursor& cursor) {
    view.setTextCursor(cursor);
    // The line where the selection starts: a match is read from its start.
    QTextCursor start(cursor);
    start.setPosition(cursor.selectionStart());
    const QRect line = view.cursorRect(start);
    const int height = view.viewport()->height();
    // A line's height away from either edge, where the viewport has room for three lines.
    const int margin = std::min(line.height(), std::max(0, (height - line.height()) / 2));

    // How far the view moves down: the line to a third of the height.
    int shift = line.top() - height / 3;
    const int rowTop = rowTopAbove(view, start, line.top());
    // The rows above on screen too, as long as the line itself stays clear of the bottom.
    if (rowTop - shift < margin)
        shift = std::max(rowTop - margin, line.bottom() + margin - height);

    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(bar->value() + shift);
}

} // namespace karnowex::contents
