// Shapes: a drawing shape (\shp by its shapeType, Word 95's \do) is drawn as a picture at its
// size, with its fill and line, in place of its fallback; a picture that gives no size of its
// own takes its shape's.
#include "RtfTestSupport.h"

#include "rtf/Loader.h"
#include "rtf/build/Floating.h"
#include "rtf/pictures/PictureDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace karnowex::rtf::test {
namespace {

std::string sp(const char* name, const char* value) {
    return std::string(R"({\sp{\sn )") + name + R"(}{\sv )" + value + "}}";
}

// A shape between "a" and "b", with a fallback that must not show when the shape is drawn.
std::string shape(const std::string& words) {
    return R"({\rtf1 a{\shp{\*\shpinst)" + words + R"(}{\shprslt fallback}}b})";
}

std::string drawingObject(const std::string& words) {
    return R"({\rtf1 a{\*\do\dobxcolumn\dobypara)" + words + "}b}";
}

struct Probe {
    QPoint at;
    QColor colour;
};

struct DrawnCase {
    const char* name;
    std::string rtf;
    QSizeF size; // shown, in pixels
    std::vector<Probe> probes;
};

const QColor kRed(255, 0, 0), kYellow(255, 255, 0), kBlue(0, 0, 255), kNone(0, 0, 0, 0);

TEST(Shapes, DrawingShapesAreDrawnAtTheirSizeWithTheirFillAndLine) {
    const std::string box = R"(\shpleft0\shptop0\shpright2880\shpbottom1080)";
    const DrawnCase cases[] = {
        {"rectangle",
         shape(box + sp("shapeType", "1") + sp("fillColor", "65535") + sp("lineColor", "255") +
               sp("lineWidth", "25400")),
         QSizeF(192, 72),
         {{{96, 36}, kYellow}, {{1, 36}, kRed}, {{190, 70}, kRed}}},
        {"line along its frame's middle",
         shape(R"(\shpleft100\shptop0\shpright4420\shpbottom0)" + sp("shapeType", "20") +
               sp("lineColor", "16711680")),
         QSizeF(288, 1),
         {{{144, 0}, kBlue}}},
        {"line turned by its flip",
         shape(R"(\shpleft0\shptop0\shpright1440\shpbottom1440)" + sp("shapeType", "20") +
               sp("fFlipH", "1") + sp("lineColor", "255") + sp("lineWidth", "76200")),
         QSizeF(96, 96),
         {{{48, 48}, kRed}, {{85, 10}, kRed}, {{10, 10}, kNone}, {{85, 85}, kNone}}},
        {"ellipse without fill",
         shape(R"(\shpleft0\shptop0\shpright1440\shpbottom1440)" + sp("shapeType", "3") +
               sp("fFilled", "0")),
         QSizeF(96, 96),
         {{{48, 48}, kNone}, {{2, 2}, kNone}}},
        {"shape without a line",
         shape(box + sp("shapeType", "1") + sp("fLine", "0") + sp("fillColor", "255")),
         QSizeF(192, 72),
         {{{0, 0}, kRed}, {{96, 36}, kRed}}},
        {"group of shapes",
         R"({\rtf1 a{\shpgrp{\*\shpinst{\shp{\*\shpinst)" + box + sp("shapeType", "1") +
             sp("fillColor", "255") + R"(}}}{\shprslt fallback}}b})",
         QSizeF(192, 72),
         {{{96, 36}, kRed}}},
        {"drawing object rectangle",
         drawingObject(R"(\dprect\dpx0\dpy0\dpxsize2880\dpysize720\dplinecob255\dplinew30)"
                       R"(\dpfillfgcr255\dpfillfgcg255\dpfillpat1)"),
         QSizeF(192, 48),
         {{{96, 24}, kYellow}, {{1, 24}, kBlue}}},
        {"drawing object line, right to left",
         drawingObject(R"(\dpline\dpptx2880\dppty0\dpptx0\dppty720\dpx0\dpy0\dpxsize2880)"
                       R"(\dpysize720\dplinecor255\dplinew120)"),
         QSizeF(192, 48),
         {{{96, 24}, kRed}, {{185, 3}, kRed}, {{6, 3}, kNone}}},
    };
    for (const DrawnCase& c : cases) {
        PictureDocument document;
        document.setPictureScale(1);
        load(QByteArrayView(c.rtf.data(), static_cast<qsizetype>(c.rtf.size())), document);
        // Word 95's drawing objects float, on a line of their own here.
        const QString picture = QString(QChar::ObjectReplacementCharacter);
        EXPECT_EQ(document.toPlainText(), c.rtf.find("\\do") != std::string::npos
                                              ? "a\n" + picture + "\nb"
                                              : "a" + picture + "b")
            << c.name;
        const auto images = imagesOf(document);
        ASSERT_EQ(images.size(), 1u) << c.name;
        EXPECT_EQ(QSizeF(images[0].width(), images[0].height()), c.size) << c.name;
        const QImage image = document.resource(QTextDocument::ImageResource, QUrl(images[0].name()))
                                 .value<QPixmap>()
                                 .toImage();
        ASSERT_EQ(image.size(), c.size.toSize()) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_EQ(image.pixelColor(p.at), p.colour)
                << c.name << " at " << p.at.x() << "," << p.at.y();
    }
}

// What is not drawn leaves its fallback, or its text, as it was.
TEST(Shapes, ShapesThatAreNotDrawingsAreNotDrawn) {
    const struct {
        const char* name;
        std::string rtf;
        QString text;
    } cases[] = {
        {"a drawing shape of no size", shape(sp("shapeType", "1")), "afallbackb"},
        {"a kind not drawn (a freeform)",
         shape(R"(\shpleft0\shptop0\shpright1440\shpbottom1440)" + sp("shapeType", "0")),
         "afallbackb"},
        {"a hidden shape",
         R"({\rtf1 a{\v{\shp{\*\shpinst\shpleft0\shptop0\shpright1440)"
         R"(\shpbottom1440)" +
             sp("shapeType", "1") + "}}}b}",
         "ab"},
    };
    for (const auto& c : cases) {
        const auto document = build(c.rtf);
        EXPECT_EQ(document->toPlainText(), c.text) << c.name;
        EXPECT_TRUE(imagesOf(*document).empty()) << c.name;
    }
}

// A PNG that says nothing of its size is shown at its shape's; a size of its own wins.
TEST(Shapes, APictureWithoutASizeOfItsOwnTakesItsShapes) {
    const std::string png = pngHex(16, 16);
    const auto inShape = [&](const std::string& pict) {
        return R"({\rtf1 {\shp{\*\shpinst\shpleft0\shptop0\shpright1290\shpbottom435)" +
               sp("shapeType", "75") + R"({\sp{\sn pib}{\sv {\pict\pngblip)" + pict + " " + png +
               "}}}}}}";
    };
    const struct {
        const char* name;
        std::string rtf;
        QSizeF size;
    } cases[] = {
        {"no size", inShape(""), QSizeF(86, 29)},
        {"its pixels", inShape(R"(\picw16\pich16)"), QSizeF(16, 16)},
        {"its goal", inShape(R"(\picwgoal300\pichgoal450)"), QSizeF(20, 30)},
        {"outside a shape", R"({\rtf1 {\pict\pngblip )" + png + "}}", QSizeF(16, 16)},
    };
    for (const auto& c : cases) {
        const auto images = imagesOf(*build(c.rtf));
        ASSERT_EQ(images.size(), 1u) << c.name;
        EXPECT_EQ(QSizeF(images[0].width(), images[0].height()), c.size) << c.name;
    }
}

// A floating picture or drawing without wrap goes on a line of its own at its anchor, the text
// around it as it was: it never pushes a centred heading aside. One with the text wrapped round
// it floats beside its paragraph's text, in a frame at the left or the right.
TEST(Shapes, FloatingPicturesGoOnALineOfTheirOwnOrBesideTheText) {
    const std::string png = pngHex(4, 4);
    const auto floating = [&](const std::string& words) {
        return R"({\rtf1 \qc a{\shp{\*\shpinst\shpleft0\shptop0\shpright600\shpbottom600)" + words +
               sp("shapeType", "75") + R"({\sp{\sn pib}{\sv {\pict\pngblip )" + png +
               R"(}}}}}b\par})";
    };
    const QString picture = QString(QChar::ObjectReplacementCharacter);
    constexpr auto kInFlow = QTextFrameFormat::InFlow;
    const struct {
        const char* name;
        std::string rtf;
        QString text;
        QTextFrameFormat::Position position; // of the picture's own frame; InFlow: none
    } cases[] = {
        {"behind the text", floating(R"(\shpwr3)" + sp("fBehindDocument", "1")),
         "a\n" + picture + "\nb", kInFlow},
        {"behind the text, the old word", floating(R"(\shpwr2\shpfblwtxt1)"),
         "a\n" + picture + "\nb", kInFlow},
        {"in front, without wrap", floating(R"(\shpwr3)"), "a\n" + picture + "\nb", kInFlow},
        {"text above and below", floating(R"(\shpwr1)"), "a\n" + picture + "\nb", kInFlow},
        {"square wrap", floating(R"(\shpwr2)"), "\n" + picture + "\nab",
         QTextFrameFormat::FloatLeft},
        {"tight wrap, the text at the left", floating(R"(\shpwr4\shpwrk1)"),
         "\n" + picture + "\nab", QTextFrameFormat::FloatRight},
        {"in line", R"({\rtf1 \qc a{\pict\pngblip )" + png + R"(}b\par})", "a" + picture + "b",
         kInFlow},
        {"in a shape that says nothing of floating", floating(""), "a" + picture + "b", kInFlow},
        {"first in its paragraph",
         R"({\rtf1 \qc {\shp{\*\shpinst\shpwr3\shpleft0\shpright600)"
         R"(\shptop0\shpbottom600)" +
             sp("shapeType", "1") + "}}b\\par}",
         picture + "\nb", kInFlow},
    };
    for (const auto& c : cases) {
        const auto document = build(c.rtf);
        EXPECT_EQ(document->toPlainText(), c.text) << c.name;
        // The picture alone stands at the left; the text keeps its centring.
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
            if (!b.text().isEmpty()) {
                EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                          b.text() == picture ? Qt::AlignLeft : Qt::AlignHCenter)
                    << c.name << ": " << b.text().toStdString();
            }
        const QList<QTextFrame*> frames = document->rootFrame()->childFrames();
        if (c.position == kInFlow) {
            EXPECT_TRUE(frames.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(frames.size(), 1) << c.name;
        EXPECT_EQ(frames[0]->frameFormat().position(), c.position) << c.name;
        EXPECT_EQ(frames[0]->frameFormat().width(), QTextLength(QTextLength::FixedLength, 40))
            << c.name;
        EXPECT_EQ(frames[0]->firstCursorPosition().block().text(), picture) << c.name;
    }
}

// Qt lays out each floating frame against the others: past a document's bound, a picture that
// would float goes on a line of its own, and nothing is lost.
TEST(Shapes, PicturesFloatBesideTheTextUpToABound) {
    std::string rtf = R"({\rtf1 )";
    for (int i = 0; i <= kMaxFloats; ++i)
        rtf += R"(\pard {\shp{\*\shpinst\shpleft0\shptop0\shpright300\shpbottom300\shpwr2)"
               R"({\sp{\sn pib}{\sv {\pict\pngblip\picwgoal300\pichgoal300 )" +
               pngHex(1, 1) + R"(}}}}}x\par)";
    const auto document = build(rtf + "}");
    EXPECT_EQ(document->rootFrame()->childFrames().size(), kMaxFloats);
    EXPECT_EQ(imagesOf(*document).size(), static_cast<size_t>(kMaxFloats) + 1);
    EXPECT_TRUE(
        document->toPlainText().endsWith(QString(QChar::ObjectReplacementCharacter) + "\nx"));
}

// A text box's paragraphs are shown in its outline, as wide as the box; framed paragraphs are
// each a box of their frame's width, where the frame stands.
TEST(Shapes, TextBoxesAndFramesAreBoxesOfTheirOwnWidth) {
    const auto textBox = [](const char* type, const std::string& words) {
        return R"({\rtf1 {\shp{\*\shpinst\shpleft0\shptop0\shpright3600\shpbottom720\shpwr2)" +
               sp("shapeType", type) + words + R"({\shptxt \pard Inside\par}}}After\par})";
    };
    const std::string frame = R"(\absw2880\box\brdrs\brdrw10 )";
    const struct {
        const char* name;
        std::string rtf;
        std::vector<QRectF> boxes; // left margin, width; height unused
        QColor colour;
    } cases[] = {
        {"text box",
         textBox("202", sp("lineColor", "255") + sp("lineWidth", "19050")),
         {QRectF(0, 0, 240, 0)},
         QColor(255, 0, 0)},
        {"text box, Word's default line",
         textBox("202", ""),
         {QRectF(0, 0, 240, 0)},
         QColor(Qt::black)},
        {"rectangle with text", textBox("1", ""), {QRectF(0, 0, 240, 0)}, QColor(Qt::black)},
        {"text box without a line", textBox("202", sp("fLine", "0")), {}, QColor()},
        {"picture frame with text", textBox("75", ""), {}, QColor()},
        {"drawing object text box",
         R"({\rtf1 {\*\do\dobxcolumn\dobypara\dptxbx\dpx0\dpy0\dpxsize1440\dpysize720)"
         R"(\dplinecor255{\dptxbxtext\pard Inside\par}}After\par})",
         {QRectF(0, 0, 96, 0)},
         QColor(255, 0, 0)},
        {"two frames",
         R"({\rtf1 \pard\posx0)" + frame + R"(Left\par\pard\posx4320)" + frame +
             R"(Right\par\pard After\par})",
         {QRectF(0, 0, 192, 0), QRectF(288, 0, 192, 0)},
         QColor(Qt::black)},
        {"one frame of two paragraphs",
         R"({\rtf1 \pard\posx720)" + frame + R"(One\par\pard\posx720)" + frame +
             R"(Two\par\pard After\par})",
         {QRectF(48, 0, 192, 0)},
         QColor(Qt::black)},
    };
    for (const auto& c : cases) {
        const auto document = build(c.rtf);
        const auto tables = tablesOf(*document);
        ASSERT_EQ(tables.size(), c.boxes.size()) << c.name;
        for (size_t i = 0; i < tables.size(); ++i) {
            const QTextTableFormat f = tables[i]->format();
            EXPECT_DOUBLE_EQ(f.leftMargin(), c.boxes[i].left()) << c.name << " " << i;
            EXPECT_EQ(f.width(), QTextLength(QTextLength::FixedLength, c.boxes[i].width()))
                << c.name << " " << i;
            const QTextTableCellFormat cell = tables[i]->cellAt(0, 0).format().toTableCellFormat();
            EXPECT_EQ(cell.leftBorderBrush().color(), c.colour) << c.name << " " << i;
        }
        EXPECT_TRUE(document->toPlainText().endsWith("After")) << c.name;
    }
}

// A small text box inside a line of text is shown in that line, where it is anchored: its text in
// the line's text, drawn in its outline as wide as its shape. A wide one, a long one, or one that
// begins its paragraph stays a box of its own before the paragraph.
TEST(Shapes, ASmallTextBoxInsideALineStaysInTheLine) {
    const auto box = [](const char* before, const char* right, const std::string& words,
                        const char* text) {
        return std::string(R"({\rtf1 \pard )") + before +
               R"({\shp{\*\shpinst\shpleft0\shptop0\shpright)" + right +
               R"(\shpbottom288\shpwr3)" + sp("shapeType", "202") + words +
               R"({\shptxt \pard )" + text + R"(\par}}} after.\par})";
    };
    const struct {
        const char* name;
        std::string rtf;
        bool inLine;
        bool outlined;
    } cases[] = {
        {"small box in a line", box("Text before ", "720", "", "42"), true, true},
        {"small box without a line", box("Text before ", "720", sp("fLine", "0"), "42"), true,
         false},
        {"wide box", box("Text before ", "3600", "", "42"), false, true},
        {"long text", box("Text before ", "720", "", "forty-one letters and more than that, too"),
         false, true},
        {"box beginning its paragraph", box("", "720", "", "42"), false, true},
    };
    for (const auto& c : cases) {
        const auto document = build(c.rtf);
        document->setTextWidth(600);
        (void)document->documentLayout()->documentSize();
        const bool boxOfItsOwn = !tablesOf(*document).empty();
        EXPECT_EQ(boxOfItsOwn, !c.inLine) << c.name;
        QString text = document->toPlainText();
        EXPECT_EQ(text.contains(QChar::ObjectReplacementCharacter), c.inLine && c.outlined)
            << c.name;
        if (!c.inLine)
            continue;
        text.remove(QChar::ObjectReplacementCharacter);
        EXPECT_EQ(text, "Text before 42 after.") << c.name;
        const QTextBlock block = document->findBlock(document->find("42").position());
        ASSERT_EQ(block.layout()->lineCount(), 1) << c.name;
        const QTextLine line = block.layout()->lineAt(0);
        const int at = document->find("42").selectionStart() - block.position();
        const double before = line.cursorToX(at - (c.outlined ? 1 : 0));
        const double after = line.cursorToX(document->find(" after").selectionStart() -
                                            block.position());
        EXPECT_GT(before, 40) << c.name; // after "Text before "
        if (c.outlined) {
            EXPECT_NEAR(after - before, 48, 1.5) << c.name; // the shape's 720 twips
            QFont font(QStringLiteral("Times New Roman"));
            font.setPointSize(12);
            EXPECT_NEAR(line.height(), QFontMetricsF(font).height(), 1.5) << c.name;
        }
    }
}

} // namespace
} // namespace karnowex::rtf::test
