// The viewer's document and find's plain text must hold the same letters: find counts matches in
// `rtf::toPlainText`, the viewer shows the built document, and a letter one keeps and the other
// drops is a match the viewer cannot show. The letters are compared as a multiset, since a
// vertically merged cell's text moves up into the merged cell, ahead of its row's other cells.
#include "rtf/Loader.h"
#include "rtf/build/PlainText.h"
#include "rtf/pictures/PictureDocument.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString sortedLetters(const QString& text) {
    QString letters;
    letters.reserve(text.size());
    for (const QChar c : text)
        if (c.isLetter())
            letters += c;
    std::sort(letters.begin(), letters.end());
    return letters;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!karnowex::rtf::isRtf(bytes))
        return 0; // plain text is not read by the RTF reader at all
    karnowex::rtf::PictureDocument document;
    karnowex::rtf::load(bytes, document);
    const QString shown = sortedLetters(document.toPlainText());
    const QString found = sortedLetters(karnowex::rtf::toPlainText(bytes));
    if (shown != found) {
        std::fprintf(stderr, "the viewer shows %lld letters, find reads %lld\n",
                     static_cast<long long>(shown.size()), static_cast<long long>(found.size()));
        std::abort();
    }
    return 0;
}
