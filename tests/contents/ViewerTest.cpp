/*
 * Drives a shown Viewer with synthetic keys, clicks, wheel turns and help events, and checks what
 * a reader would then see: scroll bars, caret, selection, pointer shape, tooltip and clipboard.
 * Documents come from the viewer's own newDocument, are filled through a cursor or from RTF, and
 * are handed back either whole or with a load that goes on from the event loop. Positions noted
 * while a document is filled serve later to aim the mouse and to check the caret. Geometry is read
 * from the document the viewer holds at that moment, so it means something only after the handover
 * and after pending events have run. Tests of a chapter still being built act first and then wait
 * for the loaded signal.
 */
#include "contents/Viewer.h"

#include "rtf/Loader.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QToolTip>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace karnowex::contents;

namespace {

// Each test gets a fresh fixture and so its own Viewer: no scroll position, selection or pending
// jump passes from one test to the next. The helpers fall into two groups, those that fill and
// hand over documents and those that turn positions into places on the screen.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewer_.resize(600, 400);
        viewer_.show();
        viewer_.activateWindow();
        // Sizes and caret rectangles are settled only once the window is on the screen. A fatal
        // failure here makes GoogleTest skip the test's body, so no test runs against a window
        // that was not shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer_));
        viewer_.setFocus();
    }

    // A document of `paragraphs` numbered lines, then a table of `columns` columns each
    // `columnWidth` pixels wide, then as many lines again.
    std::unique_ptr<QTextDocument> lines(int paragraphs, int columns = 0, int columnWidth = 0) {
        // The caller owns the result until it passes it to show. With no paragraphs and no columns
        // the document stays empty, which is how many tests start before they insert text of their
        // own.
        auto document = viewer_.newDocument();
        QTextCursor cursor(document.get());
        const auto text = [&] {
            for (int i = 0; i < paragraphs; ++i)
                cursor.insertText(QStringLiteral("Line %1\n").arg(i));
        };
        text();
        if (columns > 0) {
            // Fixed lengths keep the table from shrinking to the pane: three columns of 400 make
            // it 1200 wide whatever the window's width, while three of 100 make 300 and fit in a
            // pane about 600 wide.
            QTextTableFormat format;
            QList<QTextLength> widths;
            for (int i = 0; i < columns; ++i)
                widths << QTextLength(QTextLength::FixedLength, columnWidth);
            format.setColumnWidthConstraints(widths);
            // The table has as many rows as there are lines before it, so lines(5, 3, 400) gives
            // five lines, five rows of three cells and five lines again.
            QTextTable* table = cursor.insertTable(paragraphs, columns, format);
            for (int row = 0; row < paragraphs; ++row)
                for (int column = 0; column < columns; ++column)
                    table->cellAt(row, column).firstCursorPosition().insertText(
                        QStringLiteral("cell %1 %2").arg(row).arg(column));
            // insertTable leaves the cursor in the first cell. Without this move the second run of
            // lines would be written inside the table instead of below it.
            cursor.movePosition(QTextCursor::End);
            text();
        }
        return document;
    }
    void show(std::unique_ptr<QTextDocument> document) {
        viewer_.showDocument(std::move(document));
        // Scroll bars and layout may be brought up to date by posted events, so these run before a
        // test reads any geometry.
        QApplication::processEvents();
    }
    QTextTable* firstTable() {
        // Walks the blocks in document order and asks of each whether it lies in a table, so the
        // first hit belongs to the topmost table. Without a table the result is null, which
        // callers have to check.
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
        // The caret's rectangle is a thin strip at the left edge of the character, so three pixels
        // to the right falls on the character itself. The point follows the current scroll
        // position: work it out again after each scroll, and only for text that is on screen.
        return rect.center() + QPoint(3, 0);
    }
    // A chapter of `paragraphs` lines of RTF, shown while the rest of it is built; the first
    // line carries `first`.
    void showLoading(int paragraphs, const QByteArray& first = {}) {
        QByteArray rtf = "{\\rtf1 " + first;
        for (int i = 0; i < paragraphs; ++i)
            rtf += "Line " + QByteArray::number(i) + "\\par ";
        // No \par follows these words, so the finished document ends in this very line and not in
        // an empty paragraph. The Ctrl+End test relies on that when it reads the caret's block.
        rtf += "The last line.}";
        auto document = viewer_.newDocument();
        // The load keeps working on this document after the pointer has moved into the viewer.
        // Moving a unique_ptr leaves the document at its address, so the two still belong
        // together.
        auto loading = std::make_unique<karnowex::rtf::SlicedLoad>(rtf, *document, 4096);
        loading->pause();
        viewer_.showLoading(std::move(document), std::move(loading));
    }
    // The block the view's first line belongs to.
    int topBlock() { return viewer_.cursorForPosition(QPoint(0, 1)).blockNumber(); }
    // How far the line of `position` is from the top of the view, in heights of that line.
    double linesFromTop(int position) {
        QTextCursor cursor(viewer_.document());
        cursor.setPosition(position);
        const QRect line = viewer_.cursorRect(cursor);
        return static_cast<double>(line.top()) / line.height();
    }
    void wheel(int notches) {
        const QPoint centre = viewer_.viewport()->rect().center();
        for (int i = 0; i < std::abs(notches); ++i) {
            // Qt reports one notch as 120, positive when the wheel turns away from the user, so a
            // positive count here sends -120 and scrolls down. The pixel delta is left empty,
            // which leaves the angle as the measure. Each notch is an event of its own, as from a
            // real wheel.
            QWheelEvent event(centre, viewer_.viewport()->mapToGlobal(centre), QPoint(),
                              QPoint(0, notches < 0 ? 120 : -120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewer_.viewport(), &event);
        }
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
    // The name makes this link the target of "#name" elsewhere. A footnote is a pair of such
    // links, the mark and the note, each with the other's name as its href.
    if (!name.isEmpty())
        link.setAnchorNames({name});
    cursor.insertText(text, link);
    // The space in a plain format ends the link: text inserted next takes the format of the
    // character before it and would otherwise become part of the link. Expected texts and
    // positions have to count this extra space.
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
        // A width of 0 also sets the columns to 0, so the last case has no table at all.
        show(lines(5, c.columnWidth ? 3 : 0, c.columnWidth));
        EXPECT_EQ(across().isVisible(), c.bar) << c.name;
        EXPECT_EQ(across().value(), 0) << c.name;
        if (c.bar) {
            // Its right part can be reached, and text still wraps at the pane's edge.
            across().setValue(across().maximum());
            EXPECT_GT(across().value(), 0) << c.name;
            // The wide table must not widen the page the text is laid out on, or every line of
            // text would run past the pane's edge and need the bar as well.
            EXPECT_LE(viewer_.document()->textWidth(), viewer_.viewport()->width()) << c.name;
        }
    }
    // Shifted sideways, then a chapter that fits: nothing is left shifted.
    show(lines(5, 3, 400));
    across().setValue(across().maximum());
    show(lines(5));
    EXPECT_FALSE(across().isVisible());
    // Hiding the bar is not enough. A value left over from the wide chapter would keep the text
    // cut off at the left, with no bar to bring it back.
    EXPECT_EQ(across().value(), 0);
}

TEST_F(ViewerTest, PagingNeverShiftsTheViewSidewaysAndCtrlHomeBringsItBack) {
    show(lines(10, 3, 400));
    // The caret in the table's far column, with the view at the left edge.
    QTextTable* table = firstTable();
    ASSERT_TRUE(table);
    // Two columns of 400 lie before this cell, so it starts about 800 pixels across, outside a
    // pane about 600 wide. Placing the caret there has to scroll sideways, which the next
    // assertion confirms.
    viewer_.setTextCursor(table->cellAt(0, 2).firstCursorPosition());
    ASSERT_GT(across().value(), 0); // the caret was brought into view
    // Moves the view alone and leaves the caret in the far column. Paging moves the caret too, and
    // keeping it in sight is what could pull the view to the right again.
    across().setValue(0);
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(&viewer_, Qt::Key_PageDown);
        EXPECT_EQ(across().value(), 0) << "page " << i;
    }
    // Shows that the ten pages did travel down. Otherwise the sideways checks would pass on a view
    // that never moved.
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
    // characterCount includes the paragraph separator that closes every document, so the last
    // place a caret can stand is one less.
    EXPECT_EQ(at(), viewer_.document()->characterCount() - 1);
    QTest::keyClick(&viewer_, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(at(), 0);

    QTest::keyClick(&viewer_, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&viewer_, Qt::Key_End, Qt::ShiftModifier);
    // Both keys extend the same selection from position 0: Shift+Down reaches the start of the
    // second line and Shift+End its end. selectedText gives a paragraph break as U+2029 and not as
    // a newline.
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
    // Taken before the link goes in, so it is the position of the note's first character, the
    // place the caret must land on.
    const int notePosition = cursor.position();
    insertLink(cursor, QStringLiteral("1"), QStringLiteral("#mark1"), QStringLiteral("note1"));
    cursor.insertText(QStringLiteral("The note.\n"));
    // Text below the note gives the view room to scroll until the note is at its top. Were the
    // note the last line, the bar would reach its end with the note still at the bottom of the
    // view.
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

    // The arguments are worked out after the jump, so the point is where the note stands now.
    QTest::mouseClick(viewer_.viewport(), Qt::LeftButton, {}, pointAt(notePosition));
    EXPECT_EQ(viewer_.textCursor().position(), markPosition);
    // The mark is in the chapter's first line, so going back to it ends with the view at the very
    // top.
    EXPECT_EQ(down().value(), 0);

    // A link to a mark the chapter lacks goes nowhere.
    EXPECT_FALSE(viewer_.goToAnchor(QStringLiteral("no such mark")));
    // On a chapter that is fully built an unknown name is refused at once, and the caret stays
    // put. While a chapter is still loading the same call answers true, as a later test shows.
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
        // The link starts at position 12, after "Plain words ", so position 15 is well inside it.
        // Position 2 is inside the plain words.
        const QPoint link = pointAt(QStringLiteral("Plain words ").size() + 3);
        const QPoint plain = pointAt(2);

        QTest::mouseMove(viewer_.viewport(), link);
        EXPECT_EQ(viewer_.viewport()->cursor().shape(),
                  c.followed ? Qt::PointingHandCursor : Qt::IBeamCursor)
            << c.href;
        // Sent directly, so the test need not wait for the delay after which a resting pointer
        // brings up a tooltip.
        QHelpEvent help(QEvent::ToolTip, link, viewer_.viewport()->mapToGlobal(link));
        QApplication::sendEvent(viewer_.viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(),
                  c.followed ? QString::fromUtf8(c.href) : QString())
            << c.href;
        QToolTip::hideText();
        // The pointer's shape is state the viewport keeps, so leaving the link must set it back.
        QTest::mouseMove(viewer_.viewport(), plain);
        EXPECT_EQ(viewer_.viewport()->cursor().shape(), Qt::IBeamCursor) << c.href;

        // The spy outlives the single case. Without clearing it, clicks from earlier cases would
        // be counted in this one.
        clicked.clear();
        QTest::mouseClick(viewer_.viewport(), Qt::LeftButton, {}, link);
        ASSERT_EQ(clicked.size(), c.followed ? 1 : 0) << c.href;
        if (c.followed) {
            // The address is reported exactly as the chapter writes it: capitals and percent
            // escapes are not normalised. The size is asserted above because this indexing needs
            // an entry.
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
    // Positions 2 and 8 both lie within the link's 16 characters, so press and release are on the
    // same link. Only the selection made in between tells this from a click.
    QTest::mousePress(viewer_.viewport(), Qt::LeftButton, {}, pointAt(2));
    // A move event names no button as its cause but lists the left one as held, and that is what
    // makes the text widget extend the selection.
    QMouseEvent move(QEvent::MouseMove, pointAt(8), viewer_.viewport()->mapToGlobal(pointAt(8)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewer_.viewport(), &move);
    QTest::mouseRelease(viewer_.viewport(), Qt::LeftButton, {}, pointAt(8));
    EXPECT_TRUE(viewer_.textCursor().hasSelection());
    EXPECT_EQ(clicked.size(), 0);
}

TEST_F(ViewerTest, TheFirstLineShownStaysThroughResizesAndTheHorizontalBar) {
    // Lines that wrap differently at each width, and a table of fixed widths wider than some.
    auto document = viewer_.newDocument();
    QTextCursor cursor(document.get());
    for (int i = 0; i < 200; ++i)
        cursor.insertText(QStringLiteral("Paragraph %1 with words enough to wrap at a narrow "
                                         "pane and again at a narrower one.\n")
                              .arg(i));
    QTextTableFormat format;
    // Three columns of 200 make a table 600 wide: wider than the panes of 450 and 500 used below,
    // narrower than the one of 800.
    format.setColumnWidthConstraints(QList<QTextLength>(3, QTextLength(QTextLength::FixedLength,
                                                                       200)));
    cursor.insertTable(3, 3, format);
    show(std::move(document));
    viewer_.resize(800, 400);
    QApplication::processEvents();
    // In the middle there is text above and below to be pushed about by the rewrapping. At the
    // very top a view that lost its place could not be told from one that kept it.
    down().setValue(down().maximum() / 2);

    const QSize sizes[] = {{450, 400}, {800, 400}, {800, 250}, {500, 600}, {800, 400}};
    for (const QSize size : sizes) {
        // Taken anew before each resize, so every step is judged by itself. A position is used and
        // not a line number, since the same text falls into a different number of lines at each
        // width.
        const int top = viewer_.cursorForPosition(QPoint(0, 0)).position();
        ASSERT_GT(top, 0) << size.width() << "x" << size.height();
        viewer_.resize(size);
        QApplication::processEvents(); // the horizontal bar comes or goes after the layout
        // Wrapped text alone is on screen: the table, 600 wide, is further down.
        EXPECT_FALSE(across().isVisible()) << size.width() << "x" << size.height();
        // After rewrapping, the remembered character may stand within a line and no longer at its
        // start, so the check allows for one line's height.
        EXPECT_LE(std::abs(linesFromTop(top)), 1.0) << size.width() << "x" << size.height();
    }

    // The bar comes while the table is on screen and narrower than it, and goes with it.
    viewer_.resize(450, 400);
    down().setValue(down().maximum());
    QApplication::processEvents();
    EXPECT_TRUE(across().isVisible());
    across().setValue(across().maximum());
    // The view is shifted fully to the right when the pane becomes wide enough for the whole
    // table, the case in which the bar has to go while it is in use.
    viewer_.resize(800, 400);
    QApplication::processEvents();
    EXPECT_FALSE(across().isVisible());
    viewer_.resize(450, 400);
    down().setValue(down().maximum());
    QApplication::processEvents();
    EXPECT_TRUE(across().isVisible());
    across().setValue(across().maximum());
    // The width stays at 450 and the document still holds the table. Scrolling it off the screen
    // is enough to take the bar away.
    down().setValue(0);
    QApplication::processEvents();
    EXPECT_FALSE(across().isVisible());
    EXPECT_EQ(across().value(), 0); // nothing left shifted
}

TEST_F(ViewerTest, PagingGoesOnFromWhatIsShownAndTheCaretKeysFromTheCaret) {
    show(lines(400));
    const int height = viewer_.viewport()->height();
    const struct {
        const char* name;
        int notches;   // of the wheel, down
        Qt::Key key;
        bool shift;
    } cases[] = {
        {"Page Down after the wheel", 15, Qt::Key_PageDown, false},
        {"Page Up after the wheel", 30, Qt::Key_PageUp, false},
        {"Shift+Page Down after the wheel", 15, Qt::Key_PageDown, true},
    };
    for (const auto& c : cases) {
        // A new cursor stands at position 0 with nothing selected, and setting it brings the view
        // back to the top, so the cases do not affect one another.
        viewer_.setTextCursor(QTextCursor(viewer_.document()));
        wheel(c.notches);
        const int shown = topBlock();
        ASSERT_GT(shown, 20) << c.name;
        const int before = down().value();
        QTest::keyClick(&viewer_, c.key, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        // How far the view went, negative when upwards. In a viewport 400 high a page down must
        // give 300 to 500, which leaves room for the lines kept in sight between pages. A page
        // counted from the caret at position 0 would instead end near one height from the top.
        const int moved = down().value() - before;
        // A page on from the view, not back to the caret at the chapter's start.
        if (c.key == Qt::Key_PageDown)
            EXPECT_NEAR(moved, height, height / 4) << c.name;
        else
            EXPECT_NEAR(moved, -height, height / 4) << c.name;
        // The wheel had left the caret off screen. After paging it must be in the view, or the
        // next arrow key would pull the view away from the page just reached.
        const QRect caret = viewer_.cursorRect();
        EXPECT_GE(caret.top(), 0) << c.name;
        EXPECT_LT(caret.bottom(), height) << c.name;
        // Shift extends the selection from where the caret was.
        EXPECT_EQ(viewer_.textCursor().anchor(),
                  c.shift ? 0 : viewer_.textCursor().position())
            << c.name;
    }

    // The caret's own keys move it from where it is, and the view follows it there.
    viewer_.setTextCursor(QTextCursor(viewer_.document()));
    // The caret stays in block 0, now above the view. Down must go to block 1, the line below the
    // caret, and not to a line near the top of what is shown.
    wheel(15);
    QTest::keyClick(&viewer_, Qt::Key_Down);
    EXPECT_EQ(viewer_.textCursor().blockNumber(), 1);
    EXPECT_LT(viewer_.cursorRect().bottom(), height);
}

TEST_F(ViewerTest, CtrlEndWhileTheChapterIsBuiltEndsAtItsLastLine) {
    QSignalSpy jumps(&viewer_, &Viewer::jumping);
    showLoading(40000);
    // If so long a chapter were ready at once, the rest of the test would check an ordinary
    // Ctrl+End, so this has to hold before the key is pressed.
    ASSERT_TRUE(viewer_.isLoading());
    QTest::keyClick(&viewer_, Qt::Key_End, Qt::ControlModifier);
    // The jump is announced when the key is pressed, not when the end is reached, so a listener
    // can still note the place being left.
    EXPECT_EQ(jumps.size(), 1);
    ASSERT_TRUE(viewer_.isLoading()); // built from the event loop, not at once
    QSignalSpy loaded(&viewer_, &Viewer::loaded);
    // Runs the event loop, in which the rest of the chapter is built, for at most 20 seconds. The
    // same spy serves the later chapters, as each wait looks for a new signal and ignores those
    // already recorded.
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(viewer_.textCursor().position(), viewer_.document()->characterCount() - 1);
    EXPECT_EQ(viewer_.textCursor().block().text(), QStringLiteral("The last line."));
    const QRect caret = viewer_.cursorRect();
    EXPECT_GE(caret.top(), 0);
    EXPECT_LE(caret.bottom(), viewer_.viewport()->height());

    // Shift selects to the end; a key pressed before the end is built cancels the trip.
    showLoading(40000);
    QTest::keyClick(&viewer_, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(viewer_.textCursor().anchor(), 0);
    EXPECT_EQ(viewer_.textCursor().position(), viewer_.document()->characterCount() - 1);
    // Nothing moves until then: the end of what is built is no place anyone asked for.
    showLoading(40000);
    // Lets the view settle before its scroll value is noted, so that a change seen afterwards
    // would come from the key.
    QApplication::processEvents();
    const int shown = down().value();
    QTest::keyClick(&viewer_, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(down().value(), shown);
    EXPECT_EQ(viewer_.textCursor().position(), 0);
    // The arrow key acts at once and drops the pending trip. If the trip were still pending, the
    // caret would be at the chapter's end when loading finishes, and not where this key left it.
    QTest::keyClick(&viewer_, Qt::Key_Down);
    const int below = viewer_.textCursor().position();
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(viewer_.textCursor().position(), below);

    QTest::keyClick(&viewer_, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(viewer_.textCursor().position(), 0);
    EXPECT_EQ(down().value(), 0);
}

TEST_F(ViewerTest, ALineAskedForIsShownOnceTheChapterReachesIt) {
    show(lines(400));
    down().setValue(down().maximum() / 2);
    const TopLine middle = viewer_.topLine();
    ASSERT_GT(middle.position, 0);

    showLoading(40000);
    // Line 30000: a position that its first slice does not reach.
    const int deep = QStringLiteral("Line 0\n").size() * 10 + QStringLiteral("Line 10\n").size() * 90 +
                     QStringLiteral("Line 100\n").size() * 900 +
                     QStringLiteral("Line 1000\n").size() * 9000 +
                     QStringLiteral("Line 10000\n").size() * 20000;
    ASSERT_LT(viewer_.document()->characterCount(), deep);
    viewer_.showTopLine({deep, 0});
    QSignalSpy loaded(&viewer_, &Viewer::loaded);
    ASSERT_TRUE(loaded.wait(20000));
    // The block's number and the position are checked apart: the first confirms the sum above, the
    // second that the line stands at the top of the view.
    EXPECT_EQ(topBlock(), 30000);
    EXPECT_LE(std::abs(linesFromTop(deep)), 1.0);
}

TEST_F(ViewerTest, BackFromAFootnoteItsMarkIsShownInTheTextAroundIt) {
    auto document = lines(0);
    QTextCursor cursor(document.get());
    // With this much text above the mark, the view can show it part of the way down. Near the
    // chapter's start there would be nothing to scroll back over.
    for (int i = 0; i < 150; ++i)
        cursor.insertText(QStringLiteral("Before %1\n").arg(i));
    cursor.insertText(QStringLiteral("The text "));
    const int markPosition = cursor.position();
    insertLink(cursor, QStringLiteral("1"), QStringLiteral("#footnote-1"),
               QStringLiteral("footnote-ref-1"));
    cursor.insertText(QStringLiteral("goes on.\n"));
    for (int i = 0; i < 200; ++i)
        cursor.insertText(QStringLiteral("Line %1\n").arg(i));
    const int notePosition = cursor.position();
    insertLink(cursor, QStringLiteral("1"), QStringLiteral("#footnote-ref-1"),
               QStringLiteral("footnote-1"));
    cursor.insertText(QStringLiteral("The note.\n"));
    show(std::move(document));
    QSignalSpy jumps(&viewer_, &Viewer::jumping);

    ASSERT_TRUE(viewer_.goToAnchor(QStringLiteral("footnote-1")));
    EXPECT_EQ(viewer_.textCursor().position(), notePosition);
    QTest::mouseClick(viewer_.viewport(), Qt::LeftButton, {}, pointAt(notePosition));
    EXPECT_EQ(viewer_.textCursor().position(), markPosition);
    const QRect mark = viewer_.cursorRect();
    // The reader gets the text before the mark as well as what follows it: in a viewport 400 high
    // the mark comes at about 133, give or take one line.
    EXPECT_NEAR(mark.top(), viewer_.viewport()->height() / 3, mark.height());
    // One announcement for each trip, whether it was made by a call or by a click.
    EXPECT_EQ(jumps.size(), 2);
}

TEST_F(ViewerTest, TabGoesThroughTheLinksOnScreenAndEnterFollowsOne) {
    auto document = lines(0);
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("See "));
    insertLink(cursor, QStringLiteral("the site"), QStringLiteral("https://example.org/a"));
    cursor.insertText(QStringLiteral("and "));
    insertLink(cursor, QStringLiteral("1"), QStringLiteral("#footnote-1"),
               QStringLiteral("footnote-ref-1"));
    insertLink(cursor, QStringLiteral("ignored"), QStringLiteral("javascript:alert(1)"));
    insertLink(cursor, QStringLiteral("write"), QStringLiteral("mailto:someone@example.org"));
    cursor.insertText(QStringLiteral("\n"));
    for (int i = 0; i < 300; ++i)
        cursor.insertText(QStringLiteral("Line %1\n").arg(i));
    insertLink(cursor, QStringLiteral("1"), QStringLiteral("#footnote-ref-1"),
               QStringLiteral("footnote-1"));
    cursor.insertText(QStringLiteral("The note: a reserve is made at the year's end.\n"));
    insertLink(cursor, QStringLiteral("off screen"), QStringLiteral("https://example.org/far"));
    show(std::move(document));
    QSignalSpy clicked(&viewer_, &Viewer::addressClicked);
    // The viewer shows which link is chosen by selecting its text, so the selection is enough to
    // tell where Tab has got to.
    const auto selected = [&] { return viewer_.textCursor().selectedText(); };

    QTest::keyClick(&viewer_, Qt::Key_Tab);
    EXPECT_EQ(selected(), QStringLiteral("the site"));
    QTest::keyClick(&viewer_, Qt::Key_Tab);
    EXPECT_EQ(selected(), QStringLiteral("1"));
    QTest::keyClick(&viewer_, Qt::Key_Tab);
    EXPECT_EQ(selected(), QStringLiteral("write")); // past the link that is never followed
    // Qt delivers Shift+Tab as a key of its own, Key_Backtab.
    QTest::keyClick(&viewer_, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringLiteral("1"));
    QTest::keyClick(&viewer_, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(&viewer_, Qt::Key_Return);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toString(), QStringLiteral("https://example.org/a"));

    // Enter on a footnote's mark goes to its note.
    QTest::keyClick(&viewer_, Qt::Key_Tab);
    // Key_Enter is the one on the number pad and Key_Return the main one. Both have to follow the
    // chosen link.
    QTest::keyClick(&viewer_, Qt::Key_Enter);
    EXPECT_GT(down().value(), 0);
    // The first ten characters are the note's link "1", the space insertLink adds after it, and
    // "The note".
    EXPECT_EQ(viewer_.textCursor().block().text().left(10), QStringLiteral("1 The note"));
    // A link chosen and then scrolled away: Shift+Tab starts again from the screen's last link.
    QTest::keyClick(&viewer_, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&viewer_, Qt::Key_Tab);
    ASSERT_EQ(selected(), QStringLiteral("the site"));
    // The scroll bar moves the view but leaves the selection on "the site", which is now off
    // screen. Going back from there would find nothing before it in the text.
    down().setValue(down().maximum());
    QTest::keyClick(&viewer_, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringLiteral("off screen")); // on screen now, at the chapter's end
    // Enter with no link chosen follows nothing.
    viewer_.setTextCursor(QTextCursor(viewer_.document()));
    // The caret stands in "See ", outside any link, so the count of clicks stays at the one made
    // earlier.
    QTest::keyClick(&viewer_, Qt::Key_Return);
    EXPECT_EQ(clicked.size(), 1);
}

TEST_F(ViewerTest, AFootnotesMarkShowsItsNoteAndALinkCanBeCopied) {
    auto document = lines(0);
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("Text "));
    insertLink(cursor, QStringLiteral("1"), QStringLiteral("#footnote-1"),
               QStringLiteral("footnote-ref-1"));
    insertLink(cursor, QStringLiteral("the site"), QStringLiteral("https://example.org/a"));
    cursor.insertText(QStringLiteral("\n"));
    insertLink(cursor, QStringLiteral("1"), QStringLiteral("#footnote-ref-1"),
               QStringLiteral("footnote-1"));
    // The 2000 letters make the note far longer than the size allowed for its tooltip below.
    cursor.insertText(QStringLiteral("The note: %1\n").arg(QString(2000, QLatin1Char('x'))));
    show(std::move(document));

    const auto tip = [&](int position) {
        const QPoint at = pointAt(position);
        QHelpEvent help(QEvent::ToolTip, at, viewer_.viewport()->mapToGlobal(at));
        QApplication::sendEvent(viewer_.viewport(), &help);
        // The text counts only while the tip is visible, so an empty result means that no tip was
        // shown.
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return text;
    };
    EXPECT_EQ(tip(2), QString());
    const QString note = tip(QStringLiteral("Text ").size());
    // The tip is HTML and holds the note's whole paragraph, its own number included.
    EXPECT_TRUE(note.startsWith(QStringLiteral("<p>1 The note: xxx"))) << note.toStdString();
    EXPECT_LE(note.size(), 610); // a long note is cut short

    // The context menu: "Copy link address" over a web link only.
    const auto menuOver = [&](int position, bool trigger) {
        QStringList texts;
        // An open menu runs its own event loop, and sendEvent returns after it has closed. The
        // timer is therefore set beforehand and fires inside that loop, where it reads the entries
        // and closes the menu so that the test can go on.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // With no menu open the list stays empty, which the callers' checks then report.
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                texts << action->text();
                if (trigger && action->objectName() == QStringLiteral("CopyLinkAddress"))
                    action->trigger();
            }
            menu->close();
        });
        const QPoint at = pointAt(position);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewer_.viewport()->mapToGlobal(at));
        QApplication::sendEvent(viewer_.viewport(), &event);
        return texts;
    };
    // Emptied first, so that the address found afterwards can only have been put there by the
    // menu's action.
    QGuiApplication::clipboard()->clear();
    // "Text 1 " is 7 characters long, so position 9 is inside "the site".
    EXPECT_TRUE(menuOver(QStringLiteral("Text 1 ").size() + 2, true)
                    .contains(QStringLiteral("Copy link address")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.org/a"));
    const QStringList plain = menuOver(2, false);
    // Proves that a menu did open over plain text. Without this the next check would also pass
    // when there was none.
    EXPECT_FALSE(plain.isEmpty());
    EXPECT_FALSE(plain.contains(QStringLiteral("Copy link address")));
}

TEST_F(ViewerTest, AFootnoteNotBuiltYetIsGoneToOnceItIs) {
    // The note comes after the chapter's 40,000 lines, as a word processor writes it.
    showLoading(40000, "Text{\\super\\chftn}{\\footnote{\\super\\chftn} The note.}\\par ");
    ASSERT_TRUE(viewer_.isLoading());
    QSignalSpy jumps(&viewer_, &Viewer::jumping);
    // While the chapter is loading, true means that the request was taken, not that the mark was
    // found: the name is looked for again as more gets built.
    EXPECT_TRUE(viewer_.goToAnchor(QStringLiteral("footnote-1")));
    EXPECT_EQ(jumps.size(), 1);
    EXPECT_TRUE(viewer_.isLoading()); // not built at once: the window answers meanwhile
    QSignalSpy loaded(&viewer_, &Viewer::loaded);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_TRUE(viewer_.textCursor().block().text().contains(QStringLiteral("The note.")));
    const QRect caret = viewer_.cursorRect();
    EXPECT_GE(caret.top(), 0);
    EXPECT_LT(caret.bottom(), viewer_.viewport()->height());

    // A mark the chapter turns out not to have leaves the reader where he is.
    showLoading(40000);
    EXPECT_TRUE(viewer_.goToAnchor(QStringLiteral("footnote-9")));
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(viewer_.textCursor().position(), 0);
    // The same name now gets a definite no, since the chapter is complete.
    EXPECT_FALSE(viewer_.goToAnchor(QStringLiteral("footnote-9")));
}

TEST_F(ViewerTest, ACopyCarriesTheTextAsItReads) {
    // A signature line with its date at a right stop, a picture, and a word too long for any
    // line: the copy keeps the tab and drops what stands for the leader, the picture and the
    // word's places to break.
    const QByteArray word(300, 'x');
    const QByteArray rtf = "{\\rtf1 \\pard\\tqr\\tldot\\tx9000 Director\\tab Signature\\par "
                           "Chart {\\pict\\pngblip\\picw10\\pich10 00}\\par " +
                           word + "\\par}";
    auto document = viewer_.newDocument();
    // Builds the whole document in one go, so the copy needs no waiting.
    ASSERT_TRUE(karnowex::rtf::load(rtf, *document));
    show(std::move(document));
    viewer_.selectAll();
    viewer_.copy();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Director\tSignature\nChart ")))
        << copied.left(40).toStdString();
    // All 300 letters must come out in one unbroken run, so a single break character left among
    // them would fail this. It also shows that nothing follows the word, not even a newline.
    EXPECT_TRUE(copied.endsWith(QString::fromLatin1(word))) << copied.right(40).toStdString();
    // Qt holds the place of an inline object, such as a picture, with this character. The next
    // check is for the zero-width space, which allows a line to break inside a word.
    EXPECT_FALSE(copied.contains(QChar::ObjectReplacementCharacter));
    EXPECT_FALSE(copied.contains(QChar(0x200B)));
    // The formatted version goes along with the plain text, so a program that takes HTML can paste
    // it with its formatting.
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasHtml());
}
