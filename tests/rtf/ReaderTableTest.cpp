// Tables: cells and widths from \cellx, merged cells, borders and shading, nesting, and long
// tables split into pieces that still look like one.
#include "RtfTestSupport.h"

#include "rtf/Model.h"
#include "rtf/build/DocumentBuilder.h"
#include "rtf/build/PlainText.h"
#include "rtf/build/DrawnText.h"
#include "rtf/build/WordBreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>
#include <gtest/gtest.h>

namespace karnowex::rtf::test {
namespace {

std::string row(const std::string& defs, const std::vector<std::string>& cells) {
    std::string out = R"(\trowd\trgaph108)" + defs;
    for (const auto& c : cells)
        out += R"(\pard\intbl )" + c + R"(\cell)";
    return out + R"(\row)";
}

QString cellText(QTextTable* table, int r, int c) {
    const QTextTableCell cell = table->cellAt(r, c);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

TEST(Tables, CellsAndWidthsFromCellx) {
    const auto document = build("{\\rtf1 " + row(R"(\cellx1500\cellx4500)", {"a", "b"}) +
                                row(R"(\cellx1500\cellx4500)", {"c", "d"}) + R"(\pard after\par})");
    const auto tables = tablesOf(*document);
    ASSERT_EQ(tables.size(), 1u);
    QTextTable* t = tables[0];
    EXPECT_EQ(t->rows(), 2);
    EXPECT_EQ(t->columns(), 2);
    EXPECT_EQ(cellText(t, 1, 1), "d");
    const auto widths = t->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_EQ(widths[0].rawValue(), 100);
    EXPECT_EQ(widths[1].rawValue(), 200);
    // The document keeps an empty block before a table that starts it; the plain text does not.
    EXPECT_EQ(document->toPlainText(), "\na\nb\nc\nd\nafter");
    const std::string rtf = "{\\rtf1 " + row(R"(\cellx1500)", {"a"}) + R"(\pard after\par})";
    EXPECT_EQ(toPlainText(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size()))),
              "a\nafter");
}

TEST(Tables, RowsWithDifferentEdgesShareOneGrid) {
    const auto document = build("{\\rtf1 " + row(R"(\cellx3000)", {"wide"}) +
                                row(R"(\cellx1500\cellx3000)", {"l", "r"}) + "}");
    QTextTable* t = tablesOf(*document).at(0);
    EXPECT_EQ(t->columns(), 2);
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(cellText(t, 1, 1), "r");
}

// Edges less than a pixel apart are one: a header whose edges stand a few twips off the data
// rows' gets no columns of its own, and its lines stand where most rows have theirs.
TEST(Tables, EdgesAFewTwipsApartLineUp) {
    struct Case {
        const char* name;
        std::string rows;
        int columns;
        std::vector<double> widths; // pixels
    };
    const Case cases[] = {
        {"header off by 6 and 11 twips",
         row(R"(\cellx1506\cellx4511)", {"h1", "h2"}) + row(R"(\cellx1500\cellx4500)", {"a", "b"}) +
             row(R"(\cellx1500\cellx4500)", {"c", "d"}),
         2,
         {100, 200}},
        {"a pixel apart stays two edges",
         row(R"(\cellx1515\cellx4500)", {"h1", "h2"}) + row(R"(\cellx1500\cellx4500)", {"a", "b"}),
         3,
         {100, 1, 199}},
    };
    for (const Case& c : cases) {
        const auto document = build("{\\rtf1 " + c.rows + "}");
        QTextTable* t = tablesOf(*document).at(0);
        EXPECT_EQ(t->columns(), c.columns) << c.name;
        std::vector<double> widths;
        for (const QTextLength& w : t->format().columnWidthConstraints())
            widths.push_back(w.rawValue());
        EXPECT_EQ(widths, c.widths) << c.name;
        EXPECT_EQ(cellText(t, 0, t->columns() - 1), "h2") << c.name;
    }
}

TEST(Tables, HorizontalAndVerticalMerges) {
    const auto document = build(
        "{\\rtf1 " + row(R"(\clmgf\cellx1000\clmrg\cellx2000\clvmgf\cellx3000)", {"ab", "", "v"}) +
        row(R"(\cellx1000\cellx2000\clvmrg\cellx3000)", {"c", "d", ""}) + "}");
    QTextTable* t = tablesOf(*document).at(0);
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(t->cellAt(0, 2).rowSpan(), 2);
    EXPECT_EQ(cellText(t, 1, 1), "d");
}

QString sortedLetters(const QString& text) {
    QString letters;
    for (const QChar c : text)
        if (c.isLetter())
            letters += c;
    std::sort(letters.begin(), letters.end());
    return letters;
}

// Text in a cell that a merge or a crowded grid takes over is shown in the cell that takes it
// over, after that cell's own text: the viewer shows every letter that find reads.
TEST(Tables, MergedAndCrowdedCellsKeepTheirText) {
    // Sixty-six cell edges snap to a coarser grid, where the narrow cells at the row's end
    // crowd past its last column.
    std::string defs;
    std::vector<std::string> narrow;
    for (int c = 0; c < kMaxColumns; ++c) {
        defs += "\\cellx" + std::to_string(kMaxColumns * 100 - kMaxColumns + c);
        narrow.push_back(std::string(1, static_cast<char>('a' + c % 26)));
    }
    const std::string crowded = row(R"(\cellx6400)", {"wide"}) + row(defs, narrow);
    const struct {
        std::string rtf;
        int row, column;
        QString own, taken; // the text the cell has, and the text it takes over
    } cases[] = {
        {row(R"(\clmgf\cellx1000\clmrg\cellx2000\cellx3000)", {"first", "second", "third"}), 0, 0,
         "first", "second"},
        {row(R"(\clvmgf\cellx1000\cellx2000)", {"top", "x"}) +
             row(R"(\clvmrg\cellx1000\cellx2000)", {"below", "y"}),
         0, 0, "top", "below"},
        {crowded, 1, 0, "", ""},
    };
    for (const auto& c : cases) {
        const std::string rtf = "{\\rtf1 " + c.rtf + R"(\pard after\par})";
        const auto document = build(rtf);
        EXPECT_EQ(sortedLetters(document->toPlainText()),
                  sortedLetters(
                      toPlainText(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())))))
            << c.rtf.substr(0, 60);
        if (c.own.isEmpty())
            continue;
        const QString text = cellText(tablesOf(*document).at(0), c.row, c.column);
        EXPECT_TRUE(text.startsWith(c.own)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.taken)) << text.toStdString();
    }
}

TEST(Tables, BordersAndShading) {
    const auto document = build(
        R"({\rtf1{\colortbl;\red0\green0\blue255;\red200\green200\blue200;})" +
        row(R"(\clbrdrt\brdrs\brdrw30\brdrcf1\clbrdrb\brdrdb\brdrw15\clcbpat2\cellx1500)", {"x"}) +
        "}");
    const QTextTableCellFormat f =
        tablesOf(*document).at(0)->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(f.topBorder(), 2);
    EXPECT_EQ(f.topBorderBrush().color(), QColor(0, 0, 255));
    EXPECT_EQ(f.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    EXPECT_EQ(f.leftBorder(), 0);
    EXPECT_EQ(f.background().color(), QColor(200, 200, 200));
}

// A double border is drawn as two lines with a gap between them, in a cell as around a
// paragraph, however thin its width: down a column of pixels through the bottom border, dark,
// light, dark.
TEST(Tables, DoubleBordersAreTwoLinesWithAGap) {
    const char* cell = R"(\clbrdrb\brdrdb\brdrw10\cellx3000)";
    const char* box = R"(\pard\brdrb\brdrdb\brdrw10 boxed\par)";
    for (const std::string& rtf : {row(cell, {"x"}), std::string(box)}) {
        const auto document = build("{\\rtf1 " + rtf + "}");
        document->setTextWidth(400);
        QImage image(400, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            document->drawContents(&painter, QRectF(0, 0, 400, 120));
        }
        std::string column; // 'x' dark, '.' light, down x = 100 below the text
        for (int y = 0; y < image.height(); ++y)
            column += qGray(image.pixel(100, y)) < 128 ? 'x' : '.';
        const auto first = column.find('x');
        ASSERT_NE(first, std::string::npos) << rtf;
        EXPECT_EQ(column.substr(first, 3), "x.x") << rtf << ": " << column;
    }
}

TEST(Tables, CellsWithoutBordersTakeTheRows) {
    const auto document = build(
        "{\\rtf1 " +
        row(R"(\trbrdrl\brdrs\brdrw15\trbrdrv\brdrs\brdrw45\clbrdrl\brdrs\brdrw30\cellx1000\cellx2000)",
            {"a", "b"}) +
        "}");
    QTextTable* t = tablesOf(*document).at(0);
    EXPECT_EQ(t->cellAt(0, 0).format().toTableCellFormat().leftBorder(), 2); // its own
    EXPECT_EQ(t->cellAt(0, 1).format().toTableCellFormat().leftBorder(), 3); // the inner line
    EXPECT_EQ(t->cellAt(0, 1).format().toTableCellFormat().rightBorder(), 0);
}

TEST(Tables, NestedTableInsideACell) {
    const auto document = build(R"({\rtf1
\trowd\cellx5000
\pard\intbl\itap1 before\par
\pard\intbl\itap2 A\nestcell B\nestcell
{\*\nesttableprops\trowd\cellx2000\cellx4000\nestrow}
{\nonesttables fallback\par}
\pard\intbl\itap1 after\cell
\row
\pard outside\par})");
    const auto tables = tablesOf(*document);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0]->columns(), 1);
    EXPECT_EQ(tables[1]->columns(), 2);
    EXPECT_EQ(cellText(tables[1], 0, 1), "B");
    EXPECT_EQ(tables[1]->parentFrame(), static_cast<QTextFrame*>(tables[0]));
    EXPECT_EQ(document->toPlainText().simplified(), "before A B after outside");
}

// A nested table whose \cellx edges reach past its cell would widen the cell's column and make
// Qt lay the outer table out again: it is narrowed to the cell.
TEST(Tables, NestedTableIsNarrowedToItsCell) {
    const auto document = build(R"({\rtf1
\trowd\trgaph0\cellx1500
\pard\intbl\itap2 A\nestcell B\nestcell
{\*\nesttableprops\trowd\trgaph0\cellx3000\cellx6000\nestrow}
\pard\intbl\itap1 after\cell
\row})");
    const auto tables = tablesOf(*document);
    ASSERT_EQ(tables.size(), 2u);
    const auto outer = tables[0]->format().columnWidthConstraints();
    const auto inner = tables[1]->format().columnWidthConstraints();
    ASSERT_EQ(inner.size(), 2);
    EXPECT_LE(inner[0].rawValue() + inner[1].rawValue(), outer[0].rawValue());
    EXPECT_DOUBLE_EQ(inner[0].rawValue(), inner[1].rawValue()); // in proportion
}

// Qt lays out what sits n tables deep up to 4^n times; past the layout budget, nested tables are
// shown as their paragraphs inside the cell around them, and none of their text is lost.
TEST(Tables, NestingBeyondTheLayoutBudgetIsShownFlat) {
    const std::string word(300, 'W');
    const auto document = build("{\\rtf1 " + nestedGrid(1, 6, 3, word) + R"(\pard tail\par})");
    const auto tables = tablesOf(*document);
    const size_t all = 1 + 3 + 9 + 27 + 81 + 243;
    EXPECT_GT(tables.size(), 3u); // the outer levels stay tables
    EXPECT_LT(tables.size(), all);
    const QString text = document->toPlainText().remove(WordBreaks::kBreak);
    EXPECT_EQ(text.count(QString(word.size(), u'W')), 3 * static_cast<qsizetype>(all));
    EXPECT_TRUE(text.endsWith("tail"));
}

// Padding: the cell's own, else the row's, else \trgaph at the sides. Word writes \clpadl for
// the top of a cell and \clpadt for its left.
TEST(Tables, CellPaddingFromTheRowAndTheCell) {
    const auto document = build(R"({\rtf1
\trowd\trgaph108\trpaddl60\trpaddfl3\trpaddt30\trpaddft3\cellx2000
\clpadt120\clpadft3\clpadl90\clpadfl3\cellx4000
\pard\intbl A\cell B\cell\row})");
    const auto tables = tablesOf(*document);
    ASSERT_EQ(tables.size(), 1u);
    const auto a = tables[0]->cellAt(0, 0).format().toTableCellFormat();
    const auto b = tables[0]->cellAt(0, 1).format().toTableCellFormat();
    EXPECT_EQ(a.leftPadding(), 4);
    EXPECT_EQ(a.topPadding(), 2);
    EXPECT_EQ(a.rightPadding(), 108 / 15.0); // \trgaph where nothing else says
    EXPECT_EQ(b.leftPadding(), 8);
    EXPECT_EQ(b.topPadding(), 6);
}

// The height of a laid-out row, from the top of its first cell to the top of the next row's.
double rowHeight(QTextDocument& document, QTextTable* table, int row) {
    document.setTextWidth(600);
    (void)document.documentLayout()->documentSize();
    const auto top = [&](int r) {
        return document.documentLayout()
            ->blockBoundingRect(table->cellAt(r, 0).firstCursorPosition().block())
            .top();
    };
    return top(row + 1) - top(row);
}

// A turned cell's name (\cltxbtlr, \cltxtbrl) is drawn turned on one line, never broken, its row
// as tall as the name; its characters stay in the cell for find and copy.
TEST(Tables, TurnedCellTextStandsOnOneTurnedLine) {
    std::string longName = "names";
    while (longName.size() <= kMaxDrawnLetters)
        longName += " names";
    const struct {
        const char* name;
        const char* defs;
        std::string text;
        bool turned;
        double least; // the row's height at least, in pixels; 0: the name's width
        std::string rtf; // the cell's, where it is not the text
    } cases[] = {
        {"upwards", R"(\cltxbtlr)", "Petrova-Sidorova", true, 0, {}},
        {"downwards", R"(\cltxtbrl)", "Petrova-Sidorova", true, 0, {}},
        {"upwards in a taller row", R"(\trrh2400\cltxbtlr)", "Ivanov", true, 160, {}},
        {"upwards, in three runs", R"(\cltxbtlr)", "Petrova-Sidorova", true, 0,
         R"(Pet{\b rova}-{\i Sidorova})"},
        {"across", "", "Petrova-Sidorova", false, 0, {}},
        {"across again", R"(\cltxbtlr\cltxlrtb)", "Petrova-Sidorova", false, 0, {}},
        {"too long to turn", R"(\cltxbtlr)", longName, false, 0, {}},
    };
    for (const auto& c : cases) {
        const auto document = build("{\\rtf1 " + row(std::string(c.defs) + R"(\cellx600\cellx4000)",
                                                     {c.rtf.empty() ? c.text : c.rtf, "Flat"}) +
                                    row(R"(\cellx600\cellx4000)", {"a", "b"}) + "}");
        const auto tables = tablesOf(*document);
        ASSERT_EQ(tables.size(), 1u) << c.name;
        QString text = cellText(tables[0], 0, 0);
        const bool object = text.contains(QChar::ObjectReplacementCharacter);
        EXPECT_EQ(object, c.turned) << c.name;
        text.remove(QChar::ObjectReplacementCharacter);
        EXPECT_EQ(text, QString::fromStdString(c.text)) << c.name;
        EXPECT_FALSE(document->find(QString::fromStdString(c.text)).isNull()) << c.name;
        // Measured at the flat cell beside, whose text starts at the row's top.
        document->setTextWidth(600);
        const auto rowTop = [&](int r) {
            return document->documentLayout()
                ->blockBoundingRect(tables[0]->cellAt(r, 1).firstCursorPosition().block())
                .top();
        };
        const double height = rowTop(1) - rowTop(0);
        const QTextBlock block = tables[0]->cellAt(0, 0).firstCursorPosition().block();
        if (!c.turned) {
            EXPECT_GT(block.layout()->lineCount(), 1) << c.name; // wider than its column
            continue;
        }
        EXPECT_EQ(block.layout()->lineCount(), 1) << c.name;
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSize(12);
        const double name = QFontMetricsF(font).horizontalAdvance(QString::fromStdString(c.text));
        EXPECT_GE(height, std::max(name, c.least)) << c.name;
        EXPECT_LT(height, std::max(name, c.least) + 12) << c.name;
        // What is drawn in the column stands up: its ink is far taller than it is wide.
        QImage image(600, static_cast<int>(height) + 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            document->drawContents(&painter);
        }
        int top = image.height(), bottom = -1, left = 40, right = -1;
        for (int y = 2; y < image.height(); ++y)
            for (int x = 3; x < 37; ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(bottom, top) << c.name;
        EXPECT_GT(bottom - top, 3 * (right - left)) << c.name;
    }
}

TEST(Tables, RowHeights) {
    for (const char* height : {R"(\trrh600)", R"(\trrh-600)"}) {
        const auto document = build(std::string(R"({\rtf1 \trowd)") + height +
                                    R"(\cellx2000\pard\intbl A\cell\row)"
                                    R"(\trowd\cellx2000\pard\intbl B\cell\row})");
        const auto tables = tablesOf(*document);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_NEAR(rowHeight(*document, tables[0], 0), 40, 1.5) << height; // 600 twips
    }
    // A cell aligned to the bottom has the missing height above its text.
    const auto bottom =
        build(R"({\rtf1 \trowd\trrh600\clvertalb\cellx2000\pard\intbl A\cell\row})");
    const auto cf = tablesOf(*bottom)[0]->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_GT(cf.topPadding(), 10);
    EXPECT_EQ(cf.bottomPadding(), 0);
}

// Word's usual \trleft-108 puts the first cell's text where the paragraphs' text begins.
TEST(Tables, NegativeLeftEdgeMovesTheTableLeft) {
    const auto document =
        build(R"({\rtf1 \trowd\trgaph108\trleft-108\cellx2000\pard\intbl A\cell\row})");
    EXPECT_LT(tablesOf(*document)[0]->format().leftMargin(), 0);
}

// Paragraph borders: a run of paragraphs with the same borders shares one box.
TEST(Tables, ParagraphBordersDrawOneBoxPerRun) {
    const auto document = build(R"({\rtf1 \pard\li720\box\brdrs\brdrw15 A\par B\par)"
                                R"(\pard\brdrb\brdrdb\brdrw10 C\par\pard D\par})");
    const auto tables = tablesOf(*document);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(cellText(tables[0], 0, 0), QString("A") + QChar::ParagraphSeparator + "B");
    const auto box = tables[0]->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(box.topBorder(), 1);
    EXPECT_EQ(box.leftBorder(), 1);
    EXPECT_EQ(tables[0]->format().leftMargin(), 48); // the paragraphs' indent
    const auto rule = tables[1]->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(rule.topBorder(), 0);
    EXPECT_EQ(rule.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    EXPECT_EQ(cellText(tables[1], 0, 0), "C");
    EXPECT_EQ(document->toPlainText().simplified(), "A B C D");
}

// A bordered list item: its number inside the box where the first line hangs, its text at the
// paragraph's indent, as for a list item without borders.
TEST(Tables, BorderedListItemKeepsItsNumberInside) {
    const auto document =
        build(R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;}})"
              R"(\listid7}}{\*\listoverridetable{\listoverride\listid7\ls1}})"
              R"(\pard\box\brdrs\fi-360\li720\ls1 Item\par})");
    QTextTable* box = tablesOf(*document).at(0);
    EXPECT_EQ(box->format().leftMargin(), 24); // where the number stands
    document->setTextWidth(600);
    (void)document->documentLayout()->documentSize();
    const QTextBlock block = box->cellAt(0, 0).firstCursorPosition().block();
    ASSERT_TRUE(block.text().startsWith("1.\t"));
    const QTextLine line = block.layout()->lineAt(0);
    EXPECT_NEAR(line.cursorToX(0), 0, 0.5);
    EXPECT_NEAR(line.cursorToX(static_cast<int>(block.text().indexOf("Item"))), 24, 0.5);
}

TEST(Tables, CellsWithoutDefinitionsAreKept) {
    EXPECT_EQ(textOf("{\\rtf1 " + row(R"(\cellx1000)", {"A", "B", "C"}) + "}").simplified(),
              "A B C");
}

TEST(Tables, CellsBeyondTheCapJoinTheLastCell) {
    std::vector<std::string> cells;
    std::string defs;
    for (int c = 0; c < kMaxColumns + 6; ++c) {
        cells.push_back(std::string("c").append(std::to_string(c)));
        defs.append("\\cellx").append(std::to_string(100 * (c + 1)));
    }
    const auto document = build("{\\rtf1 " + row(defs, cells) + "}");
    QTextTable* t = tablesOf(*document).at(0);
    EXPECT_EQ(t->columns(), kMaxColumns);
    EXPECT_TRUE(cellText(t, 0, kMaxColumns - 1).startsWith(QString("c%1").arg(kMaxColumns - 1)));
    EXPECT_TRUE(document->toPlainText().contains(QString("c%1").arg(kMaxColumns + 5)));
}

TEST(Tables, LongTableIsSplitIntoAlignedPieces) {
    std::string rtf = "{\\rtf1 ";
    const int rows = 2 * DocumentBuilder::kRowsPerPiece + 5;
    for (int r = 0; r < rows; ++r)
        rtf += row(R"(\cellx1500\cellx3000)", {std::string("r").append(std::to_string(r)), "x"});
    rtf += R"(\pard end\par})";
    const auto document = build(rtf);
    const auto tables = tablesOf(*document);
    ASSERT_EQ(tables.size(), 3u);
    int total = 0;
    for (QTextTable* t : tables) {
        total += t->rows();
        EXPECT_LE(t->rows(), DocumentBuilder::kRowsPerPiece);
        EXPECT_EQ(t->format().columnWidthConstraints(),
                  tables[0]->format().columnWidthConstraints());
        EXPECT_EQ(t->format().topMargin(), 0);
        EXPECT_EQ(t->format().bottomMargin(), 0);
    }
    EXPECT_EQ(total, rows);
    // The pieces follow each other with no paragraph between them.
    EXPECT_EQ(tables[0]->lastPosition() + 1, tables[1]->firstPosition() - 1);
    EXPECT_EQ(cellText(tables[2], 0, 0), QString("r%1").arg(2 * DocumentBuilder::kRowsPerPiece));
}

// Laid out, the pieces of a long table look as one table: each row's cells stand where the same
// row's cells stand in a table short enough to be built whole, whatever the text in one piece
// (a word wider than its column, a short row), and each piece starts where the last one ended.
TEST(Tables, PiecesLineUpWithAWholeTable) {
    const std::string defs =
        R"(\trgaph60\clbrdrl\brdrs\clbrdrb\brdrs\cellx1500\cellx2200\cellx6000)";
    const auto cellsOf = [](int r) -> std::vector<std::string> {
        return {std::string("r").append(std::to_string(r)), r == 44 ? std::string(40, 'W') : "x",
                "text text"};
    };
    std::string split = "{\\rtf1 ";
    const int rows = 2 * DocumentBuilder::kRowsPerPiece + 5;
    for (int r = 0; r < rows; ++r)
        split += row(defs, cellsOf(r));
    std::string whole = "{\\rtf1 ";
    for (int r = 0; r < 3; ++r)
        whole += row(defs, cellsOf(r));
    const auto pieces = build(split + "}");
    const auto alone = build(whole + "}");
    for (QTextDocument* d : {pieces.get(), alone.get()})
        d->setTextWidth(900);
    const auto cellRect = [](const QTextDocument& d, QTextTable* t, int r, int c) {
        return d.documentLayout()->blockBoundingRect(t->cellAt(r, c).firstCursorPosition().block());
    };
    QTextTable* reference = tablesOf(*alone).at(0);
    const auto topOf = [&](int r) { return cellRect(*alone, reference, r, 0).top(); };
    const auto tables = tablesOf(*pieces);
    ASSERT_EQ(tables.size(), 3u);
    int global = 0;
    double previousTop = 0;
    for (QTextTable* t : tables) {
        for (int r = 0; r < t->rows(); ++r, ++global) {
            const std::string name = cellText(t, r, 0).toStdString();
            for (int c = 0; c < 3; ++c)
                EXPECT_DOUBLE_EQ(cellRect(*pieces, t, r, c).left(),
                                 cellRect(*alone, reference, 0, c).left())
                    << name << " cell " << c;
            // No gap and no overlap: a piece's first row is as tall as a table's first row, which
            // Qt makes half a border width taller for the border it collapses.
            const double top = cellRect(*pieces, t, r, 0).top();
            const double pitch = r <= 1 ? topOf(1) - topOf(0) : topOf(2) - topOf(1);
            if (global > 0) {
                EXPECT_DOUBLE_EQ(top - previousTop, pitch) << name;
            }
            previousTop = top;
        }
    }
}

TEST(Tables, PiecesNeverCutAVerticalMerge) {
    std::string rtf = "{\\rtf1 ";
    for (int r = 0; r < DocumentBuilder::kRowsPerPiece + 4; ++r) {
        const char* merge = r == DocumentBuilder::kRowsPerPiece - 2  ? R"(\clvmgf)"
                            : r > DocumentBuilder::kRowsPerPiece - 2 ? R"(\clvmrg)"
                                                                     : "";
        rtf += row(std::string(merge) + R"(\cellx1500\cellx3000)", {"m", "x"});
    }
    const auto document = build(rtf + "}");
    const auto tables = tablesOf(*document);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->cellAt(DocumentBuilder::kRowsPerPiece - 2, 0).rowSpan(), 6);
}

// A vertical merge longer than a piece is made of parts of at most a piece's rows, each holding
// its own rows' text, with a border only at the merge's top and bottom.
TEST(Tables, ALongVerticalMergeIsMadeOfBoundedParts) {
    const int rows = 3 * DocumentBuilder::kRowsPerPiece + 3;
    const char* borders = R"(\clbrdrt\brdrs\brdrw10\clbrdrb\brdrs\brdrw10)";
    std::string rtf = "{\\rtf1 ";
    for (int r = 0; r < rows; ++r) {
        // Appended, not prefixed: GCC 12 sees a bogus overlap in "m" + std::to_string(r).
        std::string text = "m";
        text += std::to_string(r);
        rtf += row((r == 0 ? R"(\clvmgf)" : R"(\clvmrg)") + std::string(borders) +
                       R"(\cellx1500\cellx3000)",
                   {text, "x"});
    }
    const auto document = build(rtf + "}");
    QString merged;
    std::vector<std::pair<double, double>> seams; // top and bottom border of each part
    for (QTextTable* t : tablesOf(*document))
        for (int r = 0; r < t->rows(); ++r) {
            const QTextTableCell cell = t->cellAt(r, 0);
            if (cell.row() != r)
                continue;
            EXPECT_LE(cell.rowSpan(), DocumentBuilder::kRowsPerPiece);
            merged += (merged.isEmpty() ? QString() : QString(QChar::ParagraphSeparator)) +
                      cellText(t, r, 0);
            const auto format = cell.format().toTableCellFormat();
            seams.emplace_back(format.topBorder(), format.bottomBorder());
        }
    QString expected;
    for (int r = 0; r < rows; ++r)
        expected += (r ? QString(QChar::ParagraphSeparator) : QString()) + QString("m%1").arg(r);
    EXPECT_EQ(merged, expected);
    ASSERT_GE(seams.size(), 4u);
    EXPECT_GT(seams.front().first, 0);
    EXPECT_GT(seams.back().second, 0);
    EXPECT_EQ(seams.front().second, 0);
    for (size_t i = 1; i + 1 < seams.size(); ++i)
        EXPECT_EQ(seams[i], std::make_pair(0.0, 0.0)) << i;
    EXPECT_EQ(seams.back().first, 0);
}

} // namespace
} // namespace karnowex::rtf::test
