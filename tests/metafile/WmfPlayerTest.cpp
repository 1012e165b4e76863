// Windows metafiles: the window mapped onto the picture, objects in the lowest free slot,
// text in the font's character set, bitmaps.
#include "tests/metafile/PlayerTestSupport.h"

namespace karnowex::metafile::test {
namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 128, 0);

// A null pen (object 0) and a red brush (object 1), both selected.
Wmf& redFill(Wmf& wmf) {
    return wmf.pen(Qt::black, 0, 5).brush(kRed).select(0).select(1);
}

TEST(WmfPlayer, PlaceableHeaderGivesTheSizeAndTheFrame) {
    Wmf wmf(QRect(0, 0, 1000, 1000), 1000);
    redFill(wmf).rectangle(0, 0, 500, 1000);
    const QByteArray bytes = wmf.bytes();
    const Header header = probe(bytes);
    EXPECT_EQ(header.format, Format::Wmf);
    EXPECT_NEAR(header.size.width(), 96, 0.5);

    Outcome outcome;
    const QImage image = render(bytes, QSize(100, 100), &outcome);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(outcome.drawn);
    EXPECT_FALSE(outcome.truncated);
    EXPECT_TRUE(isColour(image, 25, 50, kRed));
    EXPECT_TRUE(isEmpty(image, 75, 50));
}

TEST(WmfPlayer, WindowOriginAndExtentMapOntoThePicture) {
    struct Case {
        const char* name;
        QRect window; // a negative height turns the y axis up
        QRect drawn;
        QPoint inside, outside; // on a 200 x 100 image
    };
    const Case cases[] = {
        {"offset window", QRect(100, 100, 200, 100), QRect(200, 100, 100, 100), {150, 50}, {50, 50}},
        {"y up", QRect(0, 100, 100, -100), QRect(0, 0, 100, 50), {100, 75}, {100, 25}},
        {"scaled", QRect(0, 0, 20, 10), QRect(0, 0, 10, 5), {50, 25}, {150, 75}},
    };
    for (const Case& c : cases) {
        Wmf wmf;
        wmf.window(c.window.x(), c.window.y(), c.window.width(), c.window.height());
        redFill(wmf).rectangle(c.drawn.left(), c.drawn.top(), c.drawn.left() + c.drawn.width(),
                               c.drawn.top() + c.drawn.height());
        const QImage image = render(wmf.bytes(), QSize(200, 100));
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_TRUE(isColour(image, c.inside.x(), c.inside.y(), kRed)) << c.name;
        EXPECT_TRUE(isEmpty(image, c.outside.x(), c.outside.y())) << c.name;
    }
}

TEST(WmfPlayer, TextIsDecodedByTheFontsCharacterSet) {
    struct Case {
        quint8 charset;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {204, "\xC8\xF2\xEE\xE3\xEE", QStringLiteral("Итого")},
        {1, "\xD1\xF7\xB8\xF2", QStringLiteral("Счёт")},
        {0, "caf\xE9 \x93x\x94", QStringLiteral("café “x”")},
    };
    for (const Case& c : cases) {
        Wmf wmf;
        wmf.window(0, 0, 400, 100).font(-40, c.charset).select(0).extTextOut(10, 10, c.bytes);
        Outcome outcome;
        const QImage image = render(wmf.bytes(), QSize(400, 100), &outcome);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(outcome.text, c.text) << int(c.charset);
        // Drawn below and right of the reference point (top alignment), nowhere else.
        EXPECT_GT(inkIn(image, QRect(10, 10, 200, 50)), 50) << int(c.charset);
        EXPECT_EQ(inkIn(image, QRect(0, 60, 400, 40)), 0) << int(c.charset);
    }
}

TEST(WmfPlayer, TextAlignmentPlacesTheTextAroundItsPoint) {
    // TA_RIGHT | TA_BOTTOM: the text ends at the point and sits above it.
    Wmf wmf;
    wmf.window(0, 0, 400, 100).font(-40, 204).select(0).words(0x012E, {2 | 8})
        .extTextOut(390, 90, "\xC8\xF2\xEE\xE3\xEE");
    const QImage image = render(wmf.bytes(), QSize(400, 100));
    EXPECT_GT(inkIn(image, QRect(200, 40, 190, 50)), 50);
    EXPECT_EQ(inkIn(image, QRect(0, 0, 150, 100)), 0);
}

// A font's escapement turns the label counter-clockwise in the window's own terms: under a window
// whose y axis goes up (as charts' are), 2700 reads upwards from its point, inside the picture,
// where a y axis going down needs 900 for the same label.
TEST(WmfPlayer, RotatedTextTurnsWithTheWindow) {
    struct Case {
        const char* name;
        QRect window; // a negative height turns the y axis up
        int escapement;
        QPoint at; // logical
    };
    // On a 200 x 200 picture, the point is at (40, 180); the label must go up from it.
    const Case cases[] = {
        {"y up, 2700", QRect(0, 1000, 1000, -1000), 2700, {200, 100}},
        {"y down, 900", QRect(0, 0, 1000, 1000), 900, {200, 900}},
    };
    for (const Case& c : cases) {
        Wmf wmf;
        wmf.window(c.window.x(), c.window.y(), c.window.width(), c.window.height())
            .font(-120, 204, "Arial", 400, c.escapement)
            .select(0)
            .extTextOut(c.at.x(), c.at.y(), "\xC8\xF2\xEE\xE3\xEE");
        const QImage image = render(wmf.bytes(), QSize(200, 200));
        ASSERT_FALSE(image.isNull()) << c.name;
        // Glyphs stand to the right of an upward baseline when the point is their top.
        EXPECT_GT(inkIn(image, QRect(40, 60, 30, 120)), 100) << c.name;
        EXPECT_EQ(inkIn(image, QRect(0, 0, 38, 200)), 0) << c.name;
        EXPECT_EQ(inkIn(image, QRect(0, 182, 200, 18)), 0) << c.name;
    }
}

TEST(WmfPlayer, DeletedSlotsAreReused) {
    // Brush A takes slot 0 and is deleted; brush B then takes slot 0 too.
    Wmf wmf;
    wmf.window(0, 0, 100, 100).brush(kRed).words(0x01F0, {0}).brush(kBlue).pen(Qt::black, 0, 5)
        .select(0).select(1).rectangle(0, 0, 100, 100);
    const QImage image = render(wmf.bytes(), QSize(100, 100));
    EXPECT_TRUE(isColour(image, 50, 50, kBlue));
}

TEST(WmfPlayer, StretchDibDrawsAOneBitBitmap) {
    // Eight pixels in one row: four of palette entry 1, four of entry 0.
    const QByteArray pixels = QByteArray::fromHex("F0000000");
    const QByteArray bitmap = dib(8, 1, 1, pixels, {kRed, kBlue});
    Fields f;
    f.u32(0x00CC0020).u16(0).i16(1).i16(8).i16(0).i16(0).i16(10).i16(80).i16(0).i16(0).bytes(bitmap);
    Wmf wmf;
    wmf.window(0, 0, 80, 10).record(0x0F43, f);
    const QImage image = render(wmf.bytes(), QSize(80, 10));
    EXPECT_TRUE(isColour(image, 10, 5, kBlue));
    EXPECT_TRUE(isColour(image, 70, 5, kRed));
}

TEST(WmfPlayer, StretchDibDrawsARunLengthBitmap) {
    // Eight pixels a row, two rows: a run of four of entry 1 and a literal run (3 x entry 0, then
    // entry 1) for the bottom row, then the end of the bitmap: the top row stays as it was.
    struct Case {
        int bits, compression;
        QByteArray pixels;
    };
    const Case cases[] = {
        {8, 1, QByteArray::fromHex("040100040000000100000001")},
        {4, 2, QByteArray::fromHex("0411000400010000" "0001")},
    };
    for (const Case& c : cases) {
        const QByteArray dibBytes =
            dib(8, 2, c.bits, c.pixels, {kRed, kBlue}, static_cast<quint32>(c.compression));
        Fields f;
        f.u32(0x00CC0020).u16(0).i16(2).i16(8).i16(0).i16(0).i16(20).i16(80).i16(0).i16(0).bytes(dibBytes);
        Wmf wmf;
        wmf.window(0, 0, 80, 20).record(0x0F43, f);
        const QImage image = render(wmf.bytes(), QSize(80, 20));
        ASSERT_FALSE(image.isNull()) << c.bits;
        EXPECT_TRUE(isColour(image, 15, 15, kBlue)) << c.bits;  // the run, bottom row
        EXPECT_TRUE(isColour(image, 55, 15, kRed)) << c.bits;   // the literal's first pixel
        EXPECT_TRUE(isColour(image, 75, 15, kBlue)) << c.bits;  // the literal's last
        EXPECT_TRUE(isColour(image, 15, 2, Qt::white)) << c.bits; // the top row, untouched
    }
}

TEST(WmfPlayer, RegionsClipAndFill) {
    // A region of two bands: the top left quarter, and the bottom right one.
    Fields region;
    region.u16(0).u16(6).u32(0).u16(0).u16(2).u16(4).i16(0).i16(0).i16(100).i16(100)
        .u16(2).i16(0).i16(50).i16(0).i16(50).u16(2)
        .u16(2).i16(50).i16(100).i16(50).i16(100).u16(2);
    Wmf wmf;
    wmf.window(0, 0, 100, 100);
    redFill(wmf)                          // pen 0, red brush 1
        .record(0x06FF, region)           // region 2
        .words(0x012C, {2})               // the clip
        .words(0x041B, {100, 100, 0, 0}); // a red rectangle over everything
    const QImage image = render(wmf.bytes(), QSize(100, 100));
    EXPECT_TRUE(isColour(image, 25, 25, kRed));
    EXPECT_TRUE(isColour(image, 75, 75, kRed));
    EXPECT_TRUE(isEmpty(image, 75, 25));
    EXPECT_TRUE(isEmpty(image, 25, 75));

    Wmf blue; // region 0 filled with brush 1
    blue.window(0, 0, 100, 100).record(0x06FF, region).brush(kBlue).words(0x0228, {0, 1});
    const QImage filled = render(blue.bytes(), QSize(100, 100));
    EXPECT_TRUE(isColour(filled, 25, 25, kBlue));
    EXPECT_TRUE(isEmpty(filled, 75, 25));
}

TEST(WmfPlayer, PieFillsTheQuarterBetweenItsRadials) {
    // From three o'clock counter-clockwise to twelve: the upper right quarter.
    Wmf wmf;
    wmf.window(0, 0, 100, 100);
    redFill(wmf).words(0x081A, {0, 50, 50, 100, 100, 100, 0, 0});
    const QImage image = render(wmf.bytes(), QSize(100, 100));
    EXPECT_TRUE(isColour(image, 70, 30, kRed));
    EXPECT_TRUE(isEmpty(image, 30, 30));
    EXPECT_TRUE(isEmpty(image, 70, 70));
}

TEST(WmfPlayer, HatchedAndNullBrushes) {
    Wmf wmf;
    wmf.window(0, 0, 100, 100).pen(Qt::black, 0, 5).select(0)
        .brush(kGreen, 2, 4).select(1).words(0x0102, {1}) // cross hatch, transparent background
        .rectangle(0, 0, 50, 100)
        .brush(kRed, 1).select(2).rectangle(50, 0, 100, 100); // the null brush fills nothing
    const QImage image = render(wmf.bytes(), QSize(100, 100));
    const int hatched = inkIn(image, QRect(0, 0, 50, 100));
    EXPECT_GT(hatched, 200);
    EXPECT_LT(hatched, 50 * 100 / 2);
    EXPECT_EQ(inkIn(image, QRect(52, 0, 48, 100)), 0);
}

TEST(WmfPlayer, SaveAndRestoreBringBackBrushAndClip) {
    Wmf wmf;
    wmf.window(0, 0, 100, 100);
    redFill(wmf).brush(kBlue).record(0x001E)           // save with red selected
        .select(2).words(0x0416, {100, 50, 0, 0})     // blue, clipped to the left half
        .rectangle(0, 0, 100, 50)
        .words(0x0127, {-1})                          // restore: red, no clip
        .rectangle(0, 50, 100, 100);
    const QImage image = render(wmf.bytes(), QSize(100, 100));
    EXPECT_TRUE(isColour(image, 25, 25, kBlue));
    EXPECT_TRUE(isEmpty(image, 75, 25));
    EXPECT_TRUE(isColour(image, 75, 75, kRed));
}

} // namespace
} // namespace karnowex::metafile::test
