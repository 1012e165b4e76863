// The reader against its floor: a bare tokenizer, the real tokenizer alone, tokenizing plus
// building the viewer's QTextDocument, and the whole of rtfdump (read the file, build, plain
// text). Each reports MB/s of RTF and checks what it produced. Peak memory is measured on the
// rtfdump process by compare-libreoffice.sh: inside one process, memory freed by an earlier
// benchmark is reused unseen. The hostile/ benchmarks time the viewer's whole path (read, build,
// lay out) on documents made to be slow.
#include "bench/Chapters.h"
#include "bench/FloorTokenizer.h"

#include "contents/Viewer.h"
#include "rtf/Loader.h"
#include "rtf/build/TextWithGrid.h"
#include "rtf/pictures/PictureDocument.h"
#include "rtf/read/Tokenizer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <utility>

namespace karnowex::bench {

namespace {

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

// The document holds about as many characters as the chapter shows: exactly known for a
// generated chapter, estimated by the floor tokenizer for one of the sample book.
bool checkCharacters(benchmark::State& state, const Chapter& chapter, qsizetype characters) {
    const double expected = expectedCharacters(chapter);
    state.counters["chars"] = static_cast<double>(characters);
    if (characters < 0.85 * expected || characters > 1.15 * expected) {
        state.SkipWithError(("expected about " + std::to_string(static_cast<int64_t>(expected)) +
                             " characters, got " + std::to_string(characters))
                                .c_str());
        return false;
    }
    return true;
}

void reportBytes(benchmark::State& state, const Chapter& chapter) {
    state.SetBytesProcessed(state.iterations() * chapter.bytes.size());
    state.SetLabel(chapter.generated ? "generated" : "sample book");
}

void floorTokenizer(benchmark::State& state, const char* name) {
    const Chapter& chapter = bench::chapter(name);
    std::vector<uint8_t> pictures;
    FloorCounts counts;
    for (auto _ : state) {
        counts = floorTokenize(view(chapter.bytes), pictures);
        benchmark::DoNotOptimize(pictures.data());
    }
    state.counters["picture_MB"] = static_cast<double>(counts.pictureBytes) / 1e6;
    const bool picturesExpected =
        chapter.bytes.contains("\\pngblip") || chapter.bytes.contains("\\jpegblip");
    if (counts.tokens == 0 || (picturesExpected && counts.pictureBytes == 0)) {
        state.SkipWithError("the floor tokenizer found no tokens or no picture bytes");
        return;
    }
    reportBytes(state, chapter);
}

struct CountingListener {
    int64_t opened = 0;
    int64_t closed = 0;
    int64_t words = 0;
    int64_t textBytes = 0;
    int64_t hexBytes = 0;
    void groupOpen() { ++opened; }
    void groupClose() { ++closed; }
    rtf::Flow controlWord(std::string_view, bool, int32_t) {
        ++words;
        return rtf::Flow::Continue;
    }
    rtf::Flow controlSymbol(char) {
        ++words;
        return rtf::Flow::Continue;
    }
    void text(std::string_view bytes) { textBytes += static_cast<int64_t>(bytes.size()); }
    void hexByte(uint8_t) { ++hexBytes; }
    void unicode(char32_t) { ++textBytes; }
    void binary(std::string_view bytes) { textBytes += static_cast<int64_t>(bytes.size()); }
};

void tokenizeAlone(benchmark::State& state, const char* name) {
    const Chapter& chapter = bench::chapter(name);
    CountingListener result;
    for (auto _ : state) {
        CountingListener listener;
        rtf::tokenize(QByteArrayView(chapter.bytes), listener);
        result = listener;
    }
    if (result.opened != result.closed || result.opened < 10 || result.hexBytes == 0) {
        state.SkipWithError("unbalanced groups or no \\'hh escapes");
        return;
    }
    state.counters["control_words"] = static_cast<double>(result.words);
    reportBytes(state, chapter);
}

void tokenizeAndBuild(benchmark::State& state, const char* name) {
    const Chapter& chapter = bench::chapter(name);
    qsizetype characters = 0;
    std::unique_ptr<QTextDocument> document;
    for (auto _ : state) {
        state.PauseTiming(); // freeing the last document is not reading this one
        document = std::make_unique<QTextDocument>();
        state.ResumeTiming();
        rtf::load(QByteArrayView(chapter.bytes), *document);
        characters = document->characterCount();
    }
    if (checkCharacters(state, chapter, characters))
        reportBytes(state, chapter);
}

// What `rtfdump` does: map the file, tokenize, build the viewer's document, take its plain text
// (tables a row a line).
void rtfdump(benchmark::State& state, const char* name) {
    const Chapter& chapter = bench::chapter(name);
    qsizetype characters = 0;
    std::unique_ptr<QTextDocument> document;
    for (auto _ : state) {
        state.PauseTiming();
        document = std::make_unique<QTextDocument>();
        state.ResumeTiming();
        QFile file(chapter.path);
        file.open(QIODevice::ReadOnly);
        const uchar* mapped = file.map(0, file.size());
        const QByteArray bytes = mapped ? QByteArray() : file.readAll();
        rtf::load(mapped ? QByteArrayView(mapped, file.size()) : QByteArrayView(bytes), *document);
        if (mapped)
            file.unmap(const_cast<uchar*>(mapped));
        const QString text = rtf::textWithGrid(*document);
        benchmark::DoNotOptimize(text.constData());
        characters = document->characterCount();
    }
    if (checkCharacters(state, chapter, characters))
        reportBytes(state, chapter);
}

std::string repeat(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Tables nested `depth` deep, each cell holding `cells` tables of the next level and a word.
std::string nestedGrid(int level, int depth, int cells, const std::string& word) {
    std::string out;
    for (int c = 0; c < cells; ++c) {
        if (level < depth)
            out += nestedGrid(level + 1, depth, cells, word);
        out += "\\pard\\intbl\\itap" + std::to_string(level) + " " + word +
               (level == 1 ? "\\cell" : "\\nestcell");
    }
    std::string defs;
    for (int c = 0; c < cells; ++c)
        defs += "\\cellx" + std::to_string((c + 1) * 1000);
    return level == 1 ? out + "\\trowd" + defs + "\\row"
                      : out + "{\\*\\nesttableprops\\trowd" + defs + "\\nestrow}";
}

// Hostile documents through the viewer's whole path: read, build, lay out at a page's width.
// Each must stay well under a second and in bounded memory.
std::string hostileDocument(const std::string& name) {
    if (name == "empty_paragraphs")
        return "{\\rtf1 " + repeat("\\par ", 2'000'000) + "tail}";
    if (name == "nested_grids")
        return "{\\rtf1 " + nestedGrid(1, 6, 3, std::string(300, 'W')) + "\\pard tail\\par}";
    if (name == "nested_rows")
        return "{\\rtf1 " +
               repeat("\\pard\\intbl\\itap30 "
                      "a\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}",
                      3000) +
               "\\pard\\intbl\\itap1 b\\cell\\row\\pard tail}";
    if (name == "cells_without_rows")
        return "{\\rtf1 " + repeat("\\cell\\nestcell", 10000) + " tail}";
    if (name == "wide_rows") {
        std::string rows;
        for (int r = 0; r < 260; ++r) {
            rows += "\\trowd";
            for (int c = 0; c < 64; ++c)
                rows += "\\cellx" + std::to_string(100 * (c + 1));
            rows += "\\intbl " + repeat("\\cell ", 64) + "\\row\n";
        }
        return "{\\rtf1 " + rows + "}";
    }
    // The bounds on what a document adds to its height and on unbreakable words: a long word
    // beside a tall picture in a narrow cell (the frozen layout's shape), huge letters in a
    // narrow cell, hundreds of tall pictures, a long word in a narrow nested cell.
    const std::string tallPicture = "{\\pict\\pngblip\\picw1\\pich1\\picwgoal300000"
                                    "\\pichgoal300000 89504e470d0a1a0a}";
    if (name == "word_beside_tall_pictures")
        return "{\\rtf1 " +
               repeat("\\trowd\\cellx700\\pard\\intbl " + std::string(1400, 'w') + tallPicture +
                          "\\cell\\row ",
                      40) +
               "\\pard tail\\par}";
    if (name == "huge_letters_narrow_cell")
        return "{\\rtf1 " +
               repeat("\\trowd\\cellx700\\pard\\intbl\\fs3276 " +
                          repeat(std::string(100, 'w') + " ", 20) + "\\cell\\row ",
                      3) +
               "\\pard tail\\par}";
    if (name == "tall_pictures")
        return "{\\rtf1 " + repeat(tallPicture + "\\par ", 600) + "tail}";
    if (name == "long_word_nested_cell")
        return "{\\rtf1 \\trowd\\cellx300\\pard\\intbl x\\cell\\pard\\intbl\\itap2 " +
               std::string(10'000, 'w') +
               "\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}\\pard\\intbl\\itap1 "
               "\\cell\\row\\pard tail\\par}";
    // Text lines in the height bound: a column a pixel wide with 40,000 short words, and one
    // paragraph as long; a vertical merge of 2,000 rows, each with its text.
    if (name == "narrow_column_words")
        return "{\\rtf1 \\trowd\\cellx15\\cellx3000\\pard\\intbl\\sl-700\\slmult0 " +
               repeat("ab ", 40'000) + "\\cell b\\cell\\row\\pard tail\\par}";
    if (name == "long_paragraph")
        return "{\\rtf1 \\sl-700\\slmult0 " + repeat("ab ", 40'000) + "\\par tail\\par}";
    // 2,000 rows whose edges stand a few twips apart, lined up on one grid, in double borders.
    if (name == "edges_apart_double_borders") {
        std::string rows;
        for (int r = 0; r < 2000; ++r) {
            const std::string off = r % 2 ? "7" : "0";
            rows += "\\trowd\\clbrdrb\\brdrdb\\brdrw10\\cellx150" + off +
                    "\\clbrdrb\\brdrdb\\brdrw10\\cellx450" + off +
                    "\\pard\\intbl a\\cell b\\cell\\row\n";
        }
        return "{\\rtf1 " + rows + "}";
    }
    // A paragraph of many runs, cut into blocks between its words.
    if (name == "many_runs_paragraph")
        return "{\\rtf1 " + repeat("wo{\\b r}d ", 100'000) + "\\par tail\\par}";
    if (name == "long_vertical_merge") {
        std::string rows;
        for (int r = 0; r < 2000; ++r) {
            const char* merge = r == 0 ? "\\clvmgf" : "\\clvmrg";
            rows += std::string("\\trowd") + merge + "\\cellx1000" + merge +
                    "\\cellx2000\\cellx3000\\pard\\intbl merged " + std::to_string(r) +
                    "\\cell m\\cell row\\cell\\row\n";
        }
        return "{\\rtf1 " + rows + "}";
    }
    return {};
}

// 300,000 paragraphs of text (29 MB), built without being laid out: what the builder and Qt's
// insertions cost a paragraph.
std::string manyParagraphs(int runs) {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}";
    rtf.reserve(300'000 * 100);
    for (int i = 0; i < 300'000; ++i)
        rtf += runs == 1 ? "\\pard\\plain\\f0\\fs24 Paragraph " + std::to_string(i) +
                               " of the long chapter, with words in it that wrap on a line.\\par\n"
                         : "\\pard\\plain\\f0\\fs24 Paragraph " + std::to_string(i) +
                               " {\\b of the} long chapter, {\\i with words} in it.\\par\n";
    return rtf + "}";
}

void buildParagraphs(benchmark::State& state) {
    const std::string rtf = manyParagraphs(static_cast<int>(state.range(0)));
    int blocks = 0;
    for (auto _ : state) {
        auto document = std::make_unique<QTextDocument>();
        rtf::load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), *document);
        blocks = document->blockCount();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    if (blocks < 300'000) {
        state.SkipWithError("paragraphs were lost");
        return;
    }
    state.counters["runs_a_paragraph"] = static_cast<double>(state.range(0) == 1 ? 1 : 5);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rtf.size()));
}

// The floor of buildParagraphs: the same paragraphs made by Qt's insertions alone, with the
// calls the builder makes for them (a block, then a run at a time) and nothing read. What the
// builder may still win is the difference between the two.
void insertParagraphsAlone(benchmark::State& state) {
    const bool oneRun = state.range(0) == 1;
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Times New Roman")});
    plain.setFontStyleHint(QFont::Serif);
    plain.setFontPointSize(12);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic = plain;
    italic.setFontItalic(true);
    const std::pair<QString, const QTextCharFormat*> runs[] = {
        {QStringLiteral("of the"), &bold},
        {QStringLiteral(" long chapter, "), &plain},
        {QStringLiteral("with words"), &italic},
        {QStringLiteral(" in it."), &plain},
    };
    const QString rest =
        QStringLiteral(" of the long chapter, with words in it that wrap on a line.");
    int blocks = 0;
    for (auto _ : state) {
        auto document = std::make_unique<QTextDocument>();
        document->setUndoRedoEnabled(false);
        QTextCursor cursor(document.get());
        cursor.beginEditBlock();
        for (int i = 0; i < 300'000; ++i) {
            if (i == 0)
                cursor.setBlockCharFormat(plain);
            else
                cursor.insertBlock(QTextBlockFormat(), plain);
            const QString number = QStringLiteral("Paragraph ") + QString::number(i);
            if (oneRun) {
                cursor.insertText(number + rest, plain);
                continue;
            }
            cursor.insertText(number + QLatin1Char(' '), plain);
            for (const auto& [text, format] : runs)
                cursor.insertText(text, *format);
        }
        cursor.endEditBlock();
        blocks = document->blockCount();
        state.PauseTiming();
        cursor = QTextCursor();
        document.reset();
        state.ResumeTiming();
    }
    if (blocks < 300'000)
        state.SkipWithError("paragraphs were lost");
    state.counters["runs_a_paragraph"] = oneRun ? 1 : 5;
}

// Reads, builds and lays out `rtf` at a page's width each iteration; checks that at least
// `leastCharacters` of its text came through.
void readBuildAndLayOut(benchmark::State& state, const std::string& rtf,
                        qsizetype leastCharacters) {
    qsizetype characters = 0;
    for (auto _ : state) {
        QTextDocument document;
        rtf::load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), document);
        document.setTextWidth(794);
        (void)document.documentLayout()->documentSize();
        characters = document.characterCount();
    }
    if (characters < leastCharacters) {
        state.SkipWithError("the document lost its text");
        return;
    }
    state.counters["KB"] = static_cast<double>(rtf.size()) / 1024;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rtf.size()));
}

void hostile(benchmark::State& state, const char* name) {
    readBuildAndLayOut(state, hostileDocument(name), 4);
}

} // namespace

BENCHMARK_CAPTURE(hostile, empty_paragraphs, "empty_paragraphs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, nested_grids, "nested_grids")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, nested_rows, "nested_rows")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, cells_without_rows, "cells_without_rows")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, wide_rows, "wide_rows")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, word_beside_tall_pictures, "word_beside_tall_pictures")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, tall_pictures, "tall_pictures")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, huge_letters_narrow_cell, "huge_letters_narrow_cell")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, long_word_nested_cell, "long_word_nested_cell")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, narrow_column_words, "narrow_column_words")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, long_paragraph, "long_paragraph")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, edges_apart_double_borders, "edges_apart_double_borders")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, many_runs_paragraph, "many_runs_paragraph")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hostile, long_vertical_merge, "long_vertical_merge")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(buildParagraphs)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(insertParagraphsAlone)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(floorTokenizer, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tokenizeAlone, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tokenizeAndBuild, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rtfdump, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floorTokenizer, RIGHT_TABS, "RIGHT_TABS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tokenizeAlone, RIGHT_TABS, "RIGHT_TABS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tokenizeAndBuild, RIGHT_TABS, "RIGHT_TABS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rtfdump, RIGHT_TABS, "RIGHT_TABS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floorTokenizer, PICTURES, "PICTURES")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tokenizeAndBuild, PICTURES, "PICTURES")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floorTokenizer, DOC_1, "DOC_1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rtfdump, DOC_1, "DOC_1")->Unit(benchmark::kMillisecond);

namespace {

// Floating and drawn objects, a thousand of each kind: drawing shapes and Word 95's drawing
// objects (each made a metafile), text boxes in their outline, framed paragraphs, drawings
// floating without wrap (each paragraph cut round its drawing) and with the text round them
// (past the bound on floats, on lines of their own). Read, built and laid out.
std::string shapesDocument() {
    const std::string sp = R"({\sp{\sn shapeType}{\sv 1}}{\sp{\sn fillColor}{\sv 65535}})";
    std::string rtf = R"({\rtf1\ansi{\colortbl;\red255\green0\blue0;})";
    for (int i = 0; i < 1000; ++i) {
        rtf +=
            R"(\pard Rectangle {\shp{\*\shpinst\shpleft0\shptop0\shpright2880\shpbottom1080)"
            R"(\shpwr3)" +
            sp +
            R"(}} and a line {\*\do\dobxcolumn\dobypara\dpline\dpx0\dpy0)"
            R"(\dpxsize2880\dpysize0\dplinecor255} in one paragraph.\par)"
            R"(\pard Before {\shp{\*\shpinst\shpleft0\shptop0\shpright3600\shpbottom720\shpwr2)"
            R"({\sp{\sn shapeType}{\sv 202}}{\shptxt \pard Text inside the box.\par}}} after.\par)"
            R"(\pard\posx0\absw2880\box\brdrs\brdrw10 A framed paragraph.\par)"
            R"(\pard {\shp{\*\shpinst\shpleft0\shptop0\shpright720\shpbottom720\shpwr2)" +
            sp + R"(}}Text wrapped round a rectangle.\par)";
    }
    return rtf + "}";
}

void shapes(benchmark::State& state) {
    readBuildAndLayOut(state, shapesDocument(), 1000 * 80);
}

} // namespace

BENCHMARK(shapes)->Unit(benchmark::kMillisecond);

namespace {

// A thousand rows of six names in narrow columns, turned to read upwards (1) or left across (0),
// read, built and laid out: what turning adds.
void turnedCells(benchmark::State& state) {
    const char* flow = state.range(0) ? R"(\cltxbtlr)" : "";
    std::string rtf = R"({\rtf1\ansi )";
    for (int i = 0; i < 1000; ++i) {
        rtf += R"(\trowd\trgaph108)";
        for (int c = 1; c <= 6; ++c)
            rtf += std::string(R"(\clbrdrl\brdrs\brdrw10)") + flow + R"(\cellx)" +
                   std::to_string(c * 500);
        rtf += R"(\cellx6000)";
        for (int c = 0; c < 6; ++c)
            rtf += R"(\pard\intbl Petrova-Sidorova\cell)";
        rtf += R"(\pard\intbl Flat\cell\row)";
    }
    readBuildAndLayOut(state, rtf + "}", 1000 * 100);
}

} // namespace

BENCHMARK(turnedCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

namespace {

// Ctrl+A and Ctrl+C on a whole chapter in the viewer, then its plain text asked for, as a
// program pasting it asks.
void copyAll(benchmark::State& state, const char* name) {
    const Chapter& chapter = bench::chapter(name);
    contents::Viewer viewer;
    viewer.resize(900, 700);
    auto document = viewer.newDocument();
    rtf::load(QByteArrayView(chapter.bytes), *document);
    viewer.showDocument(std::move(document));
    viewer.selectAll();
    qsizetype characters = 0;
    for (auto _ : state) {
        viewer.copy();
        characters = QGuiApplication::clipboard()->text().size();
    }
    QGuiApplication::clipboard()->clear();
    if (checkCharacters(state, chapter, characters))
        reportBytes(state, chapter);
}

} // namespace

BENCHMARK_CAPTURE(copyAll, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond)->Iterations(3);

namespace {

// A thousand paragraphs, each with a small text box inside its line and an equation whose n-ary
// operator names no character: read, built and laid out.
void boxesInLines(benchmark::State& state) {
    std::string rtf = R"({\rtf1\ansi )";
    for (int i = 0; i < 1000; ++i)
        rtf += R"(\pard Text before {\shp{\*\shpinst\shpleft0\shptop0\shpright720\shpbottom288)"
               R"(\shpwr3{\sp{\sn shapeType}{\sv 202}}{\shptxt \pard 42\par}}} text after the box, )"
               R"(and {\*\mmath{\*\moMath{\mnary{\mnaryPr{\mlimLoc subSup}}{\msub{\mr 0}})"
               R"({\msup{\mr 1}}{\me{\mr f}}}}} an integral.\par)";
    readBuildAndLayOut(state, rtf + "}", 1000 * 50);
}

} // namespace

BENCHMARK(boxesInLines)->Unit(benchmark::kMillisecond);

namespace {

// The first screen of a chapter of many small pictures that decode large (one-colour PNGs of
// 2,000 x 2,000 pixels shown at an inch): painted once, with decoding bounded per step (the
// argument, in ms; 0 is no bound, every picture on screen decoded in the paint).
void firstScreenOfManyPictures(benchmark::State& state) {
    QImage large(2000, 2000, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    large.save(&buffer, "PNG");
    std::string rtf = R"({\rtf1 )";
    for (int i = 0; i < 200; ++i)
        rtf += R"({\pict\pngblip\picwgoal1440\pichgoal1440 )" + png.toHex().toStdString() + "} ";
    rtf += "}";
    int drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rtf::PictureDocument document;
        document.setPictureScale(1);
        document.setLimits({.stepMs = state.range(0)});
        rtf::load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), document);
        document.setTextWidth(794);
        (void)document.documentLayout()->documentSize();
        QImage screen(794, 600, QImage::Format_RGB32);
        state.ResumeTiming();
        QPainter painter(&screen);
        document.drawContents(&painter, QRectF(0, 0, 794, 600));
        painter.end();
        drawn = document.keptBytes() / (96 * 96 * 4);
    }
    state.counters["decoded"] = drawn;
}

} // namespace

BENCHMARK(firstScreenOfManyPictures)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace karnowex::bench
