// Metafiles that lie: each ends quickly with what was drawn before the lie, in bounded memory.
#include "tests/metafile/PlayerTestSupport.h"

#include <functional>

namespace karnowex::metafile::test {
namespace {

const QColor kBlue(0, 0, 255);

Emf blueFill() {
    Emf emf(QRect(0, 0, 2540, 2540));
    // The left half is painted before any false record is appended, so every case has something
    // honest to keep.
    emf.select(0x80000008).brush(1, kBlue).select(1).rectangle(0, 0, 48, 96);
    return emf;
}

// A StretchDIBits record whose 32-bit bitmap claims `width` x `height` with four bytes of pixels.
Fields stretchDibits(int width, int height) {
    // The offsets and the four bytes of pixel data are true, and only the dimensions are false. At
    // 60000 x 60000 and four bytes a pixel they would ask for 14.4 GB.
    Fields f;
    f.i32(0).i32(0).i32(1).i32(1).i32(0).i32(0).i32(0).i32(0).i32(width).i32(height)
        .u32(80).u32(40).u32(120).u32(4).u32(0).u32(0x00CC0020).i32(96).i32(96)
        .u32(40).i32(width).i32(height).u16(1).u16(32).u32(0).u32(0).i32(0).i32(0)
        .u32(0).u32(0).u32(0);
    return f;
}

TEST(HostileMetafile, NotAMetafileDrawsNothing) {
    // The last two begin as a Windows and an enhanced metafile do, but stop after 5 and 7 bytes,
    // inside their headers.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("{\\rtf1 hello}"),
                                    QByteArray::fromHex("0100090000"),
                                    QByteArray::fromHex("01000000580000")}) {
        Outcome outcome;
        EXPECT_TRUE(render(bytes, QSize(10, 10), &outcome).isNull());
        EXPECT_FALSE(outcome.drawn);
        EXPECT_EQ(probe(bytes).format, Format::None);
    }
}

TEST(HostileMetafile, EndsWithWhatWasDrawnBeforeTheLie) {
    struct Case {
        const char* name;
        std::function<void(Emf&)> lie;
        // Expected where playing stops early: at a record that runs past the file, and within
        // 1,100,000 records. In the other cases each record is framed correctly and only its
        // contents are false, so playing goes on to the end.
        bool truncated;
    };
    const Case cases[] = {
        {"record longer than the file", [](Emf& e) { e.raw(Fields().u32(43).u32(0x1000).i32(0).data()); }, true},
        {"polygon of more points than it holds",
         [](Emf& e) { e.record(86, Fields().i32(0).i32(0).i32(1).i32(1).u32(0x7FFFFFFF)); }, false},
        {"text longer than its record",
         [](Emf& e) {
             e.record(84, Fields().i32(0).i32(0).i32(0).i32(0).u32(1).f32(1).f32(1).i32(0).i32(0)
                              .u32(0x40000000).u32(76).u32(0));
         }, false},
        {"a million records",
         [](Emf& e) {
             for (int i = 0; i < 1'100'000; ++i)
                 e.ints(18, {1});
         }, true},
        {"saved a hundred thousand times",
         [](Emf& e) {
             for (int i = 0; i < 100'000; ++i)
                 e.record(33);
             // The first restore reaches back through almost all the saved states, the second
             // names a state that was not saved.
             e.ints(34, {-99'999}).ints(34, {5'000'000});
         }, false},
        {"objects beyond any table",
         [](Emf& e) { e.brush(0x7FFFFFF0, Qt::red).select(0x7FFFFFF0).ints(40, {-1}); }, false},
        {"huge extents",
         [](Emf& e) {
             // One unit becomes 0x7FFFFFFF pixels, so the corners overflow 32 bits once mapped.
             // The later extents of 0 would be a divisor in that mapping.
             e.ints(17, {8}).ints(9, {1, 1}).ints(11, {0x7FFFFFFF, 0x7FFFFFFF})
                 .rectangle(-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF)
                 .ints(9, {0, 0}).ints(42, {0, 0, 0x7FFFFFFF, 1});
         }, false},
        {"degenerate world transform",
         [](Emf& e) {
             // A matrix of zeros flattens everything to a point and has no inverse. In the next
             // one, 1e38 * 10 is beyond the range of a float.
             e.record(35, Fields().f32(0).f32(0).f32(0).f32(0).f32(0).f32(0))
                 .record(35, Fields().f32(1e38f).f32(1e38f).f32(1e38f).f32(1e38f).f32(0).f32(0))
                 .rectangle(0, 0, 10, 10);
         }, false},
        {"giant bitmap", [](Emf& e) { e.record(81, stretchDibits(60000, 60000)); }, false},
        {"bitmap larger than its pixels",
         [](Emf& e) {
             // Each claims 4000 * 4000 * 4 = 64 MB, so memory taken on the strength of the claim
             // would add up to 64 GB.
             for (int i = 0; i < 1000; ++i)
                 e.record(81, stretchDibits(4000, 4000));
         }, false},
        {"wide polyline of 200,000 points",
         [](Emf& e) {
             Fields f;
             f.i32(0).i32(0).i32(96).i32(96).u32(200'000);
             for (int i = 0; i < 200'000; ++i)
                 f.i16(static_cast<qint16>(i % 97)).i16(static_cast<qint16>((i * 7) % 97));
             e.pen(2, Qt::red, 40).select(2).record(87, f);
         }, false},
        {"label of a million characters",
         [](Emf& e) { e.textW(0, 0, QString(1'000'000, QChar(u'Ж'))); }, false},
    };
    for (const Case& c : cases) {
        Emf emf = blueFill();
        c.lie(emf);
        Outcome outcome;
        const QImage image = render(emf.bytes(), QSize(96, 96), &outcome);
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_TRUE(outcome.drawn) << c.name;
        EXPECT_EQ(outcome.truncated, c.truncated) << c.name;
        // Inside the rectangle painted before the false record, away from its edges.
        EXPECT_TRUE(isColour(image, 24, 48, kBlue)) << c.name;
    }
}

TEST(HostileMetafile, WindowsMetafileLies) {
    struct Case {
        const char* name;
        // Lengths are in 16-bit words. The polygon's 4 and the text's 7 are true and only their
        // counts are false. A length of 0 would keep a reader on the same record for ever.
        QByteArray tail; // records after a good rectangle, in place of the end of the file
    };
    const Case cases[] = {
        {"record longer than the file", Fields().u32(0x7FFFFFFF).u16(0x041B).data()},
        {"record of no length", Fields().u32(0).u16(0x041B).data()},
        {"polygon of more points than it holds", Fields().u32(4).u16(0x0324).u16(0xFF00).data()},
        {"text longer than its record",
         Fields().u32(7).u16(0x0A32).i16(0).i16(0).u16(0xFFFF).u16(0).data()},
        {"save without end", [] {
             Fields f;
             for (int i = 0; i < 200'000; ++i)
                 f.u32(3).u16(0x001E);
             return f.data();
         }()},
    };
    for (const Case& c : cases) {
        Wmf wmf;
        // Objects are numbered in order of creation, so 0 is the pen and 1 the brush. The window
        // matches the picture's size, so one unit is one pixel.
        wmf.window(0, 0, 100, 100).pen(Qt::black, 0, 5).brush(kBlue).select(0).select(1)
            .rectangle(0, 0, 50, 100);
        QByteArray bytes = wmf.bytes();
        // Without it the tail is read as the next record. The size in the file header is not
        // adjusted and does not count the tail.
        bytes.chop(6); // the end-of-file record
        bytes += c.tail;
        Outcome outcome;
        const QImage image = render(bytes, QSize(100, 100), &outcome);
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_TRUE(isColour(image, 25, 50, kBlue)) << c.name;
    }
}

} // namespace
} // namespace karnowex::metafile::test
