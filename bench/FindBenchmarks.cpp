// Finding in the book, measured side by side in one run. The book index: how soon after start the
// first answer comes, against reading DOC_3 alone. A keystroke's book-wide count, end to end
// through the worker and end to end in the window (the field changed, the status showing the
// book's count), against the C library's memmem over the bytes of the same folded text; the
// first keystroke in a chapter typed at once after Ctrl+F, and after a person's shortest pause
// with the bar open, the event loop's longest turn in that pause beside it. A match
// deep in DOC_3 that the first-screen build has not reached, against building DOC_3 up to
// there. And the longest time the window stops answering while a user types into the field
// with DOC_3 shown, against the same time without typing.
#include "bench/BenchApplication.h"

#include "app/TForm1.h"
#include "contents/Viewer.h"
#include "find/BookSearch.h"
#include "find/ChapterText.h"
#include "find/Folding.h"
#include "find/Matcher.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace karnowex::bench {

namespace {

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// All 28 chapters as the program's resource table, from the book the build embeds.
struct Book {
    Book() {
        QString folder = qEnvironmentVariable("KARNOWEX_BENCH_BOOK", KARNOWEX_BENCH_BOOK_DIR);
        for (int n = 1; n <= find::kChapters; ++n) {
            names[n - 1] = "DOC_" + std::to_string(n);
            QFile file(QDir(folder).filePath(QString::fromStdString(names[n - 1]) + ".rtf"));
            if (!file.open(QIODevice::ReadOnly))
                return;
            bytes[n - 1] = file.readAll();
        }
        for (int n = 0; n < find::kChapters; ++n)
            table.push_back({names[n], "FILE",
                             std::as_bytes(std::span(bytes[n].constData(),
                                                     static_cast<size_t>(bytes[n].size())))});
        env.resources = table;
        env.driveRoot = std::filesystem::path(drive.path().toStdString());
        complete = true;
    }
    std::array<std::string, find::kChapters> names;
    std::array<QByteArray, find::kChapters> bytes;
    std::vector<platform::Resource> table;
    QTemporaryDir drive;
    platform::Environment env;
    bool complete = false;
};

Book& book() {
    static Book b;
    return b;
}

bool haveBook(benchmark::State& state) {
    if (book().complete)
        return true;
    state.SkipWithError("the book's 28 chapters were not found (KARNOWEX_BENCH_BOOK)");
    return false;
}

// Waits for the answer to `query`, the whole book searched; the answer.
std::shared_ptr<const find::BookMatches> answer(find::BookSearch& search, const find::Query& query,
                                                double* firstMs = nullptr) {
    std::shared_ptr<const find::BookMatches> last;
    QElapsedTimer clock;
    clock.start();
    const auto connection = QObject::connect(&search, &find::BookSearch::answered,
                                             [&](std::shared_ptr<const find::BookMatches> matches) {
                                                 if (!last && firstMs)
                                                     *firstMs = msSince(clock);
                                                 last = std::move(matches);
                                             });
    search.search(query);
    while (!last || !last->complete)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QObject::disconnect(connection);
    return last;
}

find::BookSearch& indexedBook() {
    static find::BookSearch* search = [] {
        auto* s = new find::BookSearch(book().env);
        answer(*s, find::makeQuery(u"x"));
        beforeQuit([s] { delete s; });
        return s;
    }();
    return *search;
}

void BM_IndexFromStart(benchmark::State& state) {
    if (!haveBook(state))
        return;
    double first = 0, complete = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        find::BookSearch search(book().env);
        const auto matches =
            answer(search, find::makeQuery(QString::fromUtf8("арендатор")), &first);
        complete = msSince(clock);
        benchmark::DoNotOptimize(matches->total);
        if (matches->total == 0)
            state.SkipWithError("the book has no match of the benchmark's word");
    }
    // The largest chapter read alone through the viewer's reader: the floor for the whole book.
    QElapsedTimer clock;
    clock.start();
    const QString doc3 = find::viewerText(book().bytes[2]);
    const double alone = msSince(clock);
    state.counters["first_answer_ms"] = first;
    state.counters["whole_book_ms"] = complete;
    state.counters["read_DOC_3_alone_ms"] = alone;
    state.counters["whole_book_per_DOC_3"] = complete / alone;
    // What the index keeps of DOC_3 (its text, where its table cells start and end, the text
    // folded) against its plain text folded, best of three each.
    double withCells = 1e18, plainFolded = 1e18;
    for (int i = 0; i < 3; ++i) {
        clock.restart();
        benchmark::DoNotOptimize(find::makeChapterText(3, book().bytes[2]).folded.text.size());
        withCells = std::min(withCells, msSince(clock));
        clock.restart();
        benchmark::DoNotOptimize(find::fold(find::viewerText(book().bytes[2])).text.size());
        plainFolded = std::min(plainFolded, msSince(clock));
    }
    state.counters["DOC_3_indexed_per_plain_folded"] = withCells / plainFolded;
}
BENCHMARK(BM_IndexFromStart)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The count memmem makes over the bytes of the same folded text (16-bit units, as the matcher
// reads them): a find at an odd byte would straddle two characters and is passed by one byte;
// no positions kept. The floor a keystroke's search of the whole book is held to.
qint64 memmemScan(const find::BookSearch& search, const QString& query) {
    qint64 count = 0;
    const auto* needle = reinterpret_cast<const char*>(query.utf16());
    const size_t needleBytes = static_cast<size_t>(query.size()) * 2;
    for (int n = 1; n <= find::kChapters; ++n) {
        const auto chapter = search.chapter(n);
        if (!chapter)
            continue;
        const auto* begin = reinterpret_cast<const char*>(chapter->folded.text.utf16());
        const char* end = begin + static_cast<size_t>(chapter->folded.text.size()) * 2;
        for (const char* at = begin;;) {
            const auto* found = static_cast<const char*>(
                memmem(at, static_cast<size_t>(end - at), needle, needleBytes));
            if (!found)
                break;
            if ((found - begin) % 2 != 0) {
                at = found + 1;
                continue;
            }
            ++count;
            at = found + needleBytes;
        }
    }
    return count;
}

// The memmem scan's time for a query, best of a few, so the floor is not a noisy one.
double memmemMs(const find::BookSearch& search, const QString& query, qint64* count) {
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        *count = memmemScan(search, query);
        best = std::min(best, msSince(clock));
    }
    return best;
}

std::string label(const QString& folded) {
    return folded.size() > 20 ? "10,000 pattern characters" : ('"' + folded + '"').toStdString();
}

const std::vector<QString>& queries() {
    static const std::vector<QString> q{QString::fromUtf8("арендатор"),
                                        QString::fromUtf8("учет"),
                                        QString::fromUtf8("основных средств"),
                                        QString::fromUtf8("о"),
                                        QString(" "),
                                        QString(".*[](){}\\|^$?+").repeated(715).left(10'000)};
    return q;
}

void BM_KeystrokeCount(benchmark::State& state) {
    if (!haveBook(state))
        return;
    find::BookSearch& search = indexedBook();
    const find::Query query = find::makeQuery(queries()[static_cast<size_t>(state.range(0))]);
    qint64 ours = 0, plain = 0;
    double oursMs = 0, plainMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        ours = answer(search, query)->total;
        oursMs += msSince(clock);
        plainMs += memmemMs(search, query.folded, &plain);
    }
    if (ours != plain)
        state.SkipWithError("the find and the memmem scan count differently");
    state.SetLabel(label(query.folded));
    state.counters["matches"] = static_cast<double>(ours);
    state.counters["find_ms"] = oursMs / static_cast<double>(state.iterations());
    state.counters["memmem_ms"] = plainMs / static_cast<double>(state.iterations());
    state.counters["find_per_memmem"] = oursMs / plainMs;
}
BENCHMARK(BM_KeystrokeCount)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main window with the real book, DOC_3 chosen in its tree.
struct Window {
    Window() : form(book().env) {
        form.resize(959, 704);
        form.show();
        exposed = QTest::qWaitForWindowExposed(&form);
    }
    QTreeWidget& tree() { return *form.findChild<QTreeWidget*>("TreeView1"); }
    contents::Viewer& viewer() { return *form.findChild<contents::Viewer*>("RichEdit1"); }
    QLineEdit& field() { return *form.findChild<QLineEdit*>("FindField"); }
    void choose(int entry) {
        QTreeWidgetItemIterator it(&tree());
        for (int i = 0; i < entry; ++i)
            ++it;
        tree().setCurrentItem(*it);
    }
    QString status() { return form.findChild<QLabel*>("FindStatus")->text(); }
    TForm1 form;
    bool exposed = false;
};

bool exposed(benchmark::State& state, const Window& window) {
    if (window.exposed)
        return true;
    state.SkipWithError("the window was not shown");
    return false;
}

// Waits for the status to give the whole book's count, the clock started at the keystroke.
bool bookCounted(benchmark::State& state, Window& window, const QElapsedTimer& clock) {
    while (window.status().isEmpty() || window.status().contains("searching")) {
        if (clock.elapsed() > 60'000) {
            state.SkipWithError("the book's count did not come");
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A keystroke end to end in the window, DOC_3 shown and built: from the field's change to the
// status giving the whole book's count, against memmem over the book's folded text. The first
// keystroke in a chapter also folds the chapter and places the scroll bar's rows once, so it
// is told apart from the ones after it.
void BM_KeystrokeInWindow(benchmark::State& state) {
    if (!haveBook(state))
        return;
    find::BookSearch& search = indexedBook();
    const QString typed = queries()[static_cast<size_t>(state.range(0))];
    const QString folded = find::foldQuery(typed);
    Window window;
    if (!exposed(state, window))
        return;
    window.choose(3);
    window.viewer().finishLoading();
    QTest::keyClick(&window.form, Qt::Key_F, Qt::ControlModifier);
    double oursMs = 0, plainMs = 0, changeMs = 0, firstMs = -1;
    qint64 plain = 0;
    for (auto _ : state) {
        window.field().clear();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        window.field().setText(typed);
        changeMs += msSince(clock);
        if (!bookCounted(state, window, clock))
            return;
        const double ms = msSince(clock);
        const double floor = memmemMs(search, folded, &plain);
        if (firstMs < 0) {
            firstMs = ms;
            state.counters["first_keystroke_per_memmem"] = ms / floor;
            changeMs = 0;
            continue;
        }
        oursMs += ms;
        plainMs += floor;
    }
    const auto after = static_cast<double>(state.iterations() - 1);
    state.SetLabel(label(folded));
    state.counters["matches"] = static_cast<double>(plain);
    state.counters["first_keystroke_ms"] = firstMs;
    state.counters["keystroke_ms"] = oursMs / after;
    state.counters["memmem_ms"] = plainMs / after;
    state.counters["keystroke_per_memmem"] = oursMs / plainMs;
    // The part of it the window's own thread spends before the book's count is asked for and
    // waited on: the chapter shown searched, its match selected and shown, the highlights.
    state.counters["field_change_ms"] = changeMs / after;
}
BENCHMARK(BM_KeystrokeInWindow)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11)
    ->UseRealTime();

// The first keystroke as a reader makes it: the bar opened with DOC_3 shown and built, then the
// shortest pause a person makes before typing, the event loop running, then the keystroke end to
// end, against memmem as above. Beside it, the event loop's longest turn during the pause, as a
// timer due every millisecond sees it: what a key or a repaint would have waited for.
void BM_FirstKeystrokeAfterAPause(benchmark::State& state) {
    if (!haveBook(state))
        return;
    find::BookSearch& search = indexedBook();
    const QString typed = queries()[static_cast<size_t>(state.range(0))];
    const QString folded = find::foldQuery(typed);
    constexpr int kPauseMs = 150;
    double oursMs = 0, plainMs = 0, longestTurnMs = 0;
    qint64 plain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Window window;
        if (!exposed(state, window))
            return;
        window.choose(3);
        window.viewer().finishLoading();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QTest::keyClick(&window.form, Qt::Key_F, Qt::ControlModifier);
        QElapsedTimer pause, turn;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestTurnMs = std::max(longestTurnMs, msSince(turn));
            turn.start();
        });
        pause.start();
        turn.start();
        tick.start();
        while (pause.elapsed() < kPauseMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        tick.stop();
        QElapsedTimer clock;
        clock.start();
        window.field().setText(typed);
        if (!bookCounted(state, window, clock))
            return;
        oursMs += msSince(clock);
        plainMs += memmemMs(search, folded, &plain);
    }
    const auto n = static_cast<double>(state.iterations());
    state.SetLabel(label(folded));
    state.counters["matches"] = static_cast<double>(plain);
    state.counters["first_keystroke_after_pause_ms"] = oursMs / n;
    state.counters["memmem_ms"] = plainMs / n;
    state.counters["first_keystroke_after_pause_per_memmem"] = oursMs / plainMs;
    state.counters["longest_turn_in_pause_ms"] = longestTurnMs;
}
BENCHMARK(BM_FirstKeystrokeAfterAPause)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// Words about nine tenths into DOC_3 that occur there only once, so the match lies far past
// the first screen.
QString deepQuery(const find::BookSearch& search) {
    const QString& text = search.chapter(3)->plain;
    qsizetype at = text.size() * 9 / 10;
    while (at < text.size() && !text[at].isSpace())
        ++at;
    const QString& folded = search.chapter(3)->folded.text;
    for (qsizetype length = 24; length < 400; length += 24) {
        const QString query = text.mid(at + 1, length);
        if (find::findAll(folded, find::foldQuery(query)).size() == 1)
            return query;
    }
    return text.mid(at + 1, 400);
}

void BM_DeepMatchInDOC3(benchmark::State& state) {
    if (!haveBook(state))
        return;
    const QString query = deepQuery(indexedBook());
    double stepMs = 0, buildMs = 0;
    int position = 0;
    for (auto _ : state) {
        {
            Window window;
            if (!exposed(state, window))
                return;
            window.choose(3);
            QTest::keyClick(&window.form, Qt::Key_F, Qt::ControlModifier);
            window.field().setText(query);
            // The book answers first, so only the going there is timed.
            if (!QTest::qWaitFor(
                    [&] {
                        const QString status = window.status();
                        return !status.isEmpty() && !status.contains("searching");
                    },
                    20'000)) {
                state.SkipWithError("the book's count did not come");
                return;
            }
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(&window.field(), Qt::Key_Return);
            // The chapter is built up to the match from the event loop.
            while (!window.viewer().textCursor().hasSelection() && clock.elapsed() < 60'000)
                QCoreApplication::processEvents();
            stepMs = msSince(clock);
            position = window.viewer().textCursor().selectionStart();
            if (!window.viewer().textCursor().hasSelection())
                state.SkipWithError("the step selected nothing");
        }
        {
            Window window;
            if (!exposed(state, window))
                return;
            window.choose(3);
            QElapsedTimer clock;
            clock.start();
            // In the slices the find builds in, each laid out as it comes, with nothing else
            // in between: the least time the window can take to show that place.
            while (window.viewer().document()->characterCount() <= position &&
                   window.viewer().isLoading())
                window.viewer().loadMore(256 * 1024);
            buildMs = msSince(clock);
        }
    }
    state.counters["match_at_percent"] =
        100.0 * position / std::max<qsizetype>(indexedBook().chapter(3)->plain.size(), 1);
    state.counters["go_to_match_ms"] = stepMs;
    state.counters["build_to_there_ms"] = buildMs;
    state.counters["go_per_build"] = stepMs / buildMs;
}
BENCHMARK(BM_DeepMatchInDOC3)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

bool stepping(Window& window) {
    return window.form.findChild<QLabel*>("FindStatus")->text().contains("searching");
}

// The longest stall while typing with DOC_3 shown and still being built, each key a few
// milliseconds after the last; the longest while stepping through the matches of each query
// within DOC_3 (which builds it up to them) and on to other chapters; against the same time
// without typing, and against the choice in the tree of the chapters a step goes on to, which
// is what crossing chapters costs the window whoever makes it.
void BM_TypingStallWithDOC3(benchmark::State& state) {
    if (!haveBook(state))
        return;
    indexedBook();
    const QStringList typed{QString::fromUtf8("арендатор"), QString::fromUtf8("о"), " ",
                            QString::fromUtf8("учет"), QString(".*[](){}\\|^$?+").repeated(10)};
    enum Mode { Idle, Typing, Stepping };
    double longest[3] = {};
    double choice = 0;
    int keys = 0;
    for (auto _ : state) {
        for (const Mode mode : {Idle, Typing, Stepping}) {
            Window window;
            if (!exposed(state, window))
                return;
            window.choose(3);
            QTest::keyClick(&window.form, Qt::Key_F, Qt::ControlModifier);
            resetLongestEvent();
            keys = 0;
            for (const QString& word : typed) {
                window.field().clear();
                for (const QChar c : word) {
                    if (mode != Idle) {
                        // As the keyboard sends it; QTest's own clicks know only ASCII.
                        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
                        QApplication::sendEvent(&window.field(), &press);
                    }
                    ++keys;
                    QTest::qWait(15);
                }
                if (mode == Stepping) // each step answered before the next
                    for (int i = 0; i < 5; ++i) {
                        QTest::keyClick(&window.field(), Qt::Key_Return);
                        QTest::qWait(15);
                        if (!QTest::qWaitFor([&] { return !stepping(window); }, 30'000)) {
                            state.SkipWithError("a step did not end");
                            return;
                        }
                    }
            }
            longest[mode] = longestEventMs();
        }
        // The chapters the steps above go on to from DOC_3, chosen in the tree instead.
        for (const int entry : {26, 2}) {
            Window window;
            if (!exposed(state, window))
                return;
            window.choose(3);
            QTest::qWait(100);
            QElapsedTimer clock;
            clock.start();
            window.choose(entry);
            choice = std::max(choice, msSince(clock));
        }
    }
    state.counters["keys"] = keys;
    state.counters["longest_typing_ms"] = longest[Typing];
    state.counters["longest_typing_and_stepping_ms"] = longest[Stepping];
    state.counters["longest_not_typing_ms"] = longest[Idle];
    state.counters["typing_per_not_typing"] = longest[Typing] / longest[Idle];
    state.counters["tree_choice_from_DOC_3_ms"] = choice;
}
BENCHMARK(BM_TypingStallWithDOC3)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

} // namespace karnowex::bench
