// Shapes: a drawing shape (\shp by its shapeType, Word 95's \do) is drawn as a picture at its
// size, with its fill and line, in place of its fallback; a picture that gives no size of its
// own takes its shape's.
#include "RtfTestSupport.h"

#include "rtf/Loader.h"
#include "rtf/pictures/PictureDocument.h"

#include <QImage>
#include <QPixmap>
#include <QTextDocument>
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
        EXPECT_EQ(document.toPlainText(), QString("a") + QChar::ObjectReplacementCharacter + "b")
            << c.name;
        const auto images = imagesOf(document);
        ASSERT_EQ(images.size(), 1u) << c.name;
        EXPECT_EQ(QSizeF(images[0].width(), images[0].height()), c.size) << c.name;
        const QImage image =
            document.resource(QTextDocument::ImageResource, QUrl(images[0].name()))
                .value<QPixmap>()
                .toImage();
        ASSERT_EQ(image.size(), c.size.toSize()) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_EQ(image.pixelColor(p.at), p.colour) << c.name << " at " << p.at.x() << ","
                                                        << p.at.y();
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
        {"a hidden shape", R"({\rtf1 a{\v{\shp{\*\shpinst\shpleft0\shptop0\shpright1440)"
                           R"(\shpbottom1440)" + sp("shapeType", "1") + "}}}b}",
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

} // namespace
} // namespace karnowex::rtf::test
