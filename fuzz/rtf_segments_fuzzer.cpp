// Cuts arbitrary bytes at every paragraph boundary the reader allows and builds segments of it
// alone, each from the header and its own bytes with the state at its cut, ranges of them in one
// reading, the notes (from the whole reading and read apart), and the first segment of a pass
// stopped early: none may crash or hang, however the state at a cut was left.
#include "rtf/Loader.h"
#include "rtf/read/Reader.h"

#include <QTextDocument>
#include <algorithm>
#include <cstdint>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace karnowex::rtf;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!isRtf(bytes))
        return 0;
    const Cuts cuts = findCuts(bytes, 1);
    // Each segment reads the header again: a few of them, spread over the stream, keep the
    // run linear in the input.
    const size_t segments = cuts.segments();
    const size_t step = std::max<size_t>(1, segments / 16);
    for (size_t i = 0; i < segments; i += step) {
        QTextDocument document;
        loadSegment(bytes, cuts, i, document);
        (void)document.toPlainText();
    }
    if (cuts.notes) {
        QTextDocument whole, apart;
        loadNotes(bytes, whole);
        (void)loadSegments(bytes, cuts, segments, segments, apart);
    }
    // A range from the middle to the notes (or the end), and one of the body alone.
    const size_t last = cuts.notes ? segments : segments - 1;
    for (const auto& [first, to] :
         {std::pair{segments / 2, last}, std::pair{size_t{0}, last / 2}}) {
        QTextDocument document;
        (void)loadSegments(bytes, cuts, first, to, document);
    }
    const Cuts first = findCuts(bytes, 1, 1, nullptr, 2);
    QTextDocument document;
    (void)loadSegments(bytes, first, 0, 1, document);
    return 0;
}
