// A chapter loaded a slice at a time ends as the very document a whole load makes, however the
// slices fall: inside a control word, a \'hh run, a picture's hex, a table row, a field.
#include "RtfTestSupport.h"

#include "rtf/Loader.h"

#include <QTextCursor>
#include <QTextTable>
#include <QTextDocument>
#include <filesystem>
#include <gtest/gtest.h>

namespace karnowex::rtf::test {
namespace {

namespace fs = std::filesystem;

QString wholeHtml(const QByteArray& bytes) {
    QTextDocument document;
    load(bytes, document);
    return document.toHtml();
}

QString slicedHtml(const QByteArray& bytes, qsizetype first, qsizetype slice, int* slices) {
    QTextDocument document;
    SlicedLoad loading(bytes, document, first);
    *slices = 0;
    while (!loading.done()) {
        loading.readOn(slice);
        // Shown now and then, as the viewer does between its slices.
        if (++*slices % 3 == 0)
            loading.pause();
    }
    return document.toHtml();
}

const std::string kMixed =
    R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset204 Times;}{\f1\fcharset2 Symbol;}})"
    R"({\colortbl;\red255\green0\blue0;}{\stylesheet{\s1\b Heading;}})"
    R"({\*\listtable{\list\listid1{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}}}})"
    R"({\*\listoverridetable{\listoverride\listid1\ls1}})"
    R"(\pard\s1 \'cf\'f0\'e8\'e2\'e5\'f2 {\cf1 red}\u55357 \u56835 ?\par)"
    R"(\pard\ls1 item{\*\bkmkstart x} one\par)"
    R"({\field{\*\fldinst HYPERLINK "http://a.example/"}{\fldrslt link}}\par)"
    R"(\trowd\cellx1000\cellx2000\pard\intbl a\cell b\cell\row)"
    R"(\trowd\cellx1000\cellx2000\pard\intbl c\cell d\cell\row\pard after)"
    R"(\footnote{\pard note}\par\page)"
    R"({\pict\pngblip\picw3\pich2 )";

TEST(SlicedLoad, EndsAsTheWholeLoadHoweverTheSlicesFall) {
    const QByteArray bytes = QByteArray::fromStdString(kMixed + pngHex(3, 2) + "}\\par}");
    const QString whole = wholeHtml(bytes);
    ASSERT_TRUE(whole.contains(QStringLiteral("Привет")));
    for (const qsizetype slice : {1, 2, 7, 64}) {
        int slices = 0;
        EXPECT_EQ(slicedHtml(bytes, 0, slice, &slices), whole) << slice;
        EXPECT_GE(slices, bytes.size() / slice / 2) << slice;
    }
}

TEST(SlicedLoad, ShowsTheStartBeforeTheRestIsRead) {
    std::string rtf = R"({\rtf1\ansi first\par )";
    for (int i = 0; i < 2000; ++i)
        rtf += "more text\\par\n";
    rtf += "last}";
    QTextDocument document;
    SlicedLoad loading(QByteArray::fromStdString(rtf), document, 200);
    EXPECT_EQ(loading.kind(), LoadKind::Rtf);
    ASSERT_FALSE(loading.done());
    loading.pause();
    EXPECT_TRUE(document.toPlainText().startsWith(QStringLiteral("first\nmore text\n")))
        << document.toPlainText().left(100).toStdString();
    EXPECT_FALSE(document.toPlainText().contains(QStringLiteral("last")));
    while (!loading.readOn(4096)) {
    }
    EXPECT_TRUE(document.toPlainText().endsWith(QStringLiteral("more text\nlast")));
    // A loading given up half-way leaves no edit block open: the document reports changes again.
    QTextDocument abandoned;
    { const SlicedLoad partial(QByteArray::fromStdString(rtf), abandoned, 200); }
    int changes = 0;
    QObject::connect(&abandoned, &QTextDocument::contentsChanged, [&] { ++changes; });
    QTextCursor(&abandoned).insertText(QStringLiteral("x"));
    EXPECT_EQ(changes, 1);
}

// A long table is shown from its first rows while the rest is read, and ends as the table a
// whole load makes.
TEST(SlicedLoad, ALongTableShowsItsFirstRowsBeforeTheRestIsRead) {
    std::string rtf = R"({\rtf1\ansi )";
    for (int r = 0; r < 2000; ++r)
        rtf += "\\trowd\\trbrdrh\\brdrs\\cellx1500\\cellx3000\\pard\\intbl r" + std::to_string(r) +
               "\\cell x\\cell\\row\n";
    rtf += R"(\pard after\par})";
    const QByteArray bytes = QByteArray::fromStdString(rtf);
    QTextDocument document;
    SlicedLoad loading(bytes, document, 4096);
    ASSERT_FALSE(loading.done());
    loading.pause();
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("r1\n")));
    EXPECT_FALSE(document.toPlainText().contains(QStringLiteral("r1999")));
    int slices = 0;
    EXPECT_EQ(slicedHtml(bytes, 4096, 997, &slices), wholeHtml(bytes));
    // Each band's last row keeps the table's inner line below it (\trbrdrh), where the table's
    // own bottom edge has none; the next band's first row leaves its top to it.
    QTextDocument loaded;
    load(bytes, loaded);
    const auto tables = tablesOf(loaded);
    ASSERT_GT(tables.size(), 2u);
    QTextTable* first = tables[0];
    const auto bottom = first->cellAt(first->rows() - 1, 0).format().toTableCellFormat();
    EXPECT_GT(bottom.bottomBorder(), 0);
    EXPECT_EQ(tables[1]->cellAt(0, 0).format().toTableCellFormat().topBorder(), 0);
}

TEST(SlicedLoad, PlainTextIsLoadedAtOnce) {
    QTextDocument document;
    const SlicedLoad loading(QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"), document, 1);
    EXPECT_TRUE(loading.done());
    EXPECT_EQ(loading.kind(), LoadKind::PlainText);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Привет"));
}

TEST(SlicedLoad, CorpusFilesEndAsTheWholeLoad) {
    const fs::path corpus = fs::path(KARNOWEX_CORPUS_DIR);
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (entry.path().extension() != ".rtf")
            continue;
        const std::string text = readFile(entry.path().string());
        const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
        int slices = 0;
        EXPECT_EQ(slicedHtml(bytes, 100, 997, &slices), wholeHtml(bytes)) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace karnowex::rtf::test
