// Hostile input degrades the output, never the process: each case must load, keep the text
// around the damage, and finish quickly (the test's time limit is the check for hangs).
#include "RtfTestSupport.h"

#include "rtf/Loader.h"
#include "rtf/Model.h"
#include "rtf/build/DocumentBuilder.h"
#include "rtf/build/HeightBudget.h"
#include "rtf/build/PlainText.h"
#include "rtf/build/WordBreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <filesystem>
#include <gtest/gtest.h>

namespace karnowex::rtf::test {
namespace {

// Joins the piece to itself the given number of times; zero gives an empty string. The full size
// is reserved first, because some cases run to megabytes: "\\par " two million times is 10 MB.
std::string repeat(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Computes the CRC-32 that PNG chunks carry, bit by bit and without a table, since it only ever
// covers one short header.
uint32_t crc32(const QByteArray& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast matters where char is signed: 0x86, a byte of 100000, would otherwise extend to
        // 0xFFFFFF86 and flip the upper bits of the sum.
        crc ^= static_cast<uint8_t>(c);
        // Each pass shifts out one bit. The subtraction turns that bit into a mask, all ones for 1
        // and zero for 0, so the polynomial is mixed in only when the bit was set.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims 100000 x 100000 pixels: decoding it would need 40 GB.
std::string pngBombHex() {
    // The chunk type is kept together with the data because a PNG checksum covers both, but not
    // the length field in front of them.
    QByteArray ihdr("IHDR");
    // PNG stores its integers with the high byte first, so 100000 goes out as 00 01 86 A0.
    const auto be32 = [](QByteArray& out, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.append(static_cast<char>((v >> s) & 0xFF));
    };
    be32(ihdr, 100000);
    be32(ihdr, 100000);
    // Eight bits per channel and colour type 6, red, green, blue and alpha, make four bytes a
    // pixel. The explicit length keeps the zero bytes, which would otherwise end the string.
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The length counts the data alone: four bytes of width, four of height and the five above,
    // without the type's four letters.
    be32(png, 13);
    png.append(ihdr);
    // The checksum has to be right, or a decoder that verifies it could refuse the header as
    // damaged and the claimed size would go untested.
    be32(png, crc32(ihdr));
    // The picture ends after its header, without pixel data. It is returned as hex digits because
    // that is how \\pict holds its data unless \\bin says otherwise.
    return png.toHex().toStdString();
}

// One input and what must survive it. The name becomes part of the test's name, so it must be
// unique and use only letters, digits and underscores. The stream is a std::string because many
// are put together at run time and one contains NUL bytes.
struct HostileCase {
    const char* name;
    std::string rtf;
    const char* mustShow; // text the document still shows
};

// GoogleTest finds this overload by the argument's type and prints the name alone, which keeps
// megabytes of input out of its messages.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class Hostile : public testing::TestWithParam<HostileCase> {};

// The viewer lays out and paints what it loads: hostile input must not hang Qt's layout or
// its painting either.
void layOut(QTextDocument& document) {
    // A fixed width makes the lines wrap; asking for the size then makes Qt lay out the document
    // to its end, not just the part that shows.
    document.setTextWidth(600);
    (void)document.documentLayout()->documentSize();
    // An image in memory stands for the screen, so no window is needed. Only the top 400 pixels of
    // the document are asked for, as a viewer would do on opening it.
    QImage screen(600, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&screen);
    document.drawContents(&painter, QRectF(0, 0, 600, 400));
}

// Runs each stream through both readers, the document builder and the plain text extraction, since
// either could lose the text or hang on its own.
TEST_P(Hostile, DegradesGracefully) {
    const auto document = build(GetParam().rtf);
    layOut(*document);
    // The failure message is cut to 200 characters because the document may hold a very long text.
    EXPECT_TRUE(document->toPlainText().contains(QString::fromUtf8(GetParam().mustShow)))
        << document->toPlainText().left(200).toStdString();
    // The size is passed along with the pointer, so a NUL byte inside the stream does not end it.
    EXPECT_TRUE(toPlainText(QByteArrayView(GetParam().rtf.data(), GetParam().rtf.size()))
                    .contains(QString::fromUtf8(GetParam().mustShow)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Hostile,
    testing::Values(
        HostileCase{"deep_nesting",
                    "{\\rtf1 before" + repeat("{", 300000) + "deep" + repeat("}", 300000) +
                        " after}",
                    "after"},
        HostileCase{"deep_nesting_never_closed",
                    "{\\rtf1 before" + repeat("{\\b ", 200000) + "deep", "deep"},
        HostileCase{
            "huge_parameters",
            R"({\rtf1 \fs999999999999\li-99999999999\sl2147483647\f99999999999\cf99999999 x\par})",
            "x"},
        HostileCase{"megabyte_of_digits", "{\\rtf1 \\fs" + repeat("9", 1 << 20) + " x}", "x"},
        HostileCase{"huge_bin_claim", R"({\rtf1 x{\pict\pngblip\bin4294967295 abc}})", "x"},
        HostileCase{"bin_claim_in_skipped_group", R"({\rtf1 x{\*\unknown\bin99999999999 }})", "x"},
        HostileCase{"picture_bomb", "{\\rtf1 x{\\pict\\pngblip " + pngBombHex() + "}y}", "y"},
        HostileCase{
            "picture_huge_goal",
            R"({\rtf1 x{\pict\pngblip\picwgoal2000000000\pichgoal2000000000\picscalex2000000000 00}y})",
            "y"},
        HostileCase{"thousands_of_cellx",
                    "{\\rtf1 \\trowd" + repeat("\\cellx100", 5000) +
                        "\\pard\\intbl a\\cell b\\cell\\row\\pard z\\par}",
                    "z"},
        HostileCase{"rising_cellx_rows",
                    "{\\rtf1 " +
                        [] {
                            std::string rows;
                            // Both edges move with each row: 100 and 5000 in the first, 107 and
                            // 5013 in the second, 2193 and 8887 in the last. No two rows share an
                            // edge, so 300 rows bring 600 different column positions.
                            for (int r = 0; r < 300; ++r)
                                rows += "\\trowd\\cellx" + std::to_string(100 + r * 7) + "\\cellx" +
                                        std::to_string(5000 + r * 13) +
                                        "\\pard\\intbl a\\cell b\\cell\\row";
                            return rows;
                        }() +
                        "\\pard z\\par}",
                    "z"},
        HostileCase{
            "runaway_itap",
            R"({\rtf1 \pard\intbl\itap100000 deep\nestcell\nestrow\pard\intbl\itap99999 x\cell\row\pard tail\par})",
            "tail"},
        HostileCase{"thousands_of_nested_rows",
                    "{\\rtf1 " +
                        repeat("\\pard\\intbl\\itap30 "
                               "a\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}",
                               3000) +
                        "\\pard\\intbl\\itap1 b\\cell\\row\\pard tail}",
                    "tail"},
        HostileCase{"cells_without_rows", "{\\rtf1 " + repeat("\\cell\\nestcell", 10000) + " tail}",
                    "tail"},
        HostileCase{
            "huge_lengths",
            R"({\rtf1 \sb71251251\sa2000000000\li-2000000000\fi2000000000\tx2000000000 a\par)"
            R"(\trowd\trgaph2000000000\trleft-2000000000\cellx2000000000\pard\intbl b\cell\row)"
            R"(\pard\sl-2000000000 z\par})",
            "z"},
        HostileCase{
            "nested_tables_beyond_the_cap",
            [] {
                std::string rtf = "{\\rtf1 ";
                // Goes down through 40 levels, leaving a paragraph open at each, so that every
                // level has content before any row ends.
                for (int d = 1; d <= 40; ++d)
                    rtf += "\\pard\\intbl\\itap" + std::to_string(d) + " x\\par";
                // Closes the levels from the innermost outwards and stops at 2, because the
                // outermost row ends with \\cell and \\row, not with their nested forms.
                for (int d = 40; d > 1; --d)
                    rtf +=
                        "\\pard\\intbl\\itap" + std::to_string(d) +
                        " y\\nestcell{\\*\\nesttableprops\\trowd\\cellx4000\\cellx5000\\nestrow}";
                return rtf + "\\pard\\intbl\\itap1 z\\cell\\row\\pard tail\\par}";
            }(),
            "tail"},
        HostileCase{"two_million_empty_paragraphs",
                    "{\\rtf1 " + repeat("\\par ", 2'000'000) + "tail}", "tail"},
        HostileCase{"nested_grids_of_long_words",
                    "{\\rtf1 " + nestedGrid(1, 6, 3, std::string(300, 'W')) + "\\pard tail\\par}",
                    "tail"},
        HostileCase{"style_loop",
                    R"({\rtf1{\stylesheet{\s1\sbasedon2\b A;}{\s2\sbasedon1\i B;}}\s1 x\par})",
                    "x"},
        HostileCase{"many_styles_replayed",
                    "{\\rtf1{\\stylesheet{\\s1" + repeat("\\b\\i", 10000) + " A;}}" +
                        repeat("\\s1 ", 1000) + "x}",
                    "x"},
        HostileCase{"nul_bytes", std::string("{\\rtf1 a\0b\\'00c\0\0}", 18), "abc"},
        HostileCase{"unbalanced_close", R"({\rtf1 a}}}}}b)", "a"},
        HostileCase{"field_without_result", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x}}after})",
                    "after"},
        HostileCase{"footnote_in_table_in_footnote",
                    R"({\rtf1 a{\footnote\intbl b\cell\row{\footnote c}}d})", "d"},
        HostileCase{"unicode_out_of_range", R"({\rtf1 \u99999999 ?\u-99999999 ?x})", "x"},
        HostileCase{"control_word_too_long", "{\\rtf1 \\" + repeat("a", 100000) + " x}", "x"}),
    [](const auto& info) { return std::string(info.param.name); });

// Qt's layout is quadratic in a paragraph's runs and in an unbreakable word's length, so such a
// paragraph goes on in further blocks; nothing of its text is lost.
TEST(HostileStream, HugeParagraphsGoOnInFurtherBlocks) {
    // Two full blocks' worth of letters and five more, so a third block is needed.
    const std::string word(2 * DocumentBuilder::kMaxBlockCharacters + 5, 'x');
    const auto document = build("{\\rtf1 " + word + "}");
    EXPECT_EQ(document->blockCount(), 3);
    // The text has a newline between blocks and a break character inside long words. With both
    // removed, the length must match the input exactly, which shows letters lost as well as
    // letters doubled.
    EXPECT_EQ(document->toPlainText().remove(u'\n').remove(WordBreaks::kBreak).size(),
              static_cast<qsizetype>(word.size()));

    // Each repetition makes two runs, one bold and one italic, so the paragraph has twice the
    // allowed number and must fill exactly two blocks.
    const auto runs =
        build("{\\rtf1 " + repeat("{\\b a}{\\i b}", DocumentBuilder::kMaxBlockRuns) + "}");
    EXPECT_EQ(runs->blockCount(), 2);
    // The letters alternate, so comparing the whole text also catches runs that change places at
    // the cut.
    EXPECT_EQ(runs->toPlainText().remove(u'\n').remove(WordBreaks::kBreak),
              QString("ab").repeated(DocumentBuilder::kMaxBlockRuns));
}

// A block is cut after a space, so that every word stays whole in one block (find and copy see
// a block's end as a paragraph's end): a word with a bold letter inside, repeated past the runs'
// limit, and words past the characters' limit. Only a block without a space is cut at a letter,
// never between the two halves of one beyond U+FFFF.
TEST(HostileStream, FurtherBlocksStartBetweenWords) {
    struct Case {
        const char* name;
        std::string body;
        QString word; // each occurrence stays in one block
        int occurrences;
    };
    const Case cases[] = {
        {"runs", repeat("wo{\\b r}d ", DocumentBuilder::kMaxBlockRuns), "word",
         DocumentBuilder::kMaxBlockRuns},
        {"characters", repeat("abcdefg ", DocumentBuilder::kMaxBlockCharacters / 3), "abcdefg",
         DocumentBuilder::kMaxBlockCharacters / 3},
    };
    for (const Case& c : cases) {
        const auto document = build("{\\rtf1 " + c.body + "}");
        EXPECT_GT(document->blockCount(), 1) << c.name;
        int found = 0;
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
            const QString text = QString(b.text()).remove(WordBreaks::kBreak);
            EXPECT_TRUE(text.isEmpty() || text.endsWith(u' ')) << c.name;
            found += static_cast<int>(text.count(c.word));
        }
        EXPECT_EQ(found, c.occurrences) << c.name;
    }
    // No space at all: a letter beyond U+FFFF stands across the limit.
    const std::string letters = std::string(DocumentBuilder::kMaxBlockCharacters - 1, 'x') +
                                "\\u-10179?\\u-8704?" + std::string(100, 'y');
    const auto document = build("{\\rtf1 " + letters + "}");
    ASSERT_EQ(document->blockCount(), 2);
    EXPECT_FALSE(document->begin().text().back().isHighSurrogate());
    EXPECT_EQ(document->toPlainText().remove(u'\n').remove(WordBreaks::kBreak).size(),
              DocumentBuilder::kMaxBlockCharacters + 101);
}

// A run of empty paragraphs is cut short: millions of them would cost the viewer a block each.
TEST(HostileStream, LongRunsOfEmptyParagraphsAreCut) {
    const auto document = build("{\\rtf1 a" + repeat("\\par ", 5000) + "b}");
    // The two added to the limit are the paragraphs holding "a" and "b"; the empty ones between
    // them are cut to the limit.
    EXPECT_EQ(document->blockCount(), kMaxEmptyParagraphs + 2);
    // simplified() folds the newlines of the remaining empty paragraphs into one space.
    EXPECT_EQ(document->toPlainText().simplified(), "a b");
}

// Qt's layout stops making progress once a tall line crosses its fixed-point limit: what
// pictures, spaces and the lines beside pictures add to a document's height is bounded in sum,
// so that even at the largest zoom (4x) the document stays well below it, at any width.
TEST(HostileStream, HeightStaysBelowTheLayoutsLimitAtAnyZoom) {
    constexpr double kQtLimit = 8'388'607;
    constexpr double kLargestZoom = 4;
    const std::string tallPicture = "{\\pict\\pngblip\\picw10\\pich10\\picwgoal300000"
                                    "\\pichgoal300000 " +
                                    pngHex(1, 1) + "}";
    const std::string narrowCell = "\\trowd\\cellx700\\pard\\intbl ";
    const struct {
        const char* name;
        std::string rtf;
    } cases[] = {
        {"hundreds of tall pictures", repeat(tallPicture + "\\par ", 600)},
        {"tall pictures on one line", repeat(tallPicture, 600)},
        {"space before thousands of paragraphs", repeat("\\sb31680\\sa31680 x\\par ", 6000)},
        {"tall rows", repeat("\\trowd\\trrh31680\\cellx700\\pard\\intbl x\\cell\\row ", 6000)},
        {"tall exact lines", repeat("\\pard\\sl-31680 " + repeat("ab ", 20) + "\\par ", 300)},
        {"a long word beside a tall picture in a narrow cell",
         repeat(narrowCell + std::string(1400, 'w') + tallPicture + "\\cell\\row ", 40)},
        {"words and spaces beside a tall picture",
         repeat(narrowCell + repeat("ab ", 400) + tallPicture + "\\cell\\row ", 40)},
        {"huge letters in a narrow cell",
         repeat(narrowCell + "\\fs3276 " + repeat(std::string(100, 'w') + " ", 20) + "\\cell\\row ",
                3)},
    };
    for (const auto& c : cases) {
        const auto document = build("{\\rtf1 " + c.rtf + "\\pard tail\\par}");
        for (const double width : {40.0, 600.0}) {
            document->setTextWidth(width);
            EXPECT_LT(document->documentLayout()->documentSize().height() * kLargestZoom,
                      kQtLimit / 2)
                << c.name << " at " << width;
        }
        EXPECT_TRUE(document->toPlainText().contains("tail")) << c.name;
    }
}

// A word longer than any line gets places to break, so Qt breaks it in linear time; its letters
// are all kept, and words of ordinary length are left alone.
TEST(HostileStream, LongWordsGetPlacesToBreak) {
    const struct {
        qsizetype letters;
        qsizetype breaks;
    } cases[] = {{WordBreaks::kMaxUnbroken, 0},
                 {WordBreaks::kMaxUnbroken + 1, 1},
                 {10 * WordBreaks::kMaxUnbroken, 9}};
    for (const auto& c : cases) {
        const std::string word(static_cast<size_t>(c.letters), 'w');
        for (const std::string& rtf :
             {"{\\rtf1 " + word + "}",
              "{\\rtf1 {\\b " + word.substr(0, 7) + "}" + word.substr(7) + "}",
              "{\\rtf1 \\trowd\\cellx300\\pard\\intbl " + word + "\\cell\\row}"}) {
            const QString text = build(rtf)->toPlainText();
            EXPECT_EQ(text.count(WordBreaks::kBreak), c.breaks) << rtf.substr(0, 40);
            EXPECT_TRUE(
                QString(text).remove(WordBreaks::kBreak).contains(QString::fromStdString(word)));
        }
    }
    EXPECT_EQ(
        build("{\\rtf1 " + repeat("abc ", 1000) + "}")->toPlainText().count(WordBreaks::kBreak), 0);
    // Japanese breaks between its letters anyway: a long run of kana and kanji keeps its text.
    EXPECT_EQ(build("{\\rtf1 " + repeat("\\u12354?\\u28450?", 200) + "}")
                  ->toPlainText()
                  .count(WordBreaks::kBreak),
              0);
}

// Every prefix of a document that uses most features must load: a stream may end anywhere.
TEST(HostileStream, EndsAnywhere) {
    const std::string rtf =
        R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fcharset204 Times;}})"
        R"({\colortbl;\red255\green0\blue0;}{\stylesheet{\s1\b H;}})"
        R"({\*\themedata 0102}\pard\s1 \'cf\u1088?{\b\cf1 x}\par)"
        R"({\field{\*\fldinst HYPERLINK "u"}{\fldrslt link}}{\footnote\chftn n})"
        R"(\trowd\clvmgf\cellx1000\cellx2000\pard\intbl a\cell)"
        R"(\pard\intbl\itap2 n\nestcell{\*\nesttableprops\trowd\cellx500\nestrow})"
        R"(\pard\intbl\itap1 b\cell\row{\pict\pngblip\bin4 abcd}{\pict 89504e}\page end})";
    // Both ends count: length 0 is the empty stream and the last is the whole document. Prefixes
    // too short to hold "{\\rtf" load as plain text, which is a success too.
    for (size_t n = 0; n <= rtf.size(); ++n) {
        // A new document for each prefix, so nothing left by a shorter one can hide a failure.
        QTextDocument document;
        // Stops at the first prefix that does not load and prints its length, which tells where in
        // the stream the cut fell.
        ASSERT_TRUE(load(QByteArrayView(rtf.data(), static_cast<qsizetype>(n)), document)) << n;
        layOut(document);
    }
}

// Inputs that once crashed, hung or ran out of memory, replayed on every run.
TEST(HostileStream, SavedCrashersReplay) {
    const std::filesystem::path dir = KARNOWEX_TEST_DATA_DIR "/rtf/crashers";
    int replayed = 0;
    // A missing directory throws here and fails the test. Subdirectories are not searched, and the
    // order of the files is not fixed.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".rtf")
            continue;
        const std::string bytes = readFile(entry.path().string());
        QTextDocument document;
        // An expectation, not an assertion, so one bad file is reported by name and the others
        // still run.
        EXPECT_TRUE(
            load(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), document))
            << entry.path().filename().string();
        layOut(document);
        ++replayed;
    }
    // Without this the test would pass on a directory that holds no .rtf files.
    EXPECT_GT(replayed, 0);
}

} // namespace
} // namespace karnowex::rtf::test
