#include "contents/Viewer.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>

using namespace karnowex::contents;

namespace {

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer_.resize(600, 400);
        viewer_.show();
        viewer_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer_));
        viewer_.setFocus();
    }

    // A document of `paragraphs` numbered lines, then a table of `columns` columns each
    // `columnWidth` pixels wide, then as many lines again.
    std::unique_ptr<QTextDocument> lines(int paragraphs, int columns = 0, int columnWidth = 0) {
        auto document = viewer_.newDocument();
        QTextCursor cursor(document.get());
        const auto text = [&] {
            for (int i = 0; i < paragraphs; ++i)
                cursor.insertText(QStringLiteral("Line %1\n").arg(i));
        };
        text();
        if (columns > 0) {
            QTextTableFormat format;
            QList<QTextLength> widths;
            for (int i = 0; i < columns; ++i)
                widths << QTextLength(QTextLength::FixedLength, columnWidth);
            format.setColumnWidthConstraints(widths);
            QTextTable* table = cursor.insertTable(paragraphs, columns, format);
            for (int row = 0; row < paragraphs; ++row)
                for (int column = 0; column < columns; ++column)
                    table->cellAt(row, column).firstCursorPosition().insertText(
                        QStringLiteral("cell %1 %2").arg(row).arg(column));
            cursor.movePosition(QTextCursor::End);
            text();
        }
        return document;
    }
    void show(std::unique_ptr<QTextDocument> document) {
        viewer_.showDocument(std::move(document));
        QApplication::processEvents();
    }
    QTextTable* firstTable() {
        for (QTextBlock block = viewer_.document()->begin(); block.isValid(); block = block.next())
            if (auto* table = QTextCursor(block).currentTable())
                return table;
        return nullptr;
    }
    // The middle of the text at `position`, in the viewport.
    QPoint pointAt(int position) {
        QTextCursor cursor(viewer_.document());
        cursor.setPosition(position);
        QRect rect = viewer_.cursorRect(cursor);
        return rect.center() + QPoint(3, 0);
    }
    QScrollBar& across() { return *viewer_.horizontalScrollBar(); }
    QScrollBar& down() { return *viewer_.verticalScrollBar(); }

    Viewer viewer_;
};

// Inserts `text` as a link to `href`, marked by the anchor `name` when one is given.
void insertLink(QTextCursor& cursor, const QString& text, const QString& href,
                const QString& name = {}) {
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(href);
    if (!name.isEmpty())
        link.setAnchorNames({name});
    cursor.insertText(text, link);
    cursor.insertText(QStringLiteral(" "), QTextCharFormat());
}

} // namespace

TEST_F(ViewerTest, AHorizontalBarShowsOnlyWhileContentIsWider) {
    const struct {
        const char* name;
        int columnWidth;
        bool bar;
    } cases[] = {
        {"a table twice as wide as the pane", 400, true},
        {"a table that fits", 100, false},
        {"text alone", 0, false},
    };
    for (const auto& c : cases) {
        show(lines(5, c.columnWidth ? 3 : 0, c.columnWidth));
        EXPECT_EQ(across().isVisible(), c.bar) << c.name;
        EXPECT_EQ(across().value(), 0) << c.name;
        if (c.bar) {
            // Its right part can be reached, and text still wraps at the pane's edge.
            across().setValue(across().maximum());
            EXPECT_GT(across().value(), 0) << c.name;
            EXPECT_LE(viewer_.document()->textWidth(), viewer_.viewport()->width()) << c.name;
        }
    }
    // Shifted sideways, then a chapter that fits: nothing is left shifted.
    show(lines(5, 3, 400));
    across().setValue(across().maximum());
    show(lines(5));
    EXPECT_FALSE(across().isVisible());
    EXPECT_EQ(across().value(), 0);
}

TEST_F(ViewerTest, PagingNeverShiftsTheViewSidewaysAndCtrlHomeBringsItBack) {
    show(lines(10, 3, 400));
    // The caret in the table's far column, with the view at the left edge.
    QTextTable* table = firstTable();
    ASSERT_TRUE(table);
    viewer_.setTextCursor(table->cellAt(0, 2).firstCursorPosition());
    ASSERT_GT(across().value(), 0); // the caret was brought into view
    across().setValue(0);
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(&viewer_, Qt::Key_PageDown);
        EXPECT_EQ(across().value(), 0) << "page " << i;
    }
    EXPECT_GT(down().value(), down().maximum() / 2);
    QTest::keyClick(&viewer_, Qt::Key_PageUp);
    EXPECT_EQ(across().value(), 0);

    viewer_.setTextCursor(table->cellAt(3, 2).firstCursorPosition());
    ASSERT_GT(across().value(), 0);
    QTest::keyClick(&viewer_, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(across().value(), 0);
    EXPECT_EQ(down().value(), 0);
}

TEST_F(ViewerTest, TheCaretMovesWithTheKeysAndShiftSelects) {
    show(lines(100));
    const auto at = [&] { return viewer_.textCursor().position(); };
    QTest::keyClick(&viewer_, Qt::Key_Down);
    EXPECT_EQ(at(), viewer_.document()->findBlockByNumber(1).position());
    QTest::keyClick(&viewer_, Qt::Key_Right);
    EXPECT_EQ(at(), viewer_.document()->findBlockByNumber(1).position() + 1);
    QTest::keyClick(&viewer_, Qt::Key_PageDown);
    EXPECT_GT(viewer_.textCursor().blockNumber(), 10);
    EXPECT_GT(down().value(), 0);
    QTest::keyClick(&viewer_, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(at(), viewer_.document()->characterCount() - 1);
    QTest::keyClick(&viewer_, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(at(), 0);

    QTest::keyClick(&viewer_, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&viewer_, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(viewer_.textCursor().selectedText(), QStringLiteral("Line 0\u2029Line 1"));
}

TEST_F(ViewerTest, AFootnoteMarkGoesToItsNoteAndTheNoteBack) {
    auto document = lines(0);
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("The text "));
    insertLink(cursor, QStringLiteral("1"), QStringLiteral("#note1"), QStringLiteral("mark1"));
    cursor.insertText(QStringLiteral("goes on.\n"));
    for (int i = 0; i < 200; ++i)
        cursor.insertText(QStringLiteral("Line %1\n").arg(i));
    const int notePosition = cursor.position();
    insertLink(cursor, QStringLiteral("1"), QStringLiteral("#mark1"), QStringLiteral("note1"));
    cursor.insertText(QStringLiteral("The note.\n"));
    for (int i = 0; i < 50; ++i)
        cursor.insertText(QStringLiteral("After %1\n").arg(i));
    show(std::move(document));

    const int markPosition = QStringLiteral("The text ").size();
    QTest::mouseClick(viewer_.viewport(), Qt::LeftButton, {}, pointAt(markPosition));
    EXPECT_GT(down().value(), 0);
    EXPECT_EQ(viewer_.textCursor().position(), notePosition);
    const QRect note = viewer_.cursorRect();
    EXPECT_GE(note.top(), 0);
    EXPECT_LT(note.top(), viewer_.viewport()->height() / 4); // at the top of the view

    QTest::mouseClick(viewer_.viewport(), Qt::LeftButton, {}, pointAt(notePosition));
    EXPECT_EQ(viewer_.textCursor().position(), markPosition);
    EXPECT_EQ(down().value(), 0);

    // A link to a mark the chapter lacks goes nowhere.
    EXPECT_FALSE(viewer_.goToAnchor(QStringLiteral("no such mark")));
    EXPECT_EQ(viewer_.textCursor().position(), markPosition);
}

TEST_F(ViewerTest, OnlyWebAndMailLinksAreOfferedAndFollowed) {
    const struct {
        const char* href;
        bool followed;
    } cases[] = {
        {"https://example.org/a?b=c&d=%D1%84", true},
        {"http://example.org", true},
        {"mailto:someone@example.org", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org/f", false},
        {"c:\\Karnowex\\r.rtf", false},
        {"http://", false},
        {"", false},
    };
    QSignalSpy clicked(&viewer_, &Viewer::addressClicked);
    for (const auto& c : cases) {
        auto document = lines(0);
        QTextCursor cursor(document.get());
        cursor.insertText(QStringLiteral("Plain words "));
        insertLink(cursor, QStringLiteral("the link"), QString::fromUtf8(c.href));
        show(std::move(document));
        const QPoint link = pointAt(QStringLiteral("Plain words ").size() + 3);
        const QPoint plain = pointAt(2);

        QTest::mouseMove(viewer_.viewport(), link);
        EXPECT_EQ(viewer_.viewport()->cursor().shape(),
                  c.followed ? Qt::PointingHandCursor : Qt::IBeamCursor)
            << c.href;
        QHelpEvent help(QEvent::ToolTip, link, viewer_.viewport()->mapToGlobal(link));
        QApplication::sendEvent(viewer_.viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(),
                  c.followed ? QString::fromUtf8(c.href) : QString())
            << c.href;
        QToolTip::hideText();
        QTest::mouseMove(viewer_.viewport(), plain);
        EXPECT_EQ(viewer_.viewport()->cursor().shape(), Qt::IBeamCursor) << c.href;

        clicked.clear();
        QTest::mouseClick(viewer_.viewport(), Qt::LeftButton, {}, link);
        ASSERT_EQ(clicked.size(), c.followed ? 1 : 0) << c.href;
        if (c.followed) {
            EXPECT_EQ(clicked[0][0].toString(), QString::fromUtf8(c.href));
        }
    }
}

TEST_F(ViewerTest, SelectingFromALinkFollowsNothing) {
    auto document = lines(0);
    QTextCursor cursor(document.get());
    insertLink(cursor, QStringLiteral("a long link text"), QStringLiteral("https://example.org"));
    cursor.insertText(QStringLiteral("and more words after it"));
    show(std::move(document));
    QSignalSpy clicked(&viewer_, &Viewer::addressClicked);
    QTest::mousePress(viewer_.viewport(), Qt::LeftButton, {}, pointAt(2));
    QMouseEvent move(QEvent::MouseMove, pointAt(8), viewer_.viewport()->mapToGlobal(pointAt(8)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewer_.viewport(), &move);
    QTest::mouseRelease(viewer_.viewport(), Qt::LeftButton, {}, pointAt(8));
    EXPECT_TRUE(viewer_.textCursor().hasSelection());
    EXPECT_EQ(clicked.size(), 0);
}
