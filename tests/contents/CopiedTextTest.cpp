// The plain text of a copy reads as word processors put it on the clipboard: a table's row a
// line, its cells separated by tabs.
#include "contents/Viewer.h"
#include "rtf/Loader.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace karnowex;

namespace {

// The text on the clipboard after a copy of `rtf`: of all of it, or from the start of `from` to
// the end of `to`, as a mouse selects.
QString copiedText(const QByteArray& rtf, const QString& from = {}, const QString& to = {}) {
    contents::Viewer viewer;
    viewer.resize(600, 400);
    auto document = viewer.newDocument();
    EXPECT_TRUE(rtf::load(rtf, *document));
    viewer.showDocument(std::move(document));
    viewer.show();
    if (from.isEmpty()) {
        viewer.selectAll();
    } else {
        const QString text = viewer.document()->toRawText();
        QTextCursor cursor(viewer.document());
        cursor.setPosition(static_cast<int>(text.indexOf(from)));
        cursor.setPosition(static_cast<int>(text.indexOf(to) + to.size()), QTextCursor::KeepAnchor);
        viewer.setTextCursor(cursor);
    }
    viewer.copy();
    return QGuiApplication::clipboard()->text();
}

QByteArray row(const QByteArray& defs, const QList<QByteArray>& cells) {
    QByteArray out = "\\trowd" + defs;
    for (const QByteArray& cell : cells)
        out += "\\pard\\intbl " + cell + "\\cell";
    return out + "\\row";
}

TEST(CopiedText, ATableIsARowALineWithTabsBetweenItsCells) {
    const struct {
        const char* name;
        QByteArray body;
        QString text;
    } cases[] = {
        {"two rows",
         "before\\par " + row("\\cellx1000\\cellx2000", {"a", "b"}) +
             row("\\cellx1000\\cellx2000", {"c", "d"}) + "\\pard after\\par",
         "before\na\tb\nc\td\nafter"},
        {"merged across and down",
         row("\\clmgf\\cellx1000\\clmrg\\cellx2000\\clvmgf\\cellx3000", {"ab", "", "v"}) +
             row("\\cellx1000\\cellx2000\\clvmrg\\cellx3000", {"c", "d", ""}),
         "ab\tv\nc\td\t"},
        {"a cell of two paragraphs, a picture and a long word",
         row("\\cellx1000\\cellx2000",
             {"one\\par two", "x{\\pict\\pngblip\\picw10\\pich10 00}" + QByteArray(300, 'w')}),
         "one\ntwo\tx" + QString(300, u'w')},
        {"a long table in pieces",
         [] {
             QByteArray rows;
             for (int r = 0; r < 45; ++r)
                 rows += row("\\cellx1000\\cellx2000", {"r" + QByteArray::number(r), "x"});
             return rows;
         }(),
         [] {
             QStringList rows;
             for (int r = 0; r < 45; ++r)
                 rows << QStringLiteral("r%1\tx").arg(r);
             return rows.join(u'\n');
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copiedText("{\\rtf1 " + c.body + "}"), c.text) << c.name;
    }
}

TEST(CopiedText, APartOfATableAsQtCopiesIt) {
    QByteArray table = "{\\rtf1 Before\\par ";
    for (const char* r : {"1", "2", "3"})
        table += row("\\cellx1000\\cellx2000\\cellx3000",
                     {QByteArray("A") + r, QByteArray("B") + r, QByteArray("C") + r});
    table += "\\pard After\\par}";
    const struct {
        const char* name;
        QString from, to;
        QString text;
    } cases[] = {
        // From one cell to another: the rectangle of cells between them, whichever way.
        {"cells down to the right", "B1", "C2", "B1\tC1\nB2\tC2"},
        {"cells up to the left", "B3", "A2", "A2\tB2\nA3\tB3"},
        {"within one cell", "2", "2", "2"},
        // From outside into the table: all of it.
        {"into the table", "fore", "B2", "fore\nA1\tB1\tC1\nA2\tB2\tC2\nA3\tB3\tC3"},
        {"across the table", "ore", "Af", "ore\nA1\tB1\tC1\nA2\tB2\tC2\nA3\tB3\tC3\nAf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copiedText(table, c.from, c.to), c.text) << c.name;
    }
}

// Cut across a cell merged from the row above, Qt's copy of a rectangle moves the cells after it
// up, and a cell merged across columns comes to stand past the last one: Qt's table of the copy
// would write past its grid when its HTML is made. Such a copy is its plain text alone.
TEST(CopiedText, CellsQtWouldCopyPastItsGridAreCopiedAsTextAlone) {
    const QByteArray rtf = "{\\rtf1 " +
                           row("\\clvmgf\\cellx1000\\cellx2000\\cellx3000", {"V", "x", "y"}) +
                           row("\\clvmrg\\cellx1000\\cellx2000\\cellx3000", {"", "P", "Q"}) +
                           row("\\clmgf\\cellx1000\\clmrg\\cellx2000\\cellx3000", {"S", "", "T"}) +
                           "\\pard after\\par}";
    EXPECT_EQ(copiedText(rtf, "P", "S"), QStringLiteral("P\tS"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasText());
}

TEST(CopiedText, TextWithoutATableIsQtsOwn) {
    EXPECT_EQ(copiedText("{\\rtf1 one\\par two\\line three\\~four\\par}"),
              QStringLiteral("one\ntwo\nthree four"));
}

} // namespace
