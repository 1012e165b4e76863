#pragma once

#include <QByteArrayView>
#include <memory>

namespace karnowex::rtf {

class Builder;

// Reads an RTF stream in one pass and drives the builder with what a word processor would show.
// It never fails: malformed input shows as much as could be read, and a stream cut short ends
// as if its groups had been closed there.
void read(QByteArrayView bytes, Builder& builder);

// The same reading a slice at a time, for a viewer that shows the start of a long chapter while
// the rest is still to be read. The builder gets exactly what `read` gives it, in the same
// order, and a pause() whenever the reader is paused. The bytes and the builder must outlive
// the reader.
class SlicedReader {
public:
    SlicedReader(QByteArrayView bytes, Builder& builder);
    ~SlicedReader();
    SlicedReader(const SlicedReader&) = delete;
    SlicedReader& operator=(const SlicedReader&) = delete;

    // Reads on to at least `offset` bytes into the stream. True once the whole stream is read
    // and the builder has been ended; later calls do nothing.
    bool readTo(qsizetype offset);

    // Lets the builder show what it has built; the next readTo goes on.
    void pause();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace karnowex::rtf
