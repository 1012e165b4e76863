// Feeds arbitrary bytes through the whole viewer path: the reader, the QTextDocument builder, and
// a layout of the result (laying out pulls the pictures in, so decompression bombs are reached).
#include "rtf/Loader.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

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
