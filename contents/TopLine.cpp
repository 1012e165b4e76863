#include "contents/TopLine.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace karnowex::contents {

QTextCursor textAt(const QTextEdit& view, const QPoint& point) {
    // Asking for a block's place lays the document out up to that block; a second look then
    // finds the text in an up-to-date layout. Twice more at most, for a layout that moved the
    // text at the point once more.
    QAbstractTextDocumentLayout* layout = view.document()->documentLayout();
    QTextCursor cursor = view.cursorForPosition(point);
    for (int i = 0; i < 3; ++i) {
        layout->blockBoundingRect(cursor.block());
        const QTextCursor again = view.cursorForPosition(point);
        if (again.position() == cursor.position())
            break;
        cursor = again;
    }
    // While Qt is still laying the document out from the event loop, its hit test can answer
    // with a paragraph screens below the point. Then the paragraphs are walked down to the point,
    // which lays out no more than the view needs.
    const int height = view.viewport()->height();
    if (point.y() >= 0 && point.y() < height && view.cursorRect(cursor).top() > height) {
        const qreal y = view.verticalScrollBar()->value() + point.y();
        QTextBlock block = view.document()->begin();
        QRectF rect = layout->blockBoundingRect(block);
        while (block.next().isValid() && rect.bottom() < y) {
            block = block.next();
            rect = layout->blockBoundingRect(block);
        }
        // The line of that paragraph at the point, and the letter at its left edge.
        const QTextLayout* lines = block.layout();
        int at = 0;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            at = line.textStart();
            if (rect.top() + line.y() + line.height() > y) {
                at = line.xToCursor(view.horizontalScrollBar()->value() + point.x() - rect.left());
                break;
            }
        }
        cursor = QTextCursor(block);
        cursor.setPosition(block.position() + std::clamp(at, 0, block.length() - 1));
    }
    return cursor;
}

TopLine topLineOf(const QTextEdit& view) {
    // The view's top-left corner: the nearest text when it falls between paragraphs or beside
    // a table.
    const QTextCursor cursor = textAt(view, QPoint(0, 0));
    const QRect line = view.cursorRect(cursor);
    TopLine top{cursor.position(), 0};
    // Unbounded: the nearest line to a gap between paragraphs can lie wholly above the view's
    // top, and the gap is kept too.
    if (line.height() > 0)
        top.into = -static_cast<double>(line.top()) / line.height();
    return top;
}

void scrollToTopLine(QTextEdit& view, const TopLine& line) {
    QTextCursor cursor(view.document());
    cursor.setPosition(std::clamp(line.position, 0, view.document()->characterCount() - 1));
    const QRect rect = view.cursorRect(cursor);
    QScrollBar* bar = view.verticalScrollBar();
    const int target =
        bar->value() + rect.top() + static_cast<int>(std::lround(line.into * rect.height()));
    // Qt tells the view of the document's new size a timer's turn after laying it out, so the
    // bar's range may still end where an earlier, shorter layout ended: it is widened to what
    // is laid out now, which would otherwise hold the view short of the line.
    if (target > bar->maximum()) {
        const auto laidOut =
            static_cast<int>(view.document()->documentLayout()->documentSize().height());
        const int room = laidOut - view.viewport()->height();
        if (room > bar->maximum())
            bar->setMaximum(room);
    }
    bar->setValue(target);
}

} // namespace karnowex::contents
