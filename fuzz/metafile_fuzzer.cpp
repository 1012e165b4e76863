// Feeds arbitrary bytes to the metafile player: the header probe, then a play into a small
// image. Whatever the records claim, the play ends quickly and within its memory bounds.
#include "metafile/Player.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto header = karnowex::metafile::probe(bytes);
    karnowex::metafile::Outcome outcome;
    const QImage image = karnowex::metafile::render(bytes, QSize(97, 61), &outcome);
    if (image.isNull() != !outcome.drawn)
        std::abort(); // a drawn metafile always yields its image
    if (header.format == karnowex::metafile::Format::None && outcome.drawn)
        std::abort(); // only a readable header is played
    return 0;
}
