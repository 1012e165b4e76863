// Google Benchmark entry with one QApplication for the run: building a QTextDocument needs fonts,
// and the viewer scenarios need widgets. Offscreen unless told otherwise, so no display is needed.
#include "bench/BenchApplication.h"
#include "bench/Chapters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string_view>
#include <vector>

namespace karnowex::bench {

namespace {

double longest = 0;
std::vector<std::function<void()>> cleanups;

// Times every event it delivers from the event loop (nested deliveries count in their caller).
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0)
            return QApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        longest = std::max(longest, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        --depth_;
        return handled;
    }

private:
    int depth_ = 0;
};

} // namespace

double longestEventMs() {
    return longest;
}
void resetLongestEvent() {
    longest = 0;
}
void beforeQuit(std::function<void()> cleanup) {
    cleanups.push_back(std::move(cleanup));
}

} // namespace karnowex::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    karnowex::bench::TimingApplication app(argc, argv);
    // --write-chapter NAME PATH: saves a chapter as the benchmarks see it (from the sample book
    // or generated), so tools outside can be timed on the very same bytes.
    if (argc == 4 && std::string_view(argv[1]) == "--write-chapter") {
        QFile out(QString::fromLocal8Bit(argv[3]));
        const QByteArray& bytes = karnowex::bench::chapter(QString::fromLatin1(argv[2])).bytes;
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& cleanup : karnowex::bench::cleanups)
        cleanup();
    return 0;
}
