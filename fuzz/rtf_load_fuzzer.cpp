// Feeds arbitrary bytes through the whole viewer path: the reader, the QTextDocument builder, and
// a layout of the result (laying out pulls the pictures in, so decompression bombs are reached),
// and its plain text as a copy gives it, which must hold every letter the document holds; a copy of
// all of it must read as the whole document's text.
#include "rtf/Loader.h"
#include "rtf/build/TextWithGrid.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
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
    const auto letters = [](QString text) {
        text.remove(u'\n').remove(u'\t').remove(u' ');
        std::sort(text.begin(), text.end());
        return text;
    };
    const QString text = karnowex::rtf::textWithGrid(document);
    if (letters(document.toPlainText()) != letters(text))
        std::abort(); // the copy lost or added a letter
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    if (all.hasSelection() && karnowex::rtf::textWithGrid(all) != text)
        std::abort(); // a copy of everything is not the document's text
    return 0;
}
