// Pictures: shown at the size the document gives, undecoded until drawn, the \shppict copy
// preferred, metafiles drawn by a PictureDocument, unreadable ones and oversized bitmaps as
// frames.
#include "RtfTestSupport.h"

#include "rtf/Loader.h"
#include "rtf/pictures/PictureDocument.h"
#include "tests/metafile/MetafileBuilder.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QTextDocument>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace karnowex::rtf::test {
namespace {

TEST(Pictures, PngAtGoalSizeTimesScale) {
    const auto document = build(R"({\rtf1 a{\pict\pngblip\picw4\pich3\picwgoal1500\pichgoal750)"
                                R"(\picscalex50\picscaley200 )" +
                                pngHex(4, 3) + "}b}");
    const auto images = imagesOf(*document);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_DOUBLE_EQ(images[0].width(), 50);
    EXPECT_DOUBLE_EQ(images[0].height(), 100);
    // The document holds the encoded bytes; they decode into the picture on demand.
    const QVariant resource =
        document->resource(QTextDocument::ImageResource, QUrl(images[0].name()));
    ASSERT_EQ(resource.userType(), QMetaType::QByteArray);
    EXPECT_EQ(QImage::fromData(resource.toByteArray()).size(), QSize(4, 3));
    EXPECT_EQ(document->toPlainText(), QString("a") + QChar::ObjectReplacementCharacter + "b");
}

// Decoded once, at the size it is shown (not the size it decodes to), and kept as a pixmap: Qt
// would otherwise decode or convert it again at every paint.
TEST(Pictures, PictureDocumentDecodesOnFirstUseAndKeepsAPixmapAtTheShownSize) {
    PictureDocument document;
    document.setPictureScale(1);
    const std::string rtf =
        "{\\rtf1 {\\pict\\pngblip\\picwgoal300\\pichgoal225 " + pngHex(400, 300) + "}}";
    load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), document);
    const QUrl name(imagesOf(document).at(0).name());
    const QVariant first = document.resource(QTextDocument::ImageResource, name);
    ASSERT_EQ(first.userType(), QMetaType::QPixmap);
    EXPECT_EQ(first.value<QPixmap>().size(), QSize(20, 15));
    EXPECT_EQ(first.value<QPixmap>().toImage().pixelColor(10, 7), QColor(Qt::red));
    // The same pixmap, not a second decoding.
    EXPECT_EQ(document.resource(QTextDocument::ImageResource, name).value<QPixmap>().cacheKey(),
              first.value<QPixmap>().cacheKey());
    // At a zoom, decoded again at the new size, sharp.
    document.setPictureScale(2);
    const QPixmap zoomed = document.resource(QTextDocument::ImageResource, name).value<QPixmap>();
    EXPECT_EQ(zoomed.size(), QSize(40, 30));
    EXPECT_DOUBLE_EQ(zoomed.devicePixelRatio(), 2);
    load(QByteArrayView("{\\rtf1 text}"), document);
    EXPECT_FALSE(document.resource(QTextDocument::ImageResource, name).isValid());
}

// A document of `count` pictures, each 100 x 100 pixels shown and red when decoded.
std::string redPictures(int count) {
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < count; ++i)
        rtf += "{\\pict\\pngblip\\picwgoal1500\\pichgoal1500 " + pngHex(10 + i, 10) + "} ";
    return rtf + "}";
}

// The picture shown for `format`, and the colour at its top middle: red where it was decoded,
// the frame's grey where it stands in.
std::pair<QPixmap, QColor> shown(PictureDocument& document, const QTextImageFormat& format) {
    const QPixmap pixmap =
        document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QPixmap>();
    return {pixmap, pixmap.toImage().pixelColor(pixmap.width() / 2, 2)};
}

const QColor kFrameGrey(245, 245, 245);

// Decoding one document's pictures may take so long in all: past it, the pictures not yet
// decoded show as frames, without even being tried, until the document is loaded again.
TEST(Pictures, PastTheDocumentsDecodingTimeThePicturesAreFrames) {
    PictureDocument document;
    document.setPictureScale(1);
    qint64 now = 0;
    document.setClock([&now] { return now += 10; }); // each picture takes 10 ms to decode
    document.setLimits({.drawingMs = 25});
    const std::string rtf = redPictures(5);
    load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), document);
    const auto images = imagesOf(document);
    ASSERT_EQ(images.size(), 5u);
    for (size_t i = 0; i < images.size(); ++i)
        EXPECT_EQ(shown(document, images[i]).second, i < 3 ? QColor(Qt::red) : kFrameGrey) << i;
    EXPECT_EQ(now, 3 * 2 * 10) << "a picture was decoded past the limit";
    // A frame stays a frame; a picture decoded in time is kept.
    EXPECT_EQ(shown(document, images[4]).second, kFrameGrey);
    EXPECT_EQ(shown(document, images[0]).second, QColor(Qt::red));

    load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), document);
    EXPECT_EQ(shown(document, imagesOf(document).at(4)).second, QColor(Qt::red));
}

// Decoding is bounded per step as well, a paint or a slice of the event loop's: past a step's
// time a picture shows as a frame, or after a zoom as it was drawn before, scaled, and is drawn
// in the slices that follow, each asking for a repaint.
TEST(Pictures, PastAStepsTimePicturesShowScaledAndAreDrawnLater) {
    PictureDocument document;
    document.setPictureScale(1);
    qint64 now = 0;
    document.setClock([&now] { return now += 20; }); // each picture takes 20 ms to decode
    document.setLimits({.stepMs = 50});
    const std::string rtf = redPictures(5);
    load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), document);
    const auto images = imagesOf(document);
    ASSERT_EQ(images.size(), 5u);
    int repaints = 0;
    QObject::connect(document.documentLayout(), &QAbstractTextDocumentLayout::update,
                     [&repaints] { ++repaints; });
    const auto paint = [&] {
        std::vector<std::pair<QSize, QColor>> seen;
        for (const QTextImageFormat& image : images) {
            const auto [pixmap, colour] = shown(document, image);
            seen.emplace_back(pixmap.size(), colour);
        }
        return seen;
    };
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };

    // The first paint: three decoded (0, 20, 40 ms spent before each), two frames.
    auto seen = paint();
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].second, i < 3 ? QColor(Qt::red) : kFrameGrey) << i;
    EXPECT_EQ(repaints, 0);
    settle();
    EXPECT_GE(repaints, 1);
    for (const auto& [size, colour] : paint())
        EXPECT_EQ(colour, QColor(Qt::red));

    // A zoom step: three drawn again at the new scale, two shown as before until a slice.
    document.setPictureScale(2);
    seen = paint();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, i < 3 ? QSize(200, 200) : QSize(100, 100)) << i;
        EXPECT_EQ(seen[i].second, QColor(Qt::red)) << i;
    }
    settle();
    for (const auto& [size, colour] : paint())
        EXPECT_EQ(size, QSize(200, 200));
}

// The pixmaps kept at once are bounded: past the bound the longest kept are let go and drawn
// again when they are shown again, so every picture still shows, and memory stays bounded.
TEST(Pictures, PixmapsKeptAtOnceStayWithinTheirBound) {
    PictureDocument document;
    document.setPictureScale(1);
    constexpr qint64 kOnePicture = 100 * 100 * 4;
    document.setLimits({.keptBytes = 2 * kOnePicture + kOnePicture / 2});
    const std::string rtf = redPictures(5);
    load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), document);
    const auto images = imagesOf(document);
    ASSERT_EQ(images.size(), 5u);
    std::vector<qint64> keys;
    for (const QTextImageFormat& image : images) {
        const auto [pixmap, colour] = shown(document, image);
        EXPECT_EQ(colour, QColor(Qt::red));
        EXPECT_LE(document.keptBytes(), 2 * kOnePicture + kOnePicture / 2);
        keys.push_back(pixmap.cacheKey());
    }
    EXPECT_EQ(document.keptBytes(), 2 * kOnePicture);
    // The last two are the ones kept; the first is drawn again.
    EXPECT_EQ(shown(document, images[4]).first.cacheKey(), keys[4]);
    EXPECT_EQ(shown(document, images[3]).first.cacheKey(), keys[3]);
    const auto [again, colour] = shown(document, images[0]);
    EXPECT_NE(again.cacheKey(), keys[0]);
    EXPECT_EQ(colour, QColor(Qt::red));
    EXPECT_LE(document.keptBytes(), 2 * kOnePicture + kOnePicture / 2);
}

TEST(Pictures, ReloadingDropsTheOldPictures) {
    QTextDocument document;
    const std::string first = "{\\rtf1 {\\pict\\pngblip " + pngHex(3, 3) + "}}";
    load(QByteArrayView(first.data(), static_cast<qsizetype>(first.size())), document);
    const QUrl name(imagesOf(document).at(0).name());
    ASSERT_TRUE(document.resource(QTextDocument::ImageResource, name).isValid());
    load(QByteArrayView("{\\rtf1 text}"), document);
    EXPECT_FALSE(document.resource(QTextDocument::ImageResource, name).isValid());
}

TEST(Pictures, NaturalSizeWithoutGoal) {
    const auto document = build("{\\rtf1 {\\pict\\pngblip " + pngHex(7, 5) + "}}");
    const auto images = imagesOf(*document);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_DOUBLE_EQ(images[0].width(), 7);
    EXPECT_DOUBLE_EQ(images[0].height(), 5);
}

// Hex digits are decoded in blocks where they run unbroken; case, line ends and spaces (even
// between the two digits of a byte) at any offset give the same bytes.
TEST(Pictures, HexDecodesTheSameHoweverItIsWritten) {
    const std::string hex = pngHex(9, 7);
    const QByteArray png = QByteArray::fromHex(QByteArray::fromStdString(hex));
    const auto withEvery = [&](size_t step, std::string_view gap, bool upper) {
        std::string out;
        for (size_t i = 0; i < hex.size(); ++i) {
            if (i > 0 && i % step == 0)
                out += gap;
            out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])))
                         : hex[i];
        }
        return out;
    };
    const std::string variants[] = {hex, withEvery(128, "\r\n", true), withEvery(7, "\n", false),
                                    withEvery(33, " ", false), withEvery(17, "\r\n ", true)};
    for (const std::string& variant : variants) {
        const auto document = build("{\\rtf1 {\\pict\\pngblip " + variant + "}}");
        const auto images = imagesOf(*document);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(
            document->resource(QTextDocument::ImageResource, QUrl(images[0].name())).toByteArray(),
            png)
            << variant.substr(0, 40);
    }
}

TEST(Pictures, BinaryData) {
    const QByteArray png = QByteArray::fromHex(QByteArray::fromStdString(pngHex(2, 2)));
    const std::string rtf = "{\\rtf1 {\\pict\\pngblip\\bin" + std::to_string(png.size()) + " " +
                            png.toStdString() + "}}";
    const auto document = build(rtf);
    const auto images = imagesOf(*document);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_DOUBLE_EQ(images[0].width(), 2);
}

TEST(Pictures, ShppictPreferredOverNonshppict) {
    const auto document =
        build("{\\rtf1 {\\*\\shppict{\\pict\\pngblip\\picwgoal300\\pichgoal300 " + pngHex(2, 2) +
              "}}{\\nonshppict{\\pict\\wmetafile8\\picwgoal300\\pichgoal300 0100}}}");
    const auto images = imagesOf(*document);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].name().startsWith("rtf-picture:"));
}

TEST(Pictures, MetafileIsAFrameOfItsSize) {
    const auto document =
        build(R"({\rtf1 {\pict\emfblip\picw2540\pich1270\picwgoal3000\pichgoal1500 01000000}})");
    const auto images = imagesOf(*document);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].name().startsWith("rtf-frame:"));
    EXPECT_DOUBLE_EQ(images[0].width(), 200);
    EXPECT_DOUBLE_EQ(images[0].height(), 100);
    const QVariant frame = document->resource(QTextDocument::ImageResource, QUrl(images[0].name()));
    EXPECT_FALSE(qvariant_cast<QImage>(frame).isNull());
}

TEST(Pictures, FramesAreSharedSoTheirMemoryIsBounded) {
    std::string rtf = "{\\rtf1 ";
    for (int i = 1; i <= 3000; ++i)
        rtf += "{\\pict\\emfblip\\picwgoal" + std::to_string(15 * i) + "\\pichgoal" +
               std::to_string(15 * (3001 - i)) + " 00}";
    const auto images = imagesOf(*build(rtf + "}"));
    ASSERT_EQ(images.size(), 3000u);
    std::set<QString> frames;
    for (const auto& image : images)
        frames.insert(image.name());
    EXPECT_LE(frames.size(), 256u);
    EXPECT_DOUBLE_EQ(images[99].width(), 100); // each still shown at its own size
}

TEST(Pictures, MetafileWithoutGoalUsesHundredthsOfAMillimetre) {
    const auto images = imagesOf(*build(R"({\rtf1 {\pict\wmetafile8\picw2540\pich5080 0100}})"));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_DOUBLE_EQ(images[0].width(), 96);
    EXPECT_DOUBLE_EQ(images[0].height(), 192);
}

// A metafile of a red left half on a transparent right half, as the hex of a \pict group.
std::string halfRedWmfHex() {
    using metafile::test::Wmf;
    Wmf wmf;
    wmf.window(0, 0, 100, 100)
        .pen(Qt::black, 0, 5)
        .brush(QColor(255, 0, 0))
        .words(0x012D, {0})
        .words(0x012D, {1})
        .rectangle(0, 0, 50, 100);
    return wmf.bytes().toHex().toStdString();
}

std::string halfRedEmfHex() {
    using metafile::test::Emf;
    Emf emf(QRect(0, 0, 2540, 2540));
    emf.select(0x80000008).brush(1, QColor(255, 0, 0)).select(1).rectangle(0, 0, 48, 96);
    return emf.bytes().toHex().toStdString();
}

QImage shownImage(PictureDocument& document, const QTextImageFormat& format) {
    return document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
}

TEST(Pictures, PictureDocumentDrawsMetafilesAtTheirShownSize) {
    struct Case {
        const char* name;
        std::string rtf;
    };
    const Case cases[] = {
        {"wmetafile8",
         R"({\rtf1 {\pict\wmetafile8\picwgoal3000\pichgoal1500 )" + halfRedWmfHex() + "}}"},
        {"emfblip", R"({\rtf1 {\pict\emfblip\picwgoal3000\pichgoal1500 )" + halfRedEmfHex() + "}}"},
        {"emfblip beside its wmetafile8",
         R"({\rtf1 {\*\shppict{\pict\emfblip\picwgoal3000\pichgoal1500 )" + halfRedEmfHex() +
             R"(}}{\nonshppict{\pict\wmetafile8\picwgoal3000\pichgoal1500 )" + halfRedWmfHex() +
             "}}}"},
    };
    for (const Case& c : cases) {
        PictureDocument document;
        document.setPictureScale(1); // whatever the screens' pixel ratio
        load(QByteArrayView(c.rtf.data(), static_cast<qsizetype>(c.rtf.size())), document);
        const auto images = imagesOf(document);
        ASSERT_EQ(images.size(), 1u) << c.name;
        EXPECT_TRUE(images[0].name().startsWith("rtf-metafile:")) << c.name;
        const QImage image = shownImage(document, images[0]);
        ASSERT_EQ(image.size(), QSize(200, 100)) << c.name;
        EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 0, 0)) << c.name;
        EXPECT_EQ(image.pixelColor(150, 50).alpha(), 0) << c.name;
        const auto counts = document.drawMetafiles();
        EXPECT_EQ(counts.drawn, 1) << c.name;
        EXPECT_EQ(counts.failed, 0) << c.name;
    }
}

TEST(Pictures, MetafileIsDrawnOnceAndAgainAtANewScale) {
    PictureDocument document;
    const std::string rtf =
        R"({\rtf1 {\pict\wmetafile8\picwgoal1500\pichgoal1500 )" + halfRedWmfHex() + "}}";
    document.setPictureScale(1);
    load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), document);
    const QTextImageFormat format = imagesOf(document).at(0);
    const QImage first = shownImage(document, format);
    EXPECT_EQ(first.size(), QSize(100, 100));
    EXPECT_EQ(shownImage(document, format).cacheKey(), first.cacheKey());
    document.setPictureScale(2);
    const QImage zoomed = shownImage(document, format);
    EXPECT_EQ(zoomed.size(), QSize(200, 200));
    EXPECT_DOUBLE_EQ(zoomed.devicePixelRatio(), 2);
    EXPECT_EQ(zoomed.pixelColor(50, 100), QColor(255, 0, 0));
}

TEST(Pictures, UnreadableMetafileKeepsItsFrame) {
    PictureDocument document;
    // A header that claims to be a Windows metafile of version 9, and a bare record type.
    const std::string rtf = R"({\rtf1 {\pict\wmetafile8\picwgoal1500\pichgoal1500 )"
                            "010009000009"
                            R"(} and {\pict\emfblip\picwgoal1500\pichgoal1500 01000000}})";
    load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), document);
    const auto images = imagesOf(document);
    ASSERT_EQ(images.size(), 2u);
    const QImage first = shownImage(document, images[0]);
    EXPECT_FALSE(first.isNull());
    EXPECT_LE(first.width(), 128); // a frame, drawn small and scaled
    EXPECT_DOUBLE_EQ(images[0].width(), 100);
    EXPECT_EQ(shownImage(document, images[1]).cacheKey(), first.cacheKey()); // one frame shared
    const auto counts = document.drawMetafiles();
    EXPECT_EQ(counts.drawn, 0);
    EXPECT_EQ(counts.failed, 2);
}

TEST(Pictures, EveryMetafileOfTheCorpusIsDrawn) {
    // Charts, diagrams and equations saved by real word processors.
    const char* dir = std::getenv("KARNOWEX_CORPUS");
    const std::filesystem::path corpus = dir && *dir ? dir : KARNOWEX_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    int drawn = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (entry.path().extension() != ".rtf")
            continue;
        const std::string rtf = readFile(entry.path().string());
        PictureDocument document;
        load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), document);
        const auto counts = document.drawMetafiles();
        EXPECT_EQ(counts.failed, 0) << entry.path();
        drawn += counts.drawn;
    }
    EXPECT_GE(drawn, 40);
}

TEST(Pictures, DeviceIndependentBitmap) {
    // A 1x1 24-bit bitmap: 40-byte info header, one pixel padded to four bytes.
    const std::string dib =
        "28000000010000000100000001001800000000000400000000000000000000000000000000000000"
        "0000ff00";
    const auto document = build("{\\rtf1 {\\pict\\dibitmap0\\picw1\\pich1 " + dib + "}}");
    const auto images = imagesOf(*document);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_TRUE(images[0].name().startsWith("rtf-picture:"));
    const QVariant bytes = document->resource(QTextDocument::ImageResource, QUrl(images[0].name()));
    EXPECT_EQ(QImage::fromData(bytes.toByteArray()).size(), QSize(1, 1));
}

TEST(Pictures, PictureInAFieldInstructionIsNotShown) {
    const auto document = build("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE x {\\pict\\pngblip " +
                                pngHex(2, 2) + "}}{\\fldrslt r}}}");
    EXPECT_TRUE(imagesOf(*document).empty());
    EXPECT_EQ(document->toPlainText(), "r");
}

} // namespace
} // namespace karnowex::rtf::test
