// Cuts arbitrary bytes at every paragraph boundary the reader allows and builds segments of it
// alone, each from the header and its own bytes with the state at its cut, and the notes: none
// may crash or hang, however the state at a cut was left.
#include "rtf/Loader.h"
#include "rtf/read/Reader.h"

#include <QTextDocument>
#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!karnowex::rtf::isRtf(bytes))
        return 0;
    const karnowex::rtf::Cuts cuts = karnowex::rtf::findCuts(bytes, 1);
    // Each segment reads the header again: a few of them, spread over the stream, keep the
    // run linear in the input.
    const size_t segments = cuts.segments();
    const size_t step = std::max<size_t>(1, segments / 16);
    for (size_t i = 0; i < segments; i += step) {
        QTextDocument document;
        karnowex::rtf::loadSegment(bytes, cuts, i, document);
        (void)document.toPlainText();
    }
    if (cuts.notes) {
        QTextDocument document;
        karnowex::rtf::loadNotes(bytes, document);
    }
    return 0;
}
