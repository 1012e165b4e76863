// A chapter cut into segments, each built alone from the header and its own bytes with the
// reader's state at the cut carried in, equals the whole chapter block by block: text, block
// and character formats, anchors, list and note numbers, table cells, picture sizes.
#include "RtfTestSupport.h"

#include "rtf/Loader.h"
#include "rtf/build/PlainText.h"
#include "rtf/read/Reader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace karnowex::rtf::test {
namespace {

namespace fs = std::filesystem;

// One block as the viewer shows it. Pictures are named by their index in the document that
// holds them, so a picture is compared by its shown size.
struct ShownBlock {
    QString text;
    QTextBlockFormat format;
    std::vector<std::pair<QString, QTextCharFormat>> fragments;
    QTextTableFormat table;
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    QTextCharFormat cell;

    bool operator==(const ShownBlock&) const = default;
};

// A format's object index says which table of its own document it belongs to.
QTextCharFormat comparable(QTextCharFormat format) {
    format.clearProperty(QTextFormat::ObjectIndex);
    if (format.isImageFormat()) {
        QTextImageFormat image = format.toImageFormat();
        const QString name = image.name();
        image.setName(name.left(name.indexOf(u':')));
        return image;
    }
    return format;
}

// The blocks that begin in [from, to).
void appendBlocks(const QTextDocument& document, std::vector<ShownBlock>& blocks, int from = 0,
                  int to = std::numeric_limits<int>::max()) {
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        ShownBlock shown;
        shown.text = block.text();
        shown.format = block.blockFormat();
        for (auto it = block.begin(); !it.atEnd(); ++it)
            shown.fragments.emplace_back(it.fragment().text(),
                                         comparable(it.fragment().charFormat()));
        const QTextCursor cursor(block);
        if (QTextTable* table = cursor.currentTable()) {
            shown.table = table->format();
            const QTextTableCell cell = table->cellAt(cursor);
            shown.row = cell.row();
            shown.column = cell.column();
            shown.rowSpan = cell.rowSpan();
            shown.columnSpan = cell.columnSpan();
            shown.cell = comparable(cell.format());
        }
        blocks.push_back(std::move(shown));
    }
}

std::vector<ShownBlock> whole(const QByteArray& bytes) {
    QTextDocument document;
    load(bytes, document);
    std::vector<ShownBlock> blocks;
    appendBlocks(document, blocks);
    return blocks;
}

std::string firstDifference(const std::vector<ShownBlock>& expected,
                            const std::vector<ShownBlock>& actual);

// Each segment built alone, in order: the body's, then the notes. `sizes`, when given, gets how
// many blocks each holds.
std::vector<ShownBlock> segmented(const QByteArray& bytes, const Cuts& cuts,
                                  std::vector<size_t>* sizes = nullptr) {
    std::vector<ShownBlock> blocks;
    const auto add = [&](const QTextDocument& document) {
        const size_t before = blocks.size();
        appendBlocks(document, blocks);
        if (sizes)
            sizes->push_back(blocks.size() - before);
    };
    for (size_t i = 0; i < cuts.segments(); ++i) {
        QTextDocument document;
        loadSegment(bytes, cuts, i, document);
        add(document);
    }
    if (cuts.notes) {
        // Read apart, where the cut pass kept each note's place.
        QTextDocument document;
        loadSegments(bytes, cuts, cuts.segments(), cuts.segments(), document);
        add(document);
        // The same as from the whole reading.
        QTextDocument whole;
        loadNotes(bytes, whole);
        std::vector<ShownBlock> apart, fromWhole;
        appendBlocks(document, apart);
        appendBlocks(whole, fromWhole);
        EXPECT_EQ(firstDifference(fromWhole, apart), "") << "the notes read apart";
    }
    return blocks;
}

// The first block where the two differ, as a message; empty when they are equal.
std::string firstDifference(const std::vector<ShownBlock>& expected,
                            const std::vector<ShownBlock>& actual) {
    const size_t n = std::min(expected.size(), actual.size());
    for (size_t i = 0; i < n; ++i) {
        if (expected[i] == actual[i])
            continue;
        const ShownBlock& e = expected[i];
        const ShownBlock& a = actual[i];
        std::string what = e.text != a.text             ? "text"
                           : e.format != a.format       ? "block format"
                           : e.fragments != a.fragments ? "characters"
                           : e.table != a.table         ? "table"
                                                        : "cell";
        return "block " + std::to_string(i) + " differs in its " + what + ": \"" +
               e.text.left(60).toStdString() + "\" against \"" + a.text.left(60).toStdString() +
               "\"";
    }
    if (expected.size() != actual.size())
        return std::to_string(expected.size()) + " blocks against " +
               std::to_string(actual.size());
    return {};
}

// Everything that crosses a paragraph boundary: a space after that the next paragraph's space
// above takes, list paragraphs with their own labels and numbered by the list alone, notes
// numbered through the chapter, a table, bordered and contextually spaced runs, a page break,
// a link, a bookmark, \uc2 fallbacks, a hidden paragraph mark and a picture.
const std::string kCrossing =
    R"({\rtf1\ansi\ansicpg1251\deff0\deftab567{\fonttbl{\f0\fcharset204 Times;}{\f1\fcharset2 Symbol;}})"
    R"({\colortbl;\red255\green0\blue0;}{\stylesheet{\s1\sa240\b Heading;}{\s2\contextualspace Item;}})"
    R"({\*\listtable{\list\listid1{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;}}})"
    R"({\list\listid2{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}}}})"
    R"({\*\listoverridetable{\listoverride\listid1\ls1}{\listoverride\listid2\ls2}})"
    R"(\pard\s1\sa240\sb120 \'cf\'e5\'f0\'e2\'fb\'e9\par)"
    R"(\pard\sa480 after a wide space\par)"
    R"(\pard plain with\uc2\u1046\'3f\'3f two fallbacks\par)"
    R"(\pard\ls1 one\par two\par three\par)"
    R"({\listtext 4.\tab}\pard\ls1 four with its own label\par)"
    R"(\pard\ls2 bullet\par)"
    R"(\pard a note{\super\chftn{\footnote\pard{\super\chftn} first note}} here\par)"
    R"(\pard\s2\sa200 close\par\s2 together\par)"
    R"(\pard\brdrt\brdrs\brdrw10 boxed one\par boxed two\par)"
    R"(\pard{\*\bkmkstart mark}marked{\*\bkmkend mark}\par)"
    R"(\trowd\cellx1000\cellx2000\pard\intbl a\cell b\cell\row)"
    R"(\pard after the \u1047\'3f\'3f table\par)"
    R"({\field{\*\fldinst HYPERLINK "http://a.example/"}{\fldrslt a link}}\par)"
    R"(\pard joined{\v\par} to this\par)"
    R"(\pard another{\super\chftn{\footnote\pard{\super\chftn} second note}}\par\page)"
    R"(\pard\sa120 over the page\par)"
    R"(\pard\ls1 five\par)"
    R"({\pict\pngblip\picw3\pich2 )";

QByteArray crossing() {
    return QByteArray::fromStdString(kCrossing + pngHex(3, 2) + "}\\par\\pard last\\par}");
}

std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Segments, ASmallChapterCutAtEveryBoundaryEqualsTheWholeBuild) {
    const QByteArray bytes = crossing();
    const Cuts cuts = findCuts(bytes, 1);
    // Every boundary but the bordered and contextual runs', the table's and the hidden mark's.
    EXPECT_GE(cuts.points.size(), 14u);
    EXPECT_TRUE(cuts.notes);
    ASSERT_EQ(cuts.shapes.size(), cuts.segments() + 1);
    SegmentShape all;
    for (const SegmentShape& shape : cuts.shapes)
        all += shape;
    EXPECT_EQ(all.rows, 1);
    EXPECT_EQ(all.pictures, 2);
    EXPECT_EQ(cuts.shapes.back().paragraphs, 2); // the notes
    const auto expected = whole(bytes);
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](const ShownBlock& b) {
        return b.text.startsWith(QStringLiteral("2")) && b.text.contains(u"second note");
    }));
    EXPECT_EQ(firstDifference(expected, segmented(bytes, cuts)), "");
}

TEST(Segments, ACutIsNeverInsideWhatSpansParagraphs) {
    const QByteArray bytes = crossing();
    const Cuts cuts = findCuts(bytes, 1);
    for (const CutPoint& point : cuts.points) {
        const QByteArray before = bytes.left(point.offset);
        for (const char* inside : {"boxed one\\par", "\\s2\\sa200 close\\par", "{\\v\\par}",
                                   "\\intbl a\\cell"}) {
            EXPECT_FALSE(before.endsWith(inside)) << inside;
        }
        // After a \par, never before the \listtext that labels the next paragraph.
        EXPECT_TRUE(before.endsWith("\\par") || before.endsWith("\\par ")) << point.offset;
    }
}

TEST(Segments, CutsAreTheSpacingApartAndAStreamWithALateHeaderIsNotCut) {
    const QByteArray bytes = crossing();
    const Cuts cuts = findCuts(bytes, 200);
    ASSERT_GE(cuts.points.size(), 2u);
    for (size_t i = 1; i < cuts.points.size(); ++i)
        EXPECT_GE(cuts.points[i].offset - cuts.points[i - 1].offset, 200);
    QByteArray late = bytes;
    late.insert(late.lastIndexOf("\\pard last"), "{\\fonttbl{\\f2 Arial;}}");
    EXPECT_TRUE(findCuts(late, 1).points.empty());
    EXPECT_TRUE(findCuts("plain text, not RTF", 1).points.empty());
}

// Segments first..last built in one document: the piece loadSegments says each one is must be
// the whole build's blocks of that segment (`sizes`: the blocks of each, built alone). The first
// fault as a message; empty when there is none.
std::string rangeDifference(const QByteArray& bytes, const Cuts& cuts,
                            const std::vector<ShownBlock>& whole, const std::vector<size_t>& sizes,
                            size_t first, size_t last) {
    QTextDocument document;
    const std::vector<int> starts = loadSegments(bytes, cuts, first, last, document);
    const std::string range = "range " + std::to_string(first) + ".." + std::to_string(last);
    if (starts.size() != last - first + 2 || starts.front() != 0 ||
        starts.back() != document.characterCount())
        return range + ": " + std::to_string(starts.size()) + " positions, or wrong ends";
    size_t at = std::accumulate(sizes.begin(), sizes.begin() + static_cast<long>(first), size_t{0});
    for (size_t j = 0; j + first <= last; ++j) {
        const std::string segment = range + ", segment " + std::to_string(first + j);
        if (document.findBlock(starts[j]).position() != starts[j] || starts[j] >= starts[j + 1])
            return segment + " does not begin a block of its own";
        std::vector<ShownBlock> piece;
        appendBlocks(document, piece, starts[j], starts[j + 1]);
        const std::vector<ShownBlock> expected(whole.begin() + static_cast<long>(at),
                                               whole.begin() +
                                                   static_cast<long>(at + sizes[first + j]));
        if (const std::string difference = firstDifference(expected, piece); !difference.empty())
            return segment + ": " + difference;
        at += sizes[first + j];
    }
    return {};
}

TEST(Segments, EveryRangeOfASmallChapterBuiltInOneDocumentEqualsTheWholeBuild) {
    const QByteArray bytes = crossing();
    const Cuts cuts = findCuts(bytes, 1);
    ASSERT_TRUE(cuts.notes);
    std::vector<size_t> sizes;
    const auto all = segmented(bytes, cuts, &sizes);
    ASSERT_EQ(firstDifference(whole(bytes), all), "");
    // Every range, those that end with the notes among them.
    for (size_t first = 0; first <= cuts.segments(); ++first)
        for (size_t last = first; last <= cuts.segments(); ++last)
            EXPECT_EQ(rangeDifference(bytes, cuts, all, sizes, first, last), "");
}

TEST(Segments, RangesOfTheBooksChaptersEqualTheirWholeBuilds) {
    for (const auto& [n, spacing] : std::vector<std::pair<int, qsizetype>>{
             {3, 256 * 1024}, {19, 256 * 1024}, {21, 256 * 1024}, {4, 8 * 1024}}) {
        const QByteArray bytes = QByteArray::fromStdString(
            readFile(std::string(KARNOWEX_BOOK_FILES_DIR) + "/DOC_" + std::to_string(n) + ".rtf"));
        SCOPED_TRACE(n);
        const Cuts cuts = findCuts(bytes, spacing, 40'000);
        ASSERT_GE(cuts.segments(), 3u);
        ASSERT_TRUE(cuts.notes);
        std::vector<size_t> sizes;
        const auto all = segmented(bytes, cuts, &sizes);
        ASSERT_EQ(firstDifference(whole(bytes), all), "");
        const size_t notes = cuts.segments(), middle = notes / 2;
        for (const auto& [first, last] :
             std::vector<std::pair<size_t, size_t>>{{0, 2},
                                                    {middle, middle + 2},
                                                    {notes - 2, notes},
                                                    {notes - 1, notes},
                                                    {notes, notes}})
            EXPECT_EQ(rangeDifference(bytes, cuts, all, sizes, first, last), "");
    }
}

// A note is read apart from the state where it begins, where that state holds all that is open
// round it; inside a field or a text box the notes are read with the whole chapter. Either way
// they are the whole build's, alone and at the end of any range.
TEST(Segments, NotesAreReadApartWhereTheStateAtThemAllowsIt) {
    const std::string head =
        R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fcharset204 Times;}})"
        R"({\*\listtable{\list\listid1{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;}}}})"
        R"({\*\listoverridetable{\listoverride\listid1\ls1}})"
        R"(\pard first\par\pard\ls1 one\par)";
    const std::string tail =
        R"(\pard\ls1 two\par\pard after{\super\chftn{\footnote\pard{\super\chftn} last note}}\par\pard end\par})";
    const struct {
        const char* name;
        std::string note;
        bool apart;
    } cases[] = {
        {"in a cell",
         R"(\trowd\cellx2000\cellx4000\pard\intbl a{\super\chftn{\footnote\pard{\super\chftn} cell note}}\cell b\cell\row)",
         true},
        {"a list inside, \\uc2 round it",
         R"(\pard{\uc2 x{\super\chftn{\footnote\pard{\super\chftn} a\u1046\'3f\'3f\par\pard\ls1 listed\par}} y}\par)",
         true},
        {"in a link",
         R"({\field{\*\fldinst HYPERLINK "http://a.example/"}{\fldrslt linked{\super\chftn{\footnote\pard{\super\chftn} linked note}}}}\par)",
         false},
        {"in a text box",
         R"(\pard{\shp{\*\shpinst{\sp{\sn shapeType}{\sv 202}}{\shptxt\pard boxed{\super\chftn{\footnote\pard{\super\chftn} boxed note}}\par}}}anchor\par)",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = QByteArray::fromStdString(head + c.note + tail);
        const Cuts cuts = findCuts(bytes, 1);
        ASSERT_TRUE(cuts.notes);
        ASSERT_GE(cuts.points.size(), 3u);
        EXPECT_EQ(cuts.notesApart, c.apart);
        std::vector<size_t> sizes;
        const auto all = segmented(bytes, cuts, &sizes);
        EXPECT_EQ(firstDifference(whole(bytes), all), "");
        for (size_t first = 0; first <= cuts.segments(); ++first)
            EXPECT_EQ(rangeDifference(bytes, cuts, all, sizes, first, cuts.segments()), "");
    }
}

// A pass stopped after its first points: the same points, states and shapes as the full pass,
// so the segments before them build as they do from the full pass.
TEST(Segments, APassStoppedEarlyFindsTheFullPasssFirstPoints) {
    struct Case {
        std::string name;
        QByteArray bytes;
        qsizetype spacing;
    };
    std::vector<Case> cases = {{"small", crossing(), 1}};
    for (const int n : {3, 19})
        cases.push_back({"DOC_" + std::to_string(n),
                         QByteArray::fromStdString(readFile(std::string(KARNOWEX_BOOK_FILES_DIR) +
                                                            "/DOC_" + std::to_string(n) + ".rtf")),
                         256 * 1024});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Cuts full = findCuts(c.bytes, c.spacing, 40'000);
        ASSERT_TRUE(full.complete);
        ASSERT_GE(full.points.size(), 4u);
        for (const size_t most : {size_t{1}, size_t{3}, full.points.size() - 1}) {
            SCOPED_TRACE(most);
            const Cuts first = findCuts(c.bytes, c.spacing, 40'000, nullptr, most);
            EXPECT_FALSE(first.complete);
            ASSERT_EQ(first.points.size(), most);
            EXPECT_EQ(first.segments(), most);
            EXPECT_EQ(first.headerEnd, full.headerEnd);
            EXPECT_FALSE(first.notes);
            for (size_t i = 0; i < most; ++i) {
                EXPECT_EQ(first.points[i].offset, full.points[i].offset);
                EXPECT_EQ(first.shapes[i], full.shapes[i]);
            }
            EXPECT_EQ(first.shapes.size(), most);
            for (auto it = first.anchors.cbegin(); it != first.anchors.cend(); ++it)
                EXPECT_EQ(full.anchors.value(it.key(), -1), it.value()) << it.key().toStdString();
            for (const size_t i : {size_t{0}, most - 1}) {
                std::vector<ShownBlock> fromFirst, fromFull;
                QTextDocument a, b;
                loadSegment(c.bytes, first, i, a);
                loadSegment(c.bytes, full, i, b);
                appendBlocks(a, fromFirst);
                appendBlocks(b, fromFull);
                EXPECT_EQ(firstDifference(fromFull, fromFirst), "") << i;
            }
        }
        // Asked for more points than there are, the pass is the full one.
        for (const size_t most : {full.points.size() + 1, full.points.size() + 100}) {
            const Cuts all = findCuts(c.bytes, c.spacing, 40'000, nullptr, most);
            EXPECT_TRUE(all.complete);
            EXPECT_EQ(all.points.size(), full.points.size());
            EXPECT_EQ(all.shapes, full.shapes);
            EXPECT_EQ(all.notes, full.notes);
            EXPECT_EQ(all.anchors, full.anchors);
        }
    }
}

// The plain text of the whole reading, and its length at each cut.
class TextAtCuts final : public Builder {
public:
    PlainTextBuilder plain;
    std::vector<qsizetype> lengths;

    void begin(const Resources& resources) override { plain.begin(resources); }
    void paragraph(const Paragraph& paragraph) override { plain.paragraph(paragraph); }
    void table(const Table& table) override { plain.table(table); }
    void pageBreak() override { plain.pageBreak(); }
    void footnotes(const std::vector<Paragraph>& notes) override { plain.footnotes(notes); }
    void end() override { plain.end(); }
    void cut() override { lengths.push_back(plain.text().size()); }
};

TEST(Segments, TheTextReadAlongsideTheCutsSplitsAsTheSegmentsDo) {
    for (const int n : {3, 4, 19}) {
        const QByteArray bytes = QByteArray::fromStdString(readFile(
            std::string(KARNOWEX_BOOK_FILES_DIR) + "/DOC_" + std::to_string(n) + ".rtf"));
        SCOPED_TRACE(n);
        TextAtCuts alongside;
        const Cuts cuts = findCuts(bytes, 64 * 1024, 10'000, &alongside);
        ASSERT_GE(cuts.points.size(), 2u);
        ASSERT_GE(alongside.lengths.size(), cuts.points.size());
        const QString whole = toPlainText(bytes);
        EXPECT_EQ(alongside.plain.text(), whole);
        // Each segment's own text stands in the whole text between the lengths at its cuts,
        // a line end apart from the one before.
        qsizetype start = 0;
        for (size_t i = 0; i < cuts.segments(); ++i) {
            PlainTextBuilder segment;
            readSegment(bytes, cuts, i, segment);
            const qsizetype end =
                i < cuts.points.size() ? alongside.lengths[i] : start + segment.text().size();
            EXPECT_EQ(whole.mid(start, end - start), segment.text()) << i;
            start = end + 1;
        }
        PlainTextBuilder notes;
        readNotes(bytes, notes);
        EXPECT_EQ(whole.mid(start - 1), notes.text().isEmpty() ? QString() : u'\n' + notes.text());
    }
}

struct Input {
    std::string name;
    QByteArray bytes;
    qsizetype spacing;
};

std::vector<Input> inputs() {
    std::vector<Input> all;
    for (int n = 1; n <= 28; ++n) {
        const std::string path =
            std::string(KARNOWEX_BOOK_FILES_DIR) + "/DOC_" + std::to_string(n) + ".rtf";
        const QByteArray bytes = QByteArray::fromStdString(readFile(path));
        all.push_back({"DOC_" + std::to_string(n), bytes, 256 * 1024});
        // Smaller chapters are cut more finely too, so every chapter's kinds of boundary count.
        if (bytes.size() < 2'000'000)
            all.push_back({"DOC_" + std::to_string(n) + " finely", bytes, 8 * 1024});
    }
    for (const fs::path& file : filesIn(KARNOWEX_CORPUS_DIR, ".rtf"))
        all.push_back({file.filename().string(), QByteArray::fromStdString(readFile(file.string())), 1});
    for (const fs::path& file : filesIn(KARNOWEX_FUZZ_CORPUS_DIR, ""))
        all.push_back({file.filename().string(), QByteArray::fromStdString(readFile(file.string())), 1});
    for (const fs::path& file : filesIn(KARNOWEX_TEST_DATA_DIR "/rtf/crashers", ""))
        all.push_back({file.filename().string(), QByteArray::fromStdString(readFile(file.string())), 1});
    return all;
}

TEST(Segments, TheBookAndTheCorporaBuiltInSegmentsEqualTheirWholeBuilds) {
    size_t cutInputs = 0, apart = 0;
    for (const Input& input : inputs()) {
        SCOPED_TRACE(input.name);
        ASSERT_FALSE(input.bytes.isEmpty());
        if (!isRtf(input.bytes))
            continue;
        const Cuts cuts = findCuts(input.bytes, input.spacing);
        cutInputs += cuts.points.empty() ? 0 : 1;
        apart += cuts.notesApart ? 1 : 0;
        EXPECT_EQ(firstDifference(whole(input.bytes), segmented(input.bytes, cuts)), "");
    }
    EXPECT_GE(cutInputs, 28u);
    // The book's notes are all read apart.
    EXPECT_GE(apart, 25u);
}

} // namespace
} // namespace karnowex::rtf::test
