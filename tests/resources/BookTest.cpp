/*
 * Checks the chapters embedded in the program, first as resources and then as RTF text. Most
 * checks fetch a chapter by number through `chapter()` and compare its bytes, size, header or
 * pictures with the file on disk or with fixed expectations. The `SampleBook` tests search the
 * same text for titles, picture data and list marks, and are compiled only with
 * KARNOWEX_SAMPLE_BOOK. The last of them also needs KARNOWEX_PYTHON, because it runs the generator
 * and compares its output with what is embedded.
 */
#include "resources/Book.h"

#include "BookFixture.h"
#include "platform/Cp1251.h"
#include "platform/Environment.h"
#include "platform/Exception.h"
#include "platform/Resources.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

using namespace karnowex;
using karnowex::testing::captionOfChapter;
using karnowex::testing::chapterPath;
using karnowex::testing::fileBytes;

namespace {

// Gives a view, not a copy, as a chapter can be many megabytes. The view outlives both `env` and
// `bytes`, so it relies on the resource data belonging to neither of them.
std::string_view chapter(int n) {
    platform::Environment env;
    env.resources = resources::book();
    const auto bytes = platform::findResource(env, "DOC_" + std::to_string(n), "FILE");
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(std::string_view text, std::string_view what) {
    size_t found = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++found;
    return found;
}

bool hasPictures(std::string_view text) {
    return text.find("{\\pict") != std::string_view::npos;
}

} // namespace

TEST(Book, HoldsTheTwentyEightChaptersAsFileResources) {
    const platform::ResourceTable table = resources::book();
#ifdef _WIN32
    // The executable's own resources, which findResource looks up in the module itself.
    EXPECT_TRUE(table.empty());
    platform::Environment env;
    for (int n = 1; n <= 28; ++n) {
        const std::string name = "DOC_" + std::to_string(n);
        EXPECT_FALSE(platform::findResource(env, name, "FILE").empty()) << name;
    }
    // On Windows the lookups above are the whole test; the checks of the table's entries below
    // apply where `book()` returns them.
    return;
#endif
    ASSERT_EQ(table.size(), 28u);
    for (size_t i = 0; i < table.size(); ++i) {
        // The table is in chapter order from DOC_1, so index 0 holds DOC_1 and index 27 holds
        // DOC_28.
        EXPECT_EQ(table[i].name, "DOC_" + std::to_string(i + 1));
        EXPECT_EQ(table[i].type, "FILE");
    }
}

TEST(Book, EveryChapterIsEmbeddedByteForByte) {
    for (int n = 1; n <= 28; ++n) {
        const std::string file = fileBytes(chapterPath(n));
        // An unreadable file reads as an empty string, which would equal an empty resource, so the
        // test stops here before comparing.
        ASSERT_FALSE(file.empty()) << chapterPath(n);
        const std::string_view embedded = chapter(n);
        // Compared as a whole but reported by size: a 17 MB diff helps nobody.
        EXPECT_TRUE(embedded == file) << "DOC_" << n << ": " << embedded.size()
                                      << " bytes embedded, " << file.size() << " in the file";
    }
}

TEST(Book, LookupOfAnythingElseRaisesResourceNotFound) {
    struct Case {
        const char* name;
        const char* type;
    };
    // Near misses of real entries: a number past either end, a leading zero, lower case, another
    // type and no name at all. Name and type must both match exactly.
    for (const Case c : {Case{"DOC_29", "FILE"}, Case{"DOC_0", "FILE"}, Case{"DOC_01", "FILE"},
                         Case{"doc_1", "FILE"}, Case{"DOC_1", "RCDATA"}, Case{"", "FILE"}}) {
        platform::Environment env;
        env.resources = resources::book();
        try {
            platform::findResource(env, c.name, c.type);
            ADD_FAILURE() << c.name << " of type " << c.type << " was found";
        } catch (const platform::Exception& e) {
            // The message carries the name alone, so DOC_1 asked for as RCDATA is reported as
            // "Resource DOC_1 not found".
            EXPECT_EQ(std::string(e.what()), std::string("Resource ") + c.name + " not found");
        }
    }
}

TEST(Book, ChaptersAreRussianRtfInCodePage1251) {
    for (int n = 1; n <= 28; ++n) {
        const std::string_view text = chapter(n);
        EXPECT_TRUE(text.starts_with("{\\rtf1\\adeflang1025\\ansi\\ansicpg1251")) << "DOC_" << n;
        const size_t fonts = text.find("{\\fonttbl");
        const size_t language = text.find("\\deflang1049");
        EXPECT_TRUE(language != std::string_view::npos && language < fonts)
            << "DOC_" << n << " does not declare Russian in its header";
        // Byte 0x98 is the one byte Windows-1251 leaves unassigned.
        EXPECT_EQ(text.find('\x98'), std::string_view::npos) << "DOC_" << n;
        EXPECT_EQ(text.find('\0'), std::string_view::npos) << "DOC_" << n;
    }
}

TEST(Book, ChaptersWeighWhatTheBookWeighs) {
    struct Size {
        int chapter;
        std::int64_t bytes;
    };
    for (const Size s : {Size{1, 42'676}, Size{3, 17'735'108}, Size{19, 4'135'631},
                         Size{28, 2'109'745}, Size{20, 1'213'014}, Size{21, 1'003'426}}) {
        const auto size = static_cast<std::int64_t>(chapter(s.chapter).size());
        // The tolerance is one percent by integer division: chapter 1 may differ by 426 bytes,
        // from 42'250 to 43'102.
        EXPECT_NEAR(size, s.bytes, s.bytes / 100) << "DOC_" << s.chapter;
    }
    std::int64_t total = 0;
    for (int n = 1; n <= 28; ++n) {
        const auto size = static_cast<std::int64_t>(chapter(n).size());
        total += size;
        // The five chapters left out here are the ones above a million bytes, whose sizes were
        // checked in the list above.
        if (n != 3 && n != 19 && n != 28 && n != 20 && n != 21) {
            EXPECT_LT(size, 1'000'000) << "DOC_" << n;
        }
    }
    // The tolerance is again one percent, this time of the total.
    EXPECT_NEAR(total, 34'831'307, 348'313);
}

TEST(Book, TwelveChaptersCarryPicturesAndNoneAnObject) {
    int withPictures = 0;
    for (int n = 1; n <= 28; ++n) {
        const std::string_view text = chapter(n);
        // Adds 0 or 1 for a chapter, so the sum counts chapters with pictures and not the pictures
        // themselves.
        withPictures += hasPictures(text);
        EXPECT_EQ(text.find("{\\object"), std::string_view::npos) << "DOC_" << n;
    }
    EXPECT_EQ(withPictures, 12);
    for (int n : {3, 19, 28, 20, 21})
        EXPECT_TRUE(hasPictures(chapter(n))) << "DOC_" << n;
}

#ifdef KARNOWEX_SAMPLE_BOOK

namespace {

// The caption as the chapter carries it: Windows-1251, letters as \'hh escapes.
std::string rtfText(const QString& caption) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : platform::toCp1251(caption)) {
        // Where `char` is signed, a Cyrillic byte is negative and would pass the test for ASCII
        // below without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // The letter П is byte 0xCF, so its high half 12 gives "c", its low half 15 gives "f",
            // and the output is \'cf. The digits are lower case because the chapters are searched
            // for this exact text.
            out += "\\'";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

} // namespace

TEST(SampleBook, EachChapterIsTitledWithItsCaption) {
    for (int n = 1; n <= 28; ++n) {
        const QString caption = captionOfChapter(n);
        ASSERT_FALSE(caption.isEmpty()) << "no entry of the tree shows DOC_" << n;
        const std::string_view text = chapter(n);
        const std::string title = rtfText(caption);
        // The title has to occur twice: in the \title group, and again in the body. The second
        // search starts at the first \pard so that the header's copy cannot satisfy it.
        EXPECT_NE(text.find("{\\title " + title + "}"), std::string_view::npos) << "DOC_" << n;
        EXPECT_NE(text.find(title, text.find("\\pard")), std::string_view::npos)
            << "DOC_" << n << " does not show its title";
    }
}

// The hex data of the picture whose kind keyword is at `at`: from the line after its \blipuid
// to the group's end, without the line breaks.
std::string pictureHex(std::string_view text, size_t at) {
    std::string hex;
    // The 3 steps over the brace and the line break that end the \blipuid group. Dropping the
    // other line breaks lets a label split over two lines be found, and makes an offset into the
    // result count hex digits only.
    for (size_t i = text.find("}\r\n", at) + 3; i < text.size() && text[i] != '}'; ++i)
        if (text[i] != '\r' && text[i] != '\n')
            hex += text[i];
    return hex;
}

// Lower-case digits, two to a byte, as the picture data is searched by plain string comparison.
std::string hexOf(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toStdString();
}

TEST(SampleBook, PicturesArePngWithAMetafileCopy) {
    for (int n = 1; n <= 28; ++n) {
        const std::string_view text = chapter(n);
        // A \shppict group holds the picture for readers that know the keyword, and \nonshppict
        // holds a copy for those that don't. The three counts must agree: one PNG or enhanced
        // metafile and one copy for each \shppict picture.
        const size_t pictures = count(text, "{\\*\\shppict{\\pict");
        EXPECT_EQ(count(text, "\\pngblip") + count(text, "\\emfblip"), pictures) << "DOC_" << n;
        EXPECT_EQ(count(text, "{\\nonshppict{\\pict"), pictures) << "DOC_" << n;
        // The first picture's data: a PNG signature, and a memory metafile's header.
        if (count(text, "\\pngblip") != 0) {
            const size_t png = text.find("}\r\n", text.find("\\pngblip")) + 3;
            // Sixteen hex digits are the eight bytes of the PNG signature.
            EXPECT_EQ(text.substr(png, 16), "89504e470d0a1a0a") << "DOC_" << n;
            const size_t wmf = text.find("}\r\n", text.find("\\wmetafile8")) + 3;
            EXPECT_EQ(text.substr(wmf, 12), "010009000003") << "DOC_" << n;
        }
    }
}

TEST(SampleBook, SomeChartsAreMetafilesWithCyrillicLabels) {
    // Enhanced metafiles with a Windows metafile beside them, and Windows metafiles alone, in
    // the chapters whose charts were pasted from a spreadsheet.
    const std::string wide = hexOf(std::string_view(
        reinterpret_cast<const char*>(u"показател"), 9 * sizeof(char16_t)));
    // Windows metafiles keep the label at one byte a letter, so п is sought as ef. In `wide` it is
    // 3f04, its UTF-16 bytes on a little-endian machine.
    const std::string narrow = hexOf(platform::toCp1251(QStringLiteral("показател")));
    int enhanced = 0, alone = 0;
    for (int n = 1; n <= 28; ++n) {
        const std::string_view text = chapter(n);
        const bool charted = n == 4 || n == 19 || n == 20 || n == 28;
        for (size_t at = text.find("\\emfblip"); at != std::string_view::npos;
             at = text.find("\\emfblip", at + 1)) {
            ++enhanced;
            const std::string hex = pictureHex(text, at);
            EXPECT_EQ(hex.substr(0, 8), "01000000") << "DOC_" << n;
            // Two digits make a byte, so digit 80 is byte 40 of the metafile's header.
            EXPECT_EQ(hex.substr(80, 8), "20454d46") << "DOC_" << n; // " EMF"
            EXPECT_NE(hex.find(wide), std::string::npos) << "DOC_" << n;
        }
        const size_t metafiles = count(text, "\\wmetafile8");
        const size_t copies = count(text, "{\\nonshppict{\\pict");
        // Each copy accounts for one \wmetafile8, and what is left over stands alone: five
        // metafiles with four copies add one.
        alone += static_cast<int>(metafiles - copies);
        for (size_t at = text.find("\\wmetafile8"); at != std::string_view::npos;
             at = text.find("\\wmetafile8", at + 1)) {
            const std::string hex = pictureHex(text, at);
            EXPECT_EQ(hex.substr(0, 12), "010009000003") << "DOC_" << n;
            // Looks back from the picture's opening brace at the 12 characters before it, the
            // length of "{\nonshppict". A picture without that wrapper is no copy, and must itself
            // hold the label.
            if (text.substr(text.rfind("{\\pict", at) - 12, 12) != "{\\nonshppict") {
                EXPECT_NE(hex.find(narrow), std::string::npos) << "DOC_" << n;
            }
        }
        // Outside the charted chapters, a Windows metafile may occur only as a copy.
        if (!charted) {
            EXPECT_EQ(metafiles, copies) << "DOC_" << n;
            EXPECT_EQ(count(text, "\\emfblip"), 0u) << "DOC_" << n;
        }
    }
    // These totals run over the whole book, so a chart may not vanish from a charted chapter
    // unnoticed.
    EXPECT_EQ(enhanced, 4);
    EXPECT_EQ(alone, 2);
}

TEST(SampleBook, ListMarksMatchTheirListDefinitions) {
    // Word writes a bullet's \listtext as its list level defines it: the Symbol bullet for
    // \ls1, the en dash for \ls2.
    int dashes = 0;
    for (int n : {2, 3, 19}) {
        const std::string_view text = chapter(n);
        for (size_t at = text.find("{\\listtext"); at != std::string_view::npos;
             at = text.find("{\\listtext", at + 1)) {
            // The mark ends at the first closing brace, and the paragraph's own \ls is looked for
            // after it.
            const size_t end = text.find('}', at);
            const std::string_view mark = text.substr(at, end - at);
            const size_t ls = text.find("\\ls", end);
            if (ls == std::string_view::npos)
                break;
            // Five characters take in the one after the digit, so \ls12 is not mistaken for \ls1.
            const std::string_view list = text.substr(ls, 5);
            if (list == "\\ls2\\") {
                EXPECT_NE(mark.find("\\'96"), std::string_view::npos) << "DOC_" << n;
                ++dashes;
            } else if (list == "\\ls1\\") {
                EXPECT_NE(mark.find("\\'b7"), std::string_view::npos) << "DOC_" << n;
            }
        }
    }
    // Without a single dash found, the comparisons for \ls2 above would have passed without
    // checking anything.
    EXPECT_GT(dashes, 0);
}

#ifdef KARNOWEX_PYTHON // the generator runs where the build runs
TEST(SampleBook, TheGeneratorWritesTheSameBytesAgain) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::filesystem::path out = std::filesystem::path(home) / "book-again";
    // A failed assertion below returns before the final clean-up, so an earlier run may have left
    // files here.
    std::filesystem::remove_all(out);
    const std::string command = std::string("'") + KARNOWEX_PYTHON + "' '" + KARNOWEX_BOOKGEN +
                                "' --ui '" + KARNOWEX_FORM_UI + "' --out '" + out.string() +
                                "' --only 1,7,25";
    // The shell runs the command, hence the single quotes that keep paths with spaces whole. Only
    // three chapters are generated, and only those are compared.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (int n : {1, 7, 25}) {
        const std::string again = fileBytes((out / ("DOC_" + std::to_string(n) + ".rtf")).string());
        EXPECT_TRUE(again == chapter(n)) << "DOC_" << n << " came out different";
    }
    std::filesystem::remove_all(out);
}
#endif

#endif
