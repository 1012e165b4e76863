// Feeds arbitrary bytes through the whole viewer path: the reader, the QTextDocument builder, and
// a layout of the result (laying out pulls the pictures in, so decompression bombs are reached).
#include "rtf/Loader.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

// Fontconfig keeps its font cache until the process ends, which LeakSanitizer reports as leaks
// of the first input that needed a font.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Fonts and images need a GUI application; the offscreen platform needs no display. It is
    // never destroyed: destroyed among the exit handlers, after Qt's thread storage, it would
    // crash removing the reader's bullet font.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTextDocument document;
    const auto kind = karnowex::rtf::load(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        document);
    if (!kind && !document.isEmpty())
        std::abort(); // a stream that cannot be read leaves the document empty
    document.setTextWidth(600);
    (void)document.documentLayout()->documentSize();
    (void)document.toPlainText();
    return 0;
}
