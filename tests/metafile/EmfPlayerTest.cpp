// Enhanced metafiles: the frame mapped onto the picture, map modes, the world transform,
// paths, clipping, saved states, UTF-16 text and bitmaps.
#include "tests/metafile/PlayerTestSupport.h"

#include <QPainter>
#include <functional>

namespace karnowex::metafile::test {
namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0);
// The high bit marks a stock object, which can be selected without a record that creates it.
constexpr quint32 kNullPen = 0x80000008;

// A 96 x 96 pixel picture (an inch), a null pen and a blue brush in slot 1.
Emf blueFill() {
    // With no outline, a filled shape ends at its own edges, and points near them can be checked
    // for plain blue or nothing. Tests append their records to the returned builder.
    Emf emf(QRect(0, 0, 2540, 2540));
    emf.select(kNullPen).brush(1, kBlue).select(1);
    return emf;
}

TEST(EmfPlayer, FrameGivesTheSizeAndFillsThePicture) {
    Emf emf = blueFill();
    emf.rectangle(0, 0, 48, 96);
    const QByteArray bytes = emf.bytes();
    EXPECT_EQ(probe(bytes).format, Format::Emf);
    // The builder writes QRect's right edge, 2539 for a width of 2540. Taken as a plain
    // difference, that is 2539 * 96 / 2540 = 95.96 pixels, hence the tolerance.
    EXPECT_NEAR(probe(bytes).size.width(), 96, 0.5);
    // Drawn at twice its size, the rectangle still covers the left half.
    Outcome outcome;
    // The edge at 48 of 96 moves to 96 of 192, so x = 40 lies inside the rectangle and x = 150
    // outside.
    const QImage image = render(bytes, QSize(192, 192), &outcome);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(outcome.drawn);
    EXPECT_TRUE(isColour(image, 40, 96, kBlue));
    EXPECT_TRUE(isEmpty(image, 150, 96));
}

TEST(EmfPlayer, PlaysIntoThePaintersOwnMappingAndClip) {
    Emf emf = blueFill();
    emf.rectangle(0, 0, 96, 96);
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(100, 100);
    // Set after the translation, so in image pixels the clip spans 100 to 148 across and 100 to
    // 196 down. The picture itself would reach 196 both ways, which puts (170, 150) inside the
    // picture but outside the clip.
    painter.setClipRect(0, 0, 48, 96);
    EXPECT_TRUE(play(emf.bytes(), painter, QRectF(0, 0, 96, 96)).drawn);
    painter.end();
    EXPECT_TRUE(isColour(image, 120, 150, kBlue));
    EXPECT_TRUE(isEmpty(image, 170, 150)); // the caller's clip
    EXPECT_TRUE(isEmpty(image, 50, 50));   // the caller's translation
}

TEST(EmfPlayer, MappingAndWorldTransform) {
    // `drawn` is in the logical units each case sets up, while `inside` and `outside` are pixels
    // of the 96 x 96 picture.
    struct Case {
        const char* name;
        std::function<void(Emf&)> setUp;
        QRect drawn;
        QPoint inside, outside;
    };
    const Case cases[] = {
        {"anisotropic window", [](Emf& e) {
             // 1000 units cover 96 pixels, so a left edge at 500 falls on pixel 48 and only the
             // right half is filled.
             e.ints(17, {8}).ints(9, {1000, 1000}).ints(11, {96, 96});
         }, QRect(500, 0, 500, 1000), {72, 48}, {24, 48}},
        {"metric, y up", [](Emf& e) {
             // Hundredths of a millimetre with the origin moved to the bottom left.
             e.ints(17, {3}).ints(12, {0, 96});
         }, QRect(0, 0, 1270, 1270), {24, 72}, {24, 24}},
        {"world scale", [](Emf& e) {
             // Halving both axes shrinks the full square to the upper left quarter, 48 pixels a
             // side.
             e.record(35, Fields().f32(0.5f).f32(0).f32(0).f32(0.5f).f32(0).f32(0));
         }, QRect(0, 0, 96, 96), {24, 24}, {72, 72}},
        {"world translate, multiplied", [](Emf& e) {
             // The shift of 48 moves a rectangle over the left half onto the right half.
             e.record(36, Fields().f32(1).f32(0).f32(0).f32(1).f32(48).f32(0).u32(2));
         }, QRect(0, 0, 48, 96), {72, 48}, {24, 48}},
    };
    for (const Case& c : cases) {
        Emf emf = blueFill();
        c.setUp(emf);
        // Edges are worked out from the size because QRect::right() and bottom() lie one unit
        // short of left + width and top + height.
        emf.rectangle(c.drawn.left(), c.drawn.top(), c.drawn.left() + c.drawn.width(),
                      c.drawn.top() + c.drawn.height());
        const QImage image = render(emf.bytes(), QSize(96, 96));
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_TRUE(isColour(image, c.inside.x(), c.inside.y(), kBlue)) << c.name;
        EXPECT_TRUE(isEmpty(image, c.outside.x(), c.outside.y())) << c.name;
    }
}

TEST(EmfPlayer, PiesTurnCounterClockwiseOnThePageWhicheverWayYPoints) {
    // From the right-hand radial to the upper one: the upper right quarter, as seen.
    struct Case {
        const char* name;
        std::function<void(Emf&)> setUp;
        QRect box;
        QPoint start, end;
    };
    // Both cases name the same two points on the page. With y up, the window's origin at 96 and
    // its height of -96 turn y = 96 into pixel row 0, so the end (48, 96) is the top centre, just
    // as (48, 0) is with y down.
    const Case cases[] = {
        {"y down", [](Emf&) {}, QRect(0, 0, 96, 96), {96, 48}, {48, 0}},
        {"y up", [](Emf& e) { e.ints(17, {8}).ints(9, {96, -96}).ints(11, {96, 96}).ints(10, {0, 96}); },
         QRect(0, 0, 96, 96), {96, 48}, {48, 96}},
    };
    for (const Case& c : cases) {
        Emf emf = blueFill();
        c.setUp(emf);
        emf.ints(47, {c.box.left(), c.box.top(), c.box.left() + c.box.width(),
                      c.box.top() + c.box.height(), c.start.x(), c.start.y(), c.end.x(), c.end.y()});
        const QImage image = render(emf.bytes(), QSize(96, 96));
        // Turning the wrong way would fill the other three quarters instead: this point would be
        // empty and the two below would be blue.
        EXPECT_TRUE(isColour(image, 70, 26, kBlue)) << c.name;
        EXPECT_TRUE(isEmpty(image, 26, 26)) << c.name;
        EXPECT_TRUE(isEmpty(image, 70, 70)) << c.name;
    }
}

TEST(EmfPlayer, PathIsFilledWhenClosed) {
    Emf emf = blueFill();
    Fields triangle;
    // Bounds, a count of three, then the 16-bit corners (0, 0), (96, 0) and (0, 96). The slanted
    // side runs where x + y = 96, so (20, 20) is inside and (80, 80) outside.
    triangle.i32(0).i32(0).i32(96).i32(96).u32(3).i16(0).i16(0).i16(96).i16(0).i16(0).i16(96);
    // The order matters: the polygon is gathered between the two bare records, and the last one
    // paints what they enclose.
    emf.record(59).record(86, triangle).record(60).ints(62, {0, 0, 96, 96});
    const QImage image = render(emf.bytes(), QSize(96, 96));
    EXPECT_TRUE(isColour(image, 20, 20, kBlue));
    EXPECT_TRUE(isEmpty(image, 80, 80));
}

TEST(EmfPlayer, ShapesInsideAPathAreNotDrawnUntilItIsFilled) {
    Emf emf = blueFill();
    emf.record(59).rectangle(0, 0, 96, 96).record(68); // begun, then abandoned
    const QImage image = render(emf.bytes(), QSize(96, 96));
    // Counts over the whole picture, so a stray outline would be noticed as well as a fill.
    EXPECT_EQ(inkIn(image, image.rect()), 0);
}

TEST(EmfPlayer, ClipAndSavedStates) {
    Emf emf = blueFill();
    emf.brush(2, kRed)
        .record(33)                       // save: blue, unclipped
        .select(2).ints(30, {0, 0, 48, 48}) // red, clipped to the top left
        .rectangle(0, 0, 96, 48)
        .ints(34, {-1})                   // restore
        .ints(29, {0, 48, 48, 96})        // exclude the bottom left
        .rectangle(0, 48, 96, 96);
    // Of the red rectangle only the clipped left half shows. The restore has to bring back both
    // brush and clip: with the red brush kept, (72, 72) would be red, and with the old clip kept,
    // it would be empty.
    const QImage image = render(emf.bytes(), QSize(96, 96));
    EXPECT_TRUE(isColour(image, 24, 24, kRed));
    EXPECT_TRUE(isEmpty(image, 72, 24));
    EXPECT_TRUE(isEmpty(image, 24, 72));
    EXPECT_TRUE(isColour(image, 72, 72, kBlue));
}

TEST(EmfPlayer, WideTextIsDrawnAndReported) {
    Emf emf(QRect(0, 0, 10160, 2540));
    // A frame of 10160 is four inches, or 384 pixels, wide. The negative height asks for
    // characters 40 units high, not for line cells of that height.
    emf.font(1, -40, 204).select(1).ints(24, {0}).textW(10, 10, QStringLiteral("Счёт №1"));
    Outcome outcome;
    const QImage image = render(emf.bytes(), QSize(384, 96), &outcome);
    // The reported string shows how the text was decoded, and the ink counts show that it was
    // drawn. Counting ink avoids depending on the exact shapes of an installed font.
    EXPECT_EQ(outcome.text, QStringLiteral("Счёт №1"));
    EXPECT_GT(inkIn(image, QRect(10, 10, 200, 50)), 50);
    // Letters 40 units high that start at y = 10 have to end above row 60, so text far too large
    // or too low fails here.
    EXPECT_EQ(inkIn(image, QRect(0, 60, 384, 36)), 0);
}

TEST(EmfPlayer, SmallTextOutInEightAndSixteenBits) {
    struct Case {
        quint32 options; // ETO_NO_RECT, and ETO_SMALL_CHARS for eight-bit text
        QByteArray text;
    };
    const Case cases[] = {
        {0x100 | 0x200, "\xD1\xF7\xB8\xF2"},
        {0x100, Fields().utf16(QStringLiteral("Счёт")).data()},
    };
    for (const Case& c : cases) {
        Emf emf(QRect(0, 0, 10160, 2540));
        // Eight-bit text has no encoding of its own: the charset of the selected font, 204,
        // decides how its bytes are read.
        emf.font(1, -40, 204).select(1);
        // The record counts characters, not bytes: 4 bytes make 4 characters in the first case, 8
        // bytes make 4 in the second.
        const qsizetype count = c.options & 0x200 ? c.text.size() : c.text.size() / 2;
        // The text follows the scales directly, since both cases set the option that leaves the
        // rectangle out.
        emf.record(108, Fields().i32(10).i32(10).u32(static_cast<quint32>(count)).u32(c.options)
                            .u32(1).f32(1).f32(1).bytes(c.text));
        Outcome outcome;
        const QImage image = render(emf.bytes(), QSize(384, 96), &outcome);
        EXPECT_EQ(outcome.text, QStringLiteral("Счёт")) << c.options;
        EXPECT_GT(inkIn(image, QRect(10, 10, 150, 50)), 50) << c.options;
    }
}

TEST(EmfPlayer, FontWidthWidensTheText) {
    // Returns the rightmost column with ink. Each text starts at the same x, so a larger result
    // means wider text. A blank picture gives 0, and with a natural width of 0 the last comparison
    // could not hold.
    const auto inkWidth = [](int width) {
        Emf emf(QRect(0, 0, 10160, 2540));
        // Spelled out by hand because Emf::font() writes a width of 0, which leaves the face its
        // natural proportions.
        Fields f;
        f.u32(1).i32(-40).i32(width).i32(0).i32(0).i32(400).u8(0).u8(0).u8(0).u8(204).u8(0).u8(0)
            .u8(0).u8(0x22);
        QByteArray face = Fields().utf16("Arial").data();
        // The face name fills a fixed field of 32 UTF-16 units, so it is padded with zeros to 64
        // bytes.
        face.resize(64, '\0');
        emf.record(82, f.bytes(face)).select(1).textW(10, 10, QStringLiteral("Итого"));
        const QImage image = render(emf.bytes(), QSize(384, 96));
        int right = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 0)
                    right = std::max(right, x);
        return right;
    };
    const int natural = inkWidth(0);
    EXPECT_GT(inkWidth(40), natural + 20);
    EXPECT_LT(inkWidth(8), natural - 20);
}

TEST(EmfPlayer, StretchDibitsDrawsRowsBottomUp) {
    // 2 x 2, 24 bits: the bottom row (red, green) comes first, each row padded to 8 bytes.
    const QByteArray pixels = QByteArray::fromHex("0000ff00ff000000" "ff0000ffffff0000");
    // Just the info header, because the record locates header and pixels separately.
    const QByteArray info = dib(2, 2, 24, {}).left(40);
    Fields f;
    // Offsets count from the start of the record, including its type and length: 8 + 72 bytes of
    // fixed fields put the header at 80, and its 40 bytes put the pixels at 120.
    f.i32(0).i32(0).i32(95).i32(95)             // bounds
        .i32(0).i32(0).i32(0).i32(0).i32(2).i32(2) // destination and source corners, source size
        .u32(80).u32(40).u32(120).u32(static_cast<quint32>(pixels.size()))
        .u32(0).u32(0x00CC0020).i32(96).i32(96)
        .bytes(info).bytes(pixels);
    Emf emf;
    emf.record(81, f);
    const QImage image = render(emf.bytes(), QSize(96, 96));
    EXPECT_TRUE(isColour(image, 20, 76, kRed));
    EXPECT_TRUE(isColour(image, 76, 76, kGreen));
    EXPECT_TRUE(isColour(image, 20, 20, kBlue));
    EXPECT_TRUE(isColour(image, 76, 20, Qt::white));
}

TEST(EmfPlayer, PlusRecordsInCommentsAreSkipped) {
    Emf emf = blueFill();
    Fields comment;
    // The comment claims 16 bytes of data but holds 12. The length of the record around it is
    // right, so the rectangle after it can still be found.
    comment.u32(16).u32(0x2B464D45).u32(0x4001).u32(0xFFFFFFFF); // an EMF+ header, cut short
    emf.record(70, comment).rectangle(0, 0, 96, 96);
    const QImage image = render(emf.bytes(), QSize(96, 96));
    EXPECT_TRUE(isColour(image, 48, 48, kBlue));
}

} // namespace
} // namespace karnowex::metafile::test
