// The viewer as the user meets it, in an offscreen window: a chapter chosen until its first
// screen is painted, against Qt alone showing the same document already built; the event loop
// after that first paint until the whole chapter is laid out; leaving the big chapter for another;
// resizing while the big chapter is shown. "Stall" is the longest time input waits: the choice
// itself (one event in the program) or the longest single event after it.
#include "bench/BenchApplication.h"
#include "bench/Chapters.h"

#include "chapter/ChapterModel.h"

#include "contents/DocumentStore.h"
#include "contents/Zoom.h"
#include "contents/Viewer.h"
#include "contents/WorkingFile.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "rtf/Loader.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace karnowex::bench {

namespace {

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The chapters as the program's resource table, and drive C: in a temporary folder, so the
// benchmark runs the program's own path: extract the chapter to the working file, read it, build,
// show.
class Harness {
public:
    Harness() {
        environment_.driveRoot = std::filesystem::path(folder_.path().toStdString());
        // The program makes its working folder at start.
        platform::createDirectory(environment_, contents::workingFolder);
        viewer_.resize(800, 600);
        viewer_.show();
        settle();
    }

    contents::Viewer& viewer() { return viewer_; }

    // Where the last choice spent its time, in ms.
    struct Phases {
        double extract = 0; // the chapter written to the working file
        double load = 0;    // read back, built, handed to the viewer
        double paint = 0;   // the first screen laid out and painted
    };

    // What choosing a chapter in the tree does, then the first paint.
    const Phases& choose(const QString& name) {
        useChapter(name);
        QElapsedTimer clock;
        clock.start();
        contents::ExtractDocument(environment_, name.toStdString());
        phases_.extract = msSince(clock);
        clock.restart();
        contents::LoadWorkingFile(environment_, viewer_);
        phases_.load = msSince(clock);
        clock.restart();
        viewer_.viewport()->repaint();
        phases_.paint = msSince(clock);
        return phases_;
    }

    void clear() {
        viewer_.clearDocument();
        settle();
    }

    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

private:
    void useChapter(const QString& name) {
        const std::string key = name.toStdString();
        for (const auto& n : names_) {
            if (*n == key)
                return;
        }
        const Chapter& chapter = bench::chapter(name);
        names_.push_back(std::make_unique<std::string>(key));
        resources_.push_back({*names_.back(), "FILE",
                              std::as_bytes(std::span(chapter.bytes.constData(),
                                                      static_cast<size_t>(chapter.bytes.size())))});
        environment_.resources = resources_;
    }

    QTemporaryDir folder_;
    platform::Environment environment_;
    Phases phases_;
    std::vector<std::unique_ptr<std::string>> names_;
    std::vector<platform::Resource> resources_;
    contents::Viewer viewer_;
};

Harness& harness() {
    static Harness* instance = [] {
        auto* h = new Harness;
        beforeQuit([h] { delete h; });
        return h;
    }();
    return *instance;
}

// Qt lays a long document out in steps from a timer; the last block gets its lines when the
// layout has reached the end (a new width clears every block's lines first).
bool laidOutToTheEnd(const QTextDocument& document) {
    const QTextLayout* layout = document.lastBlock().layout();
    return layout && layout->lineCount() > 0;
}

// Runs the event loop until the viewer's document is laid out to its end; returns the time it
// took in ms, or -1 after `limitMs`.
double runUntilLaidOut(const QTextDocument& document, double limitMs) {
    QElapsedTimer clock;
    clock.start();
    // A long chapter goes on being built in slices after its first screen.
    while (harness().viewer().isLoading() || !laidOutToTheEnd(document)) {
        if (msSince(clock) > limitMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return msSince(clock);
}

bool checkShown(benchmark::State& state, const QString& name, qsizetype minimumCharacters) {
    contents::Viewer& viewer = harness().viewer();
    viewer.finishLoading();
    // A chapter shown a window of segments at a time holds what those segments build.
    if (const contents::ChapterWindow* window = viewer.chapterWindow()) {
        QTextDocument segments;
        const std::vector<int> starts =
            window->model().build(window->first(), window->last(), segments);
        minimumCharacters = static_cast<qsizetype>(0.85 * starts.back());
    }
    const qsizetype characters = viewer.document()->characterCount();
    state.counters["chars"] = static_cast<double>(characters);
    if (characters < minimumCharacters) {
        state.SkipWithError(("the viewer shows " + std::to_string(characters) + " characters of " +
                             name.toStdString())
                                .c_str());
        return false;
    }
    return true;
}

// The viewer shows at least 85 % of the characters the chapter holds.
qsizetype minimumCharacters(const QString& name) {
    return static_cast<qsizetype>(0.85 * expectedCharacters(bench::chapter(name)));
}

void reportPhases(benchmark::State& state, const Harness::Phases& phases) {
    state.counters["extract_ms"] = phases.extract;
    state.counters["load_ms"] = phases.load;
    state.counters["paint_ms"] = phases.paint;
}

void chooseChapter(benchmark::State& state, const char* name) {
    Harness& h = harness();
    Harness::Phases phases;
    for (auto _ : state) {
        state.PauseTiming();
        h.clear();
        state.ResumeTiming();
        phases = h.choose(name);
    }
    reportPhases(state, phases);
    if (checkShown(state, name, minimumCharacters(name)))
        state.SetBytesProcessed(state.iterations() * bench::chapter(name).bytes.size());
}

// The same first screen from a document already built: what Qt alone needs.
void qtAloneFirstScreen(benchmark::State& state, const char* name) {
    Harness& h = harness();
    const Chapter& chapter = bench::chapter(name);
    for (auto _ : state) {
        state.PauseTiming();
        h.clear();
        std::unique_ptr<QTextDocument> document = h.viewer().newDocument();
        rtf::load(QByteArrayView(chapter.bytes), *document);
        state.ResumeTiming();
        h.viewer().showDocument(std::move(document));
        h.viewer().viewport()->repaint();
    }
    checkShown(state, name, minimumCharacters(name));
}

// After the first paint: the longest event until the chapter is laid out, and how long that is.
void afterFirstPaint(benchmark::State& state, const char* name) {
    Harness& h = harness();
    double choiceMs = 0;
    double layoutMs = 0;
    double stallMs = 0;
    for (auto _ : state) {
        h.clear();
        QElapsedTimer clock;
        clock.start();
        h.choose(name);
        choiceMs = msSince(clock);
        resetLongestEvent();
        if (runUntilLaidOut(*h.viewer().document(), 30000) < 0) {
            state.SkipWithError("not laid out to the end within 30 s");
            return;
        }
        layoutMs = msSince(clock);
        stallMs = longestEventMs();
        state.SetIterationTime(layoutMs / 1000);
    }
    state.counters["first_paint_ms"] = choiceMs;
    state.counters["all_laid_out_ms"] = layoutMs;
    state.counters["stall_after_ms"] = stallMs;
    checkShown(state, name, minimumCharacters(name));
}

// The big chapter shown and laid out; then another is chosen. The old document goes to the
// disposal thread; the stall is the choice itself or the longest event until the new chapter is
// laid out and one more second has passed (while the old one is being freed).
void leaveForAnother(benchmark::State& state, const char* from, const char* to) {
    Harness& h = harness();
    double choiceMs = 0;
    double stallMs = 0;
    Harness::Phases phases;
    for (auto _ : state) {
        state.PauseTiming();
        h.clear();
        h.choose(from);
        runUntilLaidOut(*h.viewer().document(), 30000);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        phases = h.choose(to);
        choiceMs = msSince(clock);
        state.PauseTiming();
        resetLongestEvent();
        runUntilLaidOut(*h.viewer().document(), 30000);
        QElapsedTimer after;
        after.start();
        while (msSince(after) < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        stallMs = std::max(choiceMs, longestEventMs());
        state.ResumeTiming();
    }
    state.counters["choice_ms"] = choiceMs;
    state.counters["stall_ms"] = stallMs;
    reportPhases(state, phases);
    checkShown(state, to, minimumCharacters(to));
}

// For comparison: freeing the big chapter's document, laid out, on the UI thread, as the text
// control would by default.
void freeOnUiThread(benchmark::State& state, const char* name) {
    const Chapter& chapter = bench::chapter(name);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<QTextDocument>();
        rtf::load(QByteArrayView(chapter.bytes), *document);
        document->setTextWidth(780);
        (void)document->documentLayout()->documentSize();
        state.ResumeTiming();
        document.reset();
    }
}

// The big chapter shown and laid out; the window gets a new width. Stall: the longest event
// from the resize until the whole chapter is laid out again at that width.
void resizeWhileShown(benchmark::State& state, const char* name) {
    Harness& h = harness();
    h.clear();
    h.choose(name);
    runUntilLaidOut(*h.viewer().document(), 30000);
    double stallMs = 0;
    double relayoutMs = 0;
    bool wider = true;
    for (auto _ : state) {
        resetLongestEvent();
        QElapsedTimer clock;
        clock.start();
        h.viewer().resize(wider ? 1000 : 800, 600);
        const double resizeCallMs = msSince(clock);
        wider = !wider;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (runUntilLaidOut(*h.viewer().document(), 30000) < 0) {
            state.SkipWithError("not laid out again within 30 s");
            return;
        }
        relayoutMs = msSince(clock);
        stallMs = std::max(resizeCallMs, longestEventMs());
        state.SetIterationTime(stallMs / 1000);
    }
    state.counters["stall_ms"] = stallMs;
    state.counters["relaid_out_ms"] = relayoutMs;
    checkShown(state, name, minimumCharacters(name));
}

// A screen of small pictures that decode large (scans of 1600 x 1200 shown at 160 x 120): a
// repaint once each has been drawn, as the viewer keeps them, against Qt's own resources (the
// decoded images, converted and scaled at every paint).
QByteArray picturesScreen() {
    QImage scan(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < scan.height(); ++y)
        for (int x = 0; x < scan.width(); ++x)
            scan.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    scan.save(&buffer, "PNG");
    const QByteArray picture = "{\\pict\\pngblip\\picwgoal2400\\pichgoal1800 " + png.toHex() + "}";
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 40; ++i)
        rtf += picture + (i % 4 == 3 ? "\\par " : " ");
    return rtf + "}";
}

void repaintPictures(benchmark::State& state, bool qtResources) {
    Harness& h = harness();
    h.clear();
    static const QByteArray rtf = picturesScreen();
    std::unique_ptr<QTextDocument> document = qtResources ? std::make_unique<QTextDocument>()
                                                          : h.viewer().newDocument();
    rtf::load(QByteArrayView(rtf), *document);
    if (qtResources) {
        // What a plain document keeps: each picture decoded, at its full size.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (const auto f = it.fragment().charFormat(); f.isImageFormat()) {
                    const QUrl name(f.toImageFormat().name());
                    document->addResource(QTextDocument::ImageResource, name,
                                          QImage::fromData(document->resource(QTextDocument::ImageResource, name).toByteArray()));
                }
    }
    QTextDocument* shown = document.get();
    h.viewer().showDocument(std::move(document));
    h.viewer().viewport()->repaint(); // each picture drawn once
    for (auto _ : state)
        h.viewer().viewport()->repaint();
    if (shown->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtf-picture:0"))).isNull())
        state.SkipWithError("the pictures were not drawn");
    h.clear();
}

// Every chapter chosen in a maximised window (the viewer's part of a 1920 x 1080 screen) until its
// first screen is painted; the median of five.
void firstScreenMaximised(benchmark::State& state) {
    Harness& h = harness();
    const QString name = QStringLiteral("DOC_%1").arg(state.range(0));
    h.viewer().resize(1600, 960);
    std::vector<double> times;
    for (auto _ : state) {
        h.clear();
        QElapsedTimer clock;
        clock.start();
        h.choose(name);
        times.push_back(msSince(clock));
        state.SetIterationTime(times.back() / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    checkShown(state, name, minimumCharacters(name));
    h.viewer().resize(800, 600);
}

// Five Ctrl+wheel notches on DOC_3 as the window system queues them, one after another: how
// long until the last zoom is laid out, with the steps combined (the program) and with one
// layout a notch (each step laid out as it comes).
void fiveNotchesOnDOC3(benchmark::State& state, bool combined) {
    Harness& h = harness();
    h.clear();
    h.choose(QStringLiteral("DOC_3"));
    h.viewer().finishLoading();
    runUntilLaidOut(*h.viewer().document(), 30000);
    contents::Zoom zoom(h.viewer());
    zoom.setSlowLayoutMs(combined ? contents::Zoom::kSlowLayoutMs : 1'000'000);
    QWidget& viewport = *h.viewer().viewport();
    const QPoint centre = viewport.rect().center();
    double ms = 0;
    int direction = 1;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::postEvent(
                &viewport, new QWheelEvent(centre, viewport.mapToGlobal(centre), QPoint(),
                                           QPoint(0, 120 * direction), Qt::NoButton,
                                           Qt::ControlModifier, Qt::NoScrollPhase, false));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        runUntilLaidOut(*h.viewer().document(), 30000);
        ms = msSince(clock);
        state.SetIterationTime(ms / 1000);
        direction = -direction;
    }
    state.counters["until_last_zoom_laid_out_ms"] = ms;
    if (std::abs(zoom.factor() - 1.0) > 0.01 && std::abs(zoom.factor() - 1.61051) > 0.01)
        state.SkipWithError("the notches did not zoom");
    zoom.reset();
    h.clear();
}

// The cut pass over the whole book: one reading of each chapter that builds nothing. Beside it,
// what the viewer pays today for DOC_3 whole (built and laid out at 760 pixels), and what a
// segment of it costs: built and laid out alone, the median and the worst.
void cutTheBook(benchmark::State& state) {
    std::vector<double> times;
    int segments = 0;
    for (auto _ : state) {
        segments = 0;
        QElapsedTimer clock;
        clock.start();
        for (int n = 1; n <= 28; ++n)
            segments += chapter::ChapterModel(chapter(QStringLiteral("DOC_%1").arg(n)).bytes).count();
        times.push_back(msSince(clock));
        state.SetIterationTime(times.back() / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["book_median_ms"] = times[times.size() / 2];
    state.counters["segments"] = segments;
    QElapsedTimer clock;
    clock.start();
    const chapter::ChapterModel doc3(chapter(QStringLiteral("DOC_3")).bytes);
    state.counters["DOC_3_cut_ms"] = msSince(clock);
    state.counters["DOC_3_segments"] = doc3.count();
    if (segments < 28 + 40)
        state.SkipWithError("the book was not cut");
}

// DOC_3's segments, each built and laid out alone at the viewer's usual width, against the whole
// chapter built and laid out as the viewer does today; and how well the heights of the rest are
// estimated once the first three are measured.
void segmentsOfDOC3(benchmark::State& state) {
    const QByteArray& bytes = chapter(QStringLiteral("DOC_3")).bytes;
    constexpr double kWidth = 760;
    double wholeMs = 0, wholeHeight = 0;
    std::vector<double> segmentMs, heights;
    double medianError = 0, totalError = 0, tallest = 0;
    for (auto _ : state) {
        {
            QElapsedTimer clock;
            clock.start();
            QTextDocument whole;
            rtf::load(bytes, whole);
            whole.setTextWidth(kWidth);
            wholeHeight = whole.documentLayout()->documentSize().height();
            wholeMs = msSince(clock);
        }
        chapter::ChapterModel model(bytes);
        segmentMs.clear();
        heights.clear();
        for (int i = 0; i < model.count(); ++i) {
            QElapsedTimer clock;
            clock.start();
            QTextDocument segment;
            model.build(i, segment);
            segment.setTextWidth(kWidth);
            heights.push_back(segment.documentLayout()->documentSize().height());
            segmentMs.push_back(msSince(clock));
        }
        for (int i = 0; i < 3; ++i)
            model.measure(i, heights[static_cast<size_t>(i)]);
        std::vector<double> errors;
        double estimated = 0, measured = 0;
        for (int i = 3; i < model.count(); ++i) {
            const double h = heights[static_cast<size_t>(i)];
            estimated += model.height(i);
            measured += h;
            if (h > 0)
                errors.push_back(std::abs(model.height(i) - h) / h * 100);
        }
        std::sort(errors.begin(), errors.end());
        medianError = errors.empty() ? 0 : errors[errors.size() / 2];
        totalError = measured > 0 ? std::abs(estimated - measured) / measured * 100 : 0;
        tallest = *std::max_element(heights.begin(), heights.end());
        state.SetIterationTime(wholeMs / 1000);
    }
    std::sort(segmentMs.begin(), segmentMs.end());
    state.counters["whole_build_and_layout_ms"] = wholeMs;
    state.counters["segment_median_ms"] = segmentMs[segmentMs.size() / 2];
    state.counters["segment_worst_ms"] = segmentMs.back();
    state.counters["estimate_median_error_pct"] = medianError;
    state.counters["estimate_total_error_pct"] = totalError;
    state.counters["tallest_segment_px"] = tallest;
    state.counters["whole_height_px"] = wholeHeight;
    double sum = 0;
    for (double h : heights)
        sum += h;
    // The segments laid out one after another are the chapter: within the notes' rule and a
    // few margins of the whole height.
    if (std::abs(sum - wholeHeight) > wholeHeight * 0.01)
        state.SkipWithError("the segments' heights do not add up to the chapter's");
}

} // namespace

BENCHMARK_CAPTURE(repaintPictures, kept_pixmaps, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(repaintPictures, qt_resources, true)->Unit(benchmark::kMillisecond);
BENCHMARK(firstScreenMaximised)
    ->DenseRange(1, 28)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(chooseChapter, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(qtAloneFirstScreen, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(chooseChapter, DOC_19, "DOC_19")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(qtAloneFirstScreen, DOC_19, "DOC_19")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chooseChapter, DOC_2, "DOC_2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(qtAloneFirstScreen, DOC_2, "DOC_2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chooseChapter, LONG_TABLE, "LONG_TABLE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(qtAloneFirstScreen, LONG_TABLE, "LONG_TABLE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chooseChapter, DOC_1, "DOC_1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(afterFirstPaint, DOC_3, "DOC_3")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(afterFirstPaint, PICTURES, "PICTURES")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(leaveForAnother, DOC_3_to_DOC_1, "DOC_3", "DOC_1")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(freeOnUiThread, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(fiveNotchesOnDOC3, combined, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);
BENCHMARK_CAPTURE(fiveNotchesOnDOC3, one_layout_a_notch, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);
BENCHMARK(cutTheBook)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(segmentsOfDOC3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(resizeWhileShown, DOC_3, "DOC_3")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4);

} // namespace karnowex::bench
