// rtfdump FILE [--html | --stats]
//
// Reads an RTF file through exactly the viewer's loader (karnowex::rtf::load into a
// QTextDocument) and prints the document's plain text, its HTML, or counts and the time of each
// phase. Runs without a display.

#include "DocumentStats.h"
#include "rtf/Loader.h"
#include "rtf/build/TextWithGrid.h"
#include "rtf/pictures/PictureDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int usage() {
    std::fprintf(stderr, "usage: rtfdump FILE [--html | --stats]\n");
    return 2;
}

// The text as UTF-8, converted and written a block at a time: a chapter's text is never held
// twice, once as UTF-16 and once as UTF-8. Each block is converted as the whole text would be
// (a lone surrogate as '?'), so the output is the same bytes.
void print(const QString& text) {
    constexpr qsizetype kBlock = 64 * 1024; // characters
    for (qsizetype at = 0; at < text.size();) {
        qsizetype n = std::min(kBlock, text.size() - at);
        // A block never ends between the two halves of a character beyond U+FFFF.
        if (n == kBlock && text[at + n - 1].isHighSurrogate())
            --n;
        const QByteArray utf8 = QStringView(text).mid(at, n).toUtf8();
        std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
        at += n;
    }
    if (!text.endsWith(u'\n'))
        std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char** argv) {
    const char* path = nullptr;
    enum class Mode { Text, Html, Stats } mode = Mode::Text;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--html") == 0)
            mode = Mode::Html;
        else if (std::strcmp(argv[i], "--stats") == 0)
            mode = Mode::Stats;
        else if (argv[i][0] == '-' && argv[i][1] != '\0')
            return usage();
        else if (!path)
            path = argv[i];
        else
            return usage();
    }
    if (!path)
        return usage();

    // Layout needs fonts, which need a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    const auto readStart = Clock::now();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "rtfdump: cannot open %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    // The size first and one read into a buffer of exactly that size: a chapter of many
    // megabytes is then held once, not in a buffer grown by doubling.
    std::string bytes;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    // The file mapped where the system can: a chapter of many megabytes is then read in place,
    // neither copied nor held twice.
    QFile mapped(QString::fromLocal8Bit(path));
    const uchar* view = nullptr;
    if (size > 0 && file && mapped.open(QIODevice::ReadOnly))
        view = mapped.map(0, size);
    if (size < 0 || !file) {
        file.setstate(std::ios::badbit); // a folder opens but cannot be read
    } else if (!view) {
        try {
            bytes.resize(static_cast<size_t>(size));
            file.read(bytes.data(), static_cast<std::streamsize>(size));
            if (file.gcount() != static_cast<std::streamsize>(size))
                file.setstate(std::ios::badbit);
        } catch (const std::exception&) {
            file.setstate(std::ios::badbit);
        }
    }
    if (file.bad()) {
        std::fprintf(stderr, "rtfdump: cannot read %s\n", path);
        return 1;
    }
    const QByteArrayView input =
        view ? QByteArrayView(view, static_cast<qsizetype>(size))
             : QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const double readMs = millisecondsSince(readStart);

    karnowex::rtf::PictureDocument document; // draws metafiles, for --stats to count
    const auto buildStart = Clock::now();
    const auto kind = karnowex::rtf::load(input, document);
    const double buildMs = millisecondsSince(buildStart);
    if (!kind) {
        std::fprintf(stderr, "rtfdump: %s: Failed to Load Stream\n", path);
        return 1;
    }

    // The document holds copies of all it needs: the input's pages go before the text is made.
    if (view)
        mapped.unmap(const_cast<uchar*>(view));
    std::string().swap(bytes);

    switch (mode) {
    case Mode::Text:
        print(karnowex::rtf::textWithGrid(document));
        // Taking a chapter's document apart block by block costs a tenth of the run; the
        // process ends here, and the system frees its memory at once.
        std::fflush(stdout);
        std::_Exit(std::ferror(stdout) ? 1 : 0);
    case Mode::Html:
        print(document.toHtml());
        break;
    case Mode::Stats: {
        const auto layoutStart = Clock::now();
        document.setTextWidth(794); // an A4 page's width at 96 dpi
        const QSizeF size = document.documentLayout()->documentSize();
        const double layoutMs = millisecondsSince(layoutStart);
        const DocumentStats stats = countDocument(document);
        std::printf("file\t%s\nbytes\t%lld\nkind\t%s\n", path, static_cast<long long>(input.size()),
                    *kind == karnowex::rtf::LoadKind::Rtf ? "rtf" : "plain text");
        std::printf(
            "paragraphs\t%lld\ntables\t%lld\ncells\t%lld\npictures\t%lld\ncharacters\t%lld\n",
            stats.paragraphs, stats.tables, stats.cells, stats.pictures, stats.characters);
        std::printf("metafiles_drawn\t%lld\nmetafiles_failed\t%lld\nmetafile_ms\t%.2f\n",
                    stats.metafilesDrawn, stats.metafilesFailed, stats.metafileMs);
        std::printf("height_px\t%.0f\n", size.height());
        std::printf("read_ms\t%.2f\nbuild_ms\t%.2f\nlayout_ms\t%.2f\n", readMs, buildMs, layoutMs);
        const double mb = static_cast<double>(input.size()) / 1e6;
        if (buildMs > 0)
            std::printf("build_mb_per_s\t%.1f\n", mb / (buildMs / 1000.0));
        break;
    }
    }
    return 0;
}
