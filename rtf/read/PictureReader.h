#pragma once

// Pictures (\pict): their kind, size and data, hex or \bin, handed on as one picture span.

#include "rtf/read/ControlWords.h"
#include "rtf/read/ReaderState.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace karnowex::rtf {

class PictureReader {
public:
    PictureReader();
    ~PictureReader();
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    // \pict and the words inside it.
    void apply(Word word, int32_t value, GroupState& s);
    // The picture's data as hex digits, or as the bytes of \binN.
    void hex(std::string_view bytes);
    void binary(std::string_view bytes);
    // The \pict group closes: the picture joins the paragraph the outer group writes to. A
    // picture that gives no size of its own takes its shape's, if it is in one (twips).
    void end(const GroupState& outer, Resources& resources, Paragraph& target,
             std::optional<std::pair<int32_t, int32_t>> shapeSize);

private:
    struct Reading;
    std::unique_ptr<Reading> picture_;
};

} // namespace karnowex::rtf
