/*
 * Checks where revealInContext leaves a line in a real, shown QTextEdit. Each test fills the view
 * with plain lines or a table, picks a few characters as a cursor, reveals them, and then measures
 * the line in viewport coordinates. The line should sit about a third of the way down where the
 * document allows it, and clear of both edges otherwise. In a table the two rows above should stay
 * visible too, unless they are too tall to fit.
 */
#include "contents/Reveal.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace karnowex::contents;

namespace {

class RevealTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(500, 400);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    // `before` lines, a table of `rows` rows of two cells (each of `cellLines` lines), then
    // `after` lines.
    void fill(int before, int rows, int after, int cellLines = 1) {
        // Filled before it is shown: laid out once, not at every cell.
        auto* document = new QTextDocument(&view_);
        QTextCursor cursor(document);
        for (int i = 0; i < before; ++i)
            cursor.insertText(QStringLiteral("Before %1\n").arg(i));
        // With no rows table_ keeps its earlier value, so wordInCell may be used only after a fill
        // that made a table.
        if (rows > 0) {
            table_ = cursor.insertTable(rows, 2);
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < 2; ++column) {
                    QTextCursor cell = table_->cellAt(row, column).firstCursorPosition();
                    for (int line = 0; line < cellLines; ++line)
                        cell.insertText(QStringLiteral("%1cell %2 %3")
                                            .arg(line ? QStringLiteral("\n") : QString())
                                            .arg(row)
                                            .arg(column));
                }
            }
            // insertTable leaves the cursor in the first cell; without this move the lines after
            // the table would be written into that cell.
            cursor.movePosition(QTextCursor::End);
        }
        for (int i = 0; i < after; ++i)
            cursor.insertText(QStringLiteral("After %1\n").arg(i));
        view_.setDocument(document); // the one before, a child too, is freed
    }

    // A selection of the first three characters of block `block`.
    QTextCursor wordIn(int block) {
        // Every filled line ends in a newline, so block n is line n, and 300 lines leave an empty
        // block 300 at the end.
        QTextCursor cursor(view_.document()->findBlockByNumber(block));
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
        return cursor;
    }
    QTextCursor wordInCell(int row) {
        QTextCursor cursor = table_->cellAt(row, 1).firstCursorPosition();
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
        return cursor;
    }
    // Measured at the start of the selection whichever way it was made, and relative to the
    // viewport, so 0 is its top edge at the current scroll value.
    QRect lineOf(const QTextCursor& cursor) {
        QTextCursor start(cursor);
        start.setPosition(cursor.selectionStart());
        return view_.cursorRect(start);
    }
    int height() const { return view_.viewport()->height(); }

    QTextEdit view_;
    QTextTable* table_ = nullptr;
};

} // namespace

TEST_F(RevealTest, TheLineSitsAThirdDownWithItsSelectionKept) {
    const struct {
        const char* name;
        int block;      // of 300 lines
        int startValue; // where the view was
    } cases[] = {
        {"far below the view", 200, 0},
        {"far above the view", 20, 4000},
        {"already on screen, at its bottom edge", 120, 0},
    };
    for (const auto& c : cases) {
        fill(300, 0, 0);
        QScrollBar& bar = *view_.verticalScrollBar();
        bar.setValue(c.startValue);
        if (c.block == 120) {
            // Bring block 120 to the bottom edge of the view.
            bar.setValue(bar.value() + lineOf(wordIn(120)).bottom() - height() + 1);
        }
        const QTextCursor word = wordIn(c.block);
        revealInContext(view_, word);
        EXPECT_EQ(view_.textCursor().anchor(), word.anchor()) << c.name;
        EXPECT_EQ(view_.textCursor().position(), word.position()) << c.name;
        const QRect line = lineOf(word);
        EXPECT_NEAR(line.top(), height() / 3, line.height()) << c.name;
    }
}

TEST_F(RevealTest, NearTheChaptersEndsTheLineStaysOffTheEdges) {
    fill(300, 0, 0);
    for (const int block : {0, 1, 298, 299}) {
        const QTextCursor word = wordIn(block);
        revealInContext(view_, word);
        const QRect line = lineOf(word);
        EXPECT_GT(line.top(), 0) << block;
        EXPECT_LT(line.bottom(), height() - 1) << block;
        // The first two lines cannot come down to a third of the view, as there is nothing above
        // to scroll to, so the bar must stay at its start.
        if (block < 2) {
            EXPECT_EQ(view_.verticalScrollBar()->value(), 0) << block;
        }
    }
}

TEST_F(RevealTest, InATableTheRowsAboveStayOnScreen) {
    const struct {
        const char* name;
        int cellLines; // how tall each row is
        int row;
    } cases[] = {
        {"short rows, deep in the table", 1, 60},
        {"short rows, the second row", 1, 1},
        {"the first row", 1, 0},
        {"rows of seven lines", 7, 30},
    };
    for (const auto& c : cases) {
        fill(100, 80, 100, c.cellLines);
        const QTextCursor word = wordInCell(c.row);
        revealInContext(view_, word);
        const QRect line = lineOf(word);
        EXPECT_GT(line.top(), 0) << c.name;
        EXPECT_LT(line.bottom(), height() - 1) << c.name;
        // Row 60 must keep row 58 in sight; rows 0 and 1 have fewer than two above them and are
        // clamped to row 0.
        const int above = std::max(0, c.row - 2);
        const QRect aboveLine = view_.cursorRect(table_->cellAt(above, 0).firstCursorPosition());
        EXPECT_GE(aboveLine.top(), 0) << c.name;
        // Two rows of seven lines are fourteen lines above the one revealed, which can push it
        // below a third of the view, so the exact place is checked for short rows alone.
        if (c.cellLines == 1) {
            EXPECT_NEAR(line.top(), height() / 3, line.height()) << c.name;
        }
    }
}

TEST_F(RevealTest, RowsTallerThanTheViewGiveWayToTheLineItself) {
    // Two rows above of forty lines each cannot share the screen with the row revealed.
    fill(10, 10, 10, 40);
    const QTextCursor word = wordInCell(5);
    revealInContext(view_, word);
    const QRect line = lineOf(word);
    EXPECT_GT(line.top(), 0);
    EXPECT_LT(line.bottom(), height() - 1);
}
