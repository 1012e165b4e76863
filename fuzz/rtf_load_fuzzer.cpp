// Feeds arbitrary bytes through the whole viewer path: the reader, the QTextDocument builder, and
// a layout of the result (laying out pulls the pictures in, so decompression bombs are reached),
// and its plain text as a copy gives it, which must hold every letter the document holds. A copy
// of all of it must read as the whole document's text; a copy of a part (a range, a rectangle of
// a table's cells) holds only letters the document holds.
#include "rtf/Loader.h"
#include "rtf/build/TextWithGrid.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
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
    QTextCursor everything(&document);
    everything.select(QTextCursor::Document);
    if (everything.hasSelection() && karnowex::rtf::textWithGrid(everything) != text)
        std::abort(); // a copy of everything is not the document's text

    const QString all = letters(text);
    const auto within = [&](const QTextCursor& part) {
        const QString some = letters(karnowex::rtf::textWithGrid(part));
        return std::includes(all.begin(), all.end(), some.begin(), some.end());
    };
    QTextCursor range(&document);
    range.setPosition(document.characterCount() / 3);
    range.setPosition(document.characterCount() * 2 / 3, QTextCursor::KeepAnchor);
    if (!within(range))
        std::abort(); // a copy of a range made up letters
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (const auto* table = qobject_cast<QTextTable*>(frame)) {
            // From the middle down to the left edge: cells merged from outside are cut.
            QTextCursor cells(&document);
            cells.setPosition(
                table->cellAt(table->rows() / 2, table->columns() / 2).firstPosition());
            cells.setPosition(table->cellAt(table->rows() - 1, 0).firstPosition(),
                              QTextCursor::KeepAnchor);
            if (!within(cells))
                std::abort(); // a copy of cells made up letters
            break;
        }
    }
    return 0;
}
