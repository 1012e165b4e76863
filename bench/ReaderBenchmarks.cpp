// The reader against its floor: a bare tokenizer, the real tokenizer alone, tokenizing plus
// building the viewer's QTextDocument, and the whole of rtfdump (read the file, build, plain
// text). Each reports MB/s of RTF and checks what it produced. Peak memory is measured on the
// rtfdump process by compare-libreoffice.sh: inside one process, memory freed by an earlier
// benchmark is reused unseen.
#include "bench/Chapters.h"
#include "bench/FloorTokenizer.h"

#include "rtf/Loader.h"
#include "rtf/Tokenizer.h"

#include <QFile>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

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

// What `rtfdump` does: read the file, tokenize, build the viewer's document, take its plain text.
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
        const QByteArray bytes = file.readAll();
        rtf::load(QByteArrayView(bytes), *document);
        const QString text = document->toPlainText();
        benchmark::DoNotOptimize(text.constData());
        characters = document->characterCount();
    }
    if (checkCharacters(state, chapter, characters))
        reportBytes(state, chapter);
}

} // namespace

BENCHMARK_CAPTURE(floorTokenizer, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tokenizeAlone, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tokenizeAndBuild, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rtfdump, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floorTokenizer, PICTURES, "PICTURES")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tokenizeAndBuild, PICTURES, "PICTURES")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floorTokenizer, DOC_1, "DOC_1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rtfdump, DOC_1, "DOC_1")->Unit(benchmark::kMillisecond);

} // namespace karnowex::bench
