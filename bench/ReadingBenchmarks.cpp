// Reading while a long chapter is built: how long the window stops answering. A key every 20 ms
// goes into the find field while DOC_3 is built from the event loop, and the longest gap between
// two repaints of the window is taken, the worst of several runs; beside it the same typing with
// the chapter already built, and the time the chapter takes to build with and without the keys.
#include "bench/BenchApplication.h"
#include "bench/Chapters.h"

#include "app/TForm1.h"
#include "contents/Viewer.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace karnowex::bench {

namespace {

constexpr int kChapters = 28;
constexpr int kRuns = 5;
constexpr int kKeyIntervalMs = 20;

// The 28 chapters as the program's resources.
struct Book {
    Book() {
        for (int n = 1; n <= kChapters; ++n) {
            names[n - 1] = "DOC_" + std::to_string(n);
            const QByteArray& bytes = chapter(QString::fromStdString(names[n - 1])).bytes;
            table.push_back(
                {names[n - 1], "FILE",
                 std::as_bytes(std::span(bytes.constData(), static_cast<size_t>(bytes.size())))});
        }
        env.resources = table;
        env.driveRoot = std::filesystem::path(drive.path().toStdString());
    }
    std::array<std::string, kChapters> names;
    std::vector<platform::Resource> table;
    QTemporaryDir drive;
    platform::Environment env;
};

Book& book() {
    static Book b;
    return b;
}

// The times at which any widget was painted.
class PaintClock : public QObject {
public:
    PaintClock() {
        clock_.start();
        qApp->installEventFilter(this);
    }
    ~PaintClock() override { qApp->removeEventFilter(this); }
    void restart() { paints_.clear(); }
    // The longest time between two repaints, or from the last one to now.
    double longestGapMs() const {
        double longest = 0;
        for (size_t i = 1; i < paints_.size(); ++i)
            longest = std::max(longest, paints_[i] - paints_[i - 1]);
        return longest;
    }
    size_t paints() const { return paints_.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            paints_.push_back(static_cast<double>(clock_.nsecsElapsed()) / 1e6);
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer clock_;
    std::vector<double> paints_;
};

struct Window {
    Window() : form(book().env) {
        form.resize(959, 704);
        form.show();
        exposed = QTest::qWaitForWindowExposed(&form);
    }
    contents::Viewer& viewer() { return *form.findChild<contents::Viewer*>("RichEdit1"); }
    QLineEdit& field() { return *form.findChild<QLineEdit*>("FindField"); }
    void choose(int entry) {
        auto& tree = *form.findChild<QTreeWidget*>("TreeView1");
        QTreeWidgetItemIterator it(&tree);
        for (int i = 0; i < entry; ++i)
            ++it;
        tree.setCurrentItem(*it);
    }
    TForm1 form;
    bool exposed = false; // a window never shown measures nothing
};

// Types into the find field, a key every 20 ms, until `done` or `most` keys; the keys sent.
template <typename Done> int typeUntil(QLineEdit& field, Done done, int most) {
    const QString word = QString::fromUtf8("арендатор учет ");
    int keys = 0;
    QTimer timer;
    timer.setInterval(kKeyIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const QChar c = word[keys % word.size()];
        if (keys % word.size() == 0)
            field.clear();
        // As the keyboard sends it; QTest's own clicks know only ASCII.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
        QApplication::sendEvent(&field, &press);
        ++keys;
    });
    timer.start();
    while (!done() && keys < most)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return keys;
}

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void BM_KeysWhileDOC3IsBuilt(benchmark::State& state) {
    double worstLoading = 0, worstBuilt = 0, firstScreen = 0, buildTyping = 0, buildAlone = 0;
    double longestSlice = 0;
    std::vector<double> gaps;
    int keys = 0;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            // Built with nobody typing: the chapter's own time.
            {
                Window window;
                if (!window.exposed) {
                    state.SkipWithError("the window was not shown");
                    return;
                }
                QElapsedTimer clock;
                clock.start();
                window.choose(3);
                resetLongestEvent();
                while (window.viewer().isLoading())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                buildAlone = std::max(buildAlone, msSince(clock));
                longestSlice = std::max(longestSlice, longestEventMs());
            }
            Window window;
            if (!window.exposed) {
                state.SkipWithError("the window was not shown");
                return;
            }
            PaintClock paints;
            QTest::keyClick(&window.form, Qt::Key_F, Qt::ControlModifier);
            QElapsedTimer clock;
            clock.start();
            window.choose(3);
            firstScreen = std::max(firstScreen, msSince(clock));
            paints.restart();
            keys = typeUntil(
                window.field(), [&] { return !window.viewer().isLoading(); }, 1'000'000);
            buildTyping = std::max(buildTyping, msSince(clock));
            gaps.push_back(paints.longestGapMs());
            worstLoading = std::max(worstLoading, gaps.back());
            if (window.viewer().document()->characterCount() < 1000)
                state.SkipWithError("DOC_3 was not built");

            // The same typing with the chapter built.
            paints.restart();
            typeUntil(
                window.field(), [] { return false; }, keys);
            worstBuilt = std::max(worstBuilt, paints.longestGapMs());
        }
    }
    std::sort(gaps.begin(), gaps.end());
    state.counters["keys"] = keys;
    state.counters["longest_gap_loading_worst_ms"] = worstLoading;
    state.counters["longest_gap_loading_median_ms"] = gaps[gaps.size() / 2];
    state.counters["longest_gap_built_worst_ms"] = worstBuilt;
    state.counters["loading_per_built"] = worstLoading / worstBuilt;
    state.counters["longest_event_building_alone_ms"] = longestSlice;
    state.counters["first_screen_ms"] = firstScreen;
    state.counters["build_typing_ms"] = buildTyping;
    state.counters["build_alone_ms"] = buildAlone;
}
BENCHMARK(BM_KeysWhileDOC3IsBuilt)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The scroll bar the reader sees beside the chapter.
QScrollBar* shownBar(contents::Viewer& viewer) {
    for (QScrollBar* bar : viewer.findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Vertical && bar->isVisible())
            return bar;
    return viewer.verticalScrollBar();
}

// Runs events until `done`, and the time from `act` until then.
template <typename Act, typename Done> double timeUntil(Act act, Done done) {
    QElapsedTimer clock;
    clock.start();
    act();
    while (!done() && clock.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return msSince(clock);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Whether the caret is on the text an anchor of that name marks.
bool caretOnAnchor(const contents::Viewer& viewer, const QString& name) {
    const QTextBlock block = viewer.textCursor().block();
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().anchorNames().contains(name))
            return true;
    return false;
}

// Places of DOC_3 asked for as a reader asks for them, each timed from the key (or the call)
// until it is on screen, the median of the runs: its end straight after the choice, its start
// from there, its last footnote from the first screen, Back into its end from another chapter,
// a zoom step and a resize at its end.
void BM_PlacesOfDOC3(benchmark::State& state) {
    const QByteArray& bytes = chapter(QStringLiteral("DOC_3")).bytes;
    const int notes = static_cast<int>(bytes.count("{\\footnote"));
    std::vector<double> end, home, note, back, zoom, resize;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            Window window;
            if (!window.exposed) {
                state.SkipWithError("the window was not shown");
                return;
            }
            contents::Viewer& viewer = window.viewer();
            const auto atEnd = [&] {
                QScrollBar& bar = *shownBar(viewer);
                return !viewer.isLoading() && viewer.textCursor().atEnd() &&
                       bar.value() >= bar.maximum() - bar.pageStep();
            };
            window.choose(3);
            viewer.setFocus();
            end.push_back(timeUntil(
                [&] { QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier); }, atEnd));
            home.push_back(
                timeUntil([&] { QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier); },
                          [&] { return shownBar(viewer)->value() == 0; }));
            QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
            while (!atEnd())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            zoom.push_back(
                timeUntil([&] { QTest::keyClick(&viewer, Qt::Key_Plus, Qt::ControlModifier); },
                          [] { return true; }));
            resize.push_back(timeUntil(
                [&] { window.form.resize(window.form.width() - 120, window.form.height()); },
                [] { return true; }));
            window.choose(4);
            QCoreApplication::processEvents();
            back.push_back(timeUntil(
                [&] { QTest::keyClick(&viewer, Qt::Key_Left, Qt::AltModifier); },
                [&] {
                    QScrollBar& bar = *shownBar(viewer);
                    return !viewer.isLoading() && bar.value() >= bar.maximum() - bar.pageStep();
                }));
            // Chosen again: its last note from the first screen.
            window.choose(4);
            window.choose(3);
            bool found = false;
            const QString last = QStringLiteral("footnote-%1").arg(notes);
            note.push_back(timeUntil([&] { found = viewer.goToAnchor(last); },
                                     [&] { return caretOnAnchor(viewer, last); }));
            if (!found)
                state.SkipWithError("the last footnote was not found");
        }
    }
    state.counters["ctrl_end_after_choice_ms"] = median(end);
    state.counters["ctrl_home_from_end_ms"] = median(home);
    state.counters["last_note_from_first_screen_ms"] = median(note);
    state.counters["back_into_end_ms"] = median(back);
    state.counters["zoom_step_at_end_ms"] = median(zoom);
    state.counters["resize_at_end_ms"] = median(resize);
}
BENCHMARK(BM_PlacesOfDOC3)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Page Down from DOC_3's top to its end, the events run after each key: the longest time a key
// waits for its page (with whatever else the events after it do), the longest single event,
// and all of them.
void BM_PagingThroughDOC3(benchmark::State& state) {
    double longest = 0, all = 0, longestEvent = 0;
    int pages = 0;
    for (auto _ : state) {
        Window window;
        if (!window.exposed) {
            state.SkipWithError("the window was not shown");
            return;
        }
        contents::Viewer& viewer = window.viewer();
        window.choose(3);
        viewer.finishLoading();
        viewer.setFocus();
        // The book's index is read on other threads at the start: paged after it.
        QTest::qWait(4000);
        QElapsedTimer whole;
        whole.start();
        resetLongestEvent();
        QScrollBar& bar = *shownBar(viewer);
        pages = 0;
        for (int unmoved = 0; pages < 100'000 && unmoved < 2; ++pages) {
            const int before = bar.value();
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(&viewer, Qt::Key_PageDown);
            QCoreApplication::processEvents();
            longest = std::max(longest, msSince(clock));
            unmoved = bar.value() == before ? unmoved + 1 : 0;
        }
        all = msSince(whole);
        longestEvent = longestEventMs();
    }
    state.counters["longest_event_ms"] = longestEvent;
    state.counters["pages"] = pages;
    state.counters["longest_page_ms"] = longest;
    state.counters["all_pages_ms"] = all;
}
BENCHMARK(BM_PagingThroughDOC3)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Every chapter chosen and read to its end, three rounds: what the program holds after.
void BM_MemoryAfterThreeRounds(benchmark::State& state) {
    long after = 0;
    for (auto _ : state) {
        Window window;
        if (!window.exposed) {
            state.SkipWithError("the window was not shown");
            return;
        }
        for (int round = 0; round < 3; ++round)
            for (int entry = 0; entry < 31; ++entry) {
                window.choose(entry);
                window.viewer().finishLoading();
                QTest::keyClick(&window.viewer(), Qt::Key_End, Qt::ControlModifier);
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
            }
        QTest::qWait(200); // what was let go of is freed on its own thread
        after = residentKiB();
    }
    state.counters["resident_MiB"] = static_cast<double>(after) / 1024;
}
BENCHMARK(BM_MemoryAfterThreeRounds)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

} // namespace karnowex::bench
