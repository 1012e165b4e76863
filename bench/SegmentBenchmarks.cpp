// A chapter in segments, beside what it replaces: the cut pass stopped after its first point
// against the whole pass, segments built in one document against one at a time, the notes read
// apart against a whole reading, and the book's index read through the cut pass.
#include "bench/Chapters.h"

#include "chapter/ChapterModel.h"
#include "find/ChapterText.h"
#include "rtf/Loader.h"
#include "rtf/build/PlainText.h"
#include "rtf/read/Reader.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace karnowex::bench {
namespace {

double usSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1000.0;
}

// The best of `times` runs, in microseconds: what the machine gives when nothing else runs.
template <typename Run> double bestUs(int times, Run run) {
    double best = 1e18;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        best = std::min(best, usSince(clock));
    }
    return best;
}

const QByteArray& doc3() {
    return chapter(QStringLiteral("DOC_3")).bytes;
}

// The first segment can be shown once the pass has found one point: against the whole pass.
void firstCutOfDOC3(benchmark::State& state) {
    rtf::Cuts first, all;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        first = chapter::ChapterModel::cut(doc3(), 1);
        state.SetIterationTime(usSince(clock) / 1e6);
    }
    const double firstUs = bestUs(5, [&] { first = chapter::ChapterModel::cut(doc3(), 1); });
    const double wholeUs = bestUs(3, [&] { all = chapter::ChapterModel::cut(doc3()); });
    state.counters["first_cut_us"] = firstUs;
    state.counters["whole_cut_us"] = wholeUs;
    state.counters["whole_per_first"] = wholeUs / firstUs;
    state.counters["segments"] = static_cast<double>(all.segments());
    if (first.complete || first.points.size() != 1 || all.points.size() < 40 ||
        first.points[0].offset != all.points[0].offset)
        state.SkipWithError("the first cut is not the whole pass's");
}

// Three segments from DOC_3's middle in one document against each alone; its last body segment
// with the notes; the notes alone, read apart and from the whole chapter.
void rangesOfDOC3(benchmark::State& state) {
    const chapter::ChapterModel model(doc3());
    const rtf::Cuts cuts = chapter::ChapterModel::cut(doc3());
    const int notes = model.count() - 1, middle = model.count() / 2;
    double rangeUs = 0, aloneUs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QTextDocument range;
        benchmark::DoNotOptimize(model.build(middle, middle + 2, range));
        rangeUs = usSince(clock);
        state.SetIterationTime(rangeUs / 1e6);
    }
    rangeUs = bestUs(3, [&] {
        QTextDocument range;
        benchmark::DoNotOptimize(model.build(middle, middle + 2, range));
    });
    aloneUs = bestUs(3, [&] {
        for (int s = middle; s <= middle + 2; ++s) {
            QTextDocument alone;
            model.build(s, alone);
        }
    });
    const double lastWithNotesUs = bestUs(3, [&] {
        QTextDocument range;
        benchmark::DoNotOptimize(model.build(notes - 1, notes, range));
    });
    const double notesApartUs = bestUs(3, [&] {
        QTextDocument document;
        model.build(notes, document);
    });
    const double notesWholeUs = bestUs(3, [&] {
        QTextDocument document;
        rtf::loadNotes(doc3(), document);
    });
    state.counters["three_in_one_us"] = rangeUs;
    state.counters["three_alone_us"] = aloneUs;
    state.counters["last_and_notes_us"] = lastWithNotesUs;
    state.counters["notes_apart_us"] = notesApartUs;
    state.counters["notes_whole_reading_us"] = notesWholeUs;
    state.counters["notes_whole_per_apart"] = notesWholeUs / notesApartUs;
    state.counters["notes_read_apart"] = cuts.notesApart ? 1 : 0;
    if (!model.isNotes(notes) || !cuts.notesApart)
        state.SkipWithError("DOC_3's notes are not read apart");
}

// The book's index of DOC_3: its text read through the cut pass, as the index reads it, against
// the plain reading alone.
void indexOfDOC3(benchmark::State& state) {
    size_t segments = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const find::ChapterText text = find::makeChapterText(3, doc3());
        segments = text.segmentStarts.size();
        state.SetIterationTime(usSince(clock) / 1e6);
    }
    state.counters["indexed_ms"] =
        bestUs(3, [&] { benchmark::DoNotOptimize(find::makeChapterText(3, doc3())); }) / 1000;
    state.counters["read_alone_ms"] =
        bestUs(3, [&] { benchmark::DoNotOptimize(find::viewerText(doc3()).size()); }) / 1000;
    state.counters["segments"] = static_cast<double>(segments);
    // What the cut pass adds to a plain reading, the same text builder driven by each, taken
    // in turn so that the machine's load falls on both alike.
    double plainUs = 1e18, cutUs = 1e18;
    for (int i = 0; i < 7; ++i) {
        plainUs = std::min(plainUs, bestUs(1, [&] {
            rtf::PlainTextBuilder text;
            rtf::read(doc3(), text);
            benchmark::DoNotOptimize(text.text().size());
        }));
        cutUs = std::min(cutUs, bestUs(1, [&] {
            rtf::PlainTextBuilder text;
            benchmark::DoNotOptimize(
                rtf::findCuts(doc3(), chapter::kSegmentBytes, chapter::kSegmentLetters, &text));
            benchmark::DoNotOptimize(text.text().size());
        }));
    }
    state.counters["text_read_plain_ms"] = plainUs / 1000;
    state.counters["text_read_in_cut_pass_ms"] = cutUs / 1000;
    state.counters["cut_pass_per_plain"] = cutUs / plainUs;
    if (segments < 40)
        state.SkipWithError("the index does not know DOC_3's segments");
}

} // namespace

BENCHMARK(firstCutOfDOC3)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5);
BENCHMARK(rangesOfDOC3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(indexOfDOC3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace karnowex::bench
