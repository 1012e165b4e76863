// Printing a long chapter: DOC_3 (and the chapter of large pictures) to a PDF file in 30 ms
// slices, as the print's progress dialog runs them from the event loop. Reported: the whole
// print, its pages, and the longest slice, which is how long the window waits at worst; beside
// it Qt's own QTextDocument::print of the same document in one go, which is what printing
// without slices would cost the window.
#include "bench/Chapters.h"

#include "print/PrintJob.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace karnowex::bench {

namespace {

constexpr qint64 kSliceNanoseconds = 30'000'000;

void pdfPrinter(QPrinter& printer, const QTemporaryDir& dir) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("print.pdf")));
}

void printInSlices(benchmark::State& state, const char* name) {
    const Chapter& source = chapter(QString::fromLatin1(name));
    double longestMs = 0;
    int pages = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        pdfPrinter(printer, dir);
        auto job = print::PrintJob::chapter(source.bytes, QFont(), QString::fromLatin1(name));
        job->printTo(printer);
        QElapsedTimer slice;
        bool done = false;
        while (!done) {
            slice.start();
            done = job->step(kSliceNanoseconds);
            longestMs = std::max(longestMs, slice.nsecsElapsed() / 1e6);
        }
        pages = job->pagesPainted();
        if (job->stage() != print::PrintJob::Stage::Done || pages < 2 ||
            job->document().characterCount() < expectedCharacters(source) * 0.9)
            state.SkipWithError("the print did not finish whole");
    }
    state.counters["pages"] = pages;
    state.counters["longest_slice_ms"] = longestMs;
}

void qtPrintInOneGo(benchmark::State& state, const char* name) {
    const Chapter& source = chapter(QString::fromLatin1(name));
    auto job = print::PrintJob::chapter(source.bytes, QFont(), QString::fromLatin1(name));
    job->finish(); // built only: Qt's print lays it out again for the page itself
    for (auto _ : state) {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        pdfPrinter(printer, dir);
        job->document().print(&printer);
        if (QFileInfo(printer.outputFileName()).size() == 0)
            state.SkipWithError("Qt printed nothing");
    }
}

} // namespace

BENCHMARK_CAPTURE(printInSlices, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(printInSlices, PICTURES, "PICTURES")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(qtPrintInOneGo, DOC_3, "DOC_3")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace karnowex::bench
