#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

namespace karnowex::rtf {

class DocumentBuilder;
struct Cuts;
class SlicedReader;

enum class LoadKind { Rtf, PlainText };

// Whether the viewer reads the stream as RTF: it begins with "{\rtf".
bool isRtf(QByteArrayView bytes);

// Replaces the document's whole content with the stream as the viewer shows it: read as RTF when
// it begins with "{\rtf", otherwise as plain Windows-1251 text. Returns nothing when the stream
// can be read neither way; the document is then left empty.
std::optional<LoadKind> load(QByteArrayView bytes, QTextDocument& document);

// A chapter in segments (Reader.h): each body segment, or the notes, built alone into a document
// of its own, replacing what it held. Built one after another they hold, block for block, what
// `load` makes of the whole stream; the notes come last. An RTF stream only.
void loadSegment(QByteArrayView bytes, const Cuts& cuts, size_t index, QTextDocument& document);
void loadNotes(QByteArrayView bytes, QTextDocument& document);

// The consecutive segments first..last (numbered as in Cuts, the notes last) built into one
// document in one reading (readSegments), replacing what it held: block for block what `load`
// makes of them. Returns the document position where each of them begins (each begins a block),
// and one more, the document's characterCount(), past its end. Out of memory, the document keeps
// what was built by then and the positions of the segments not reached are that end.
std::vector<int> loadSegments(QByteArrayView bytes, const Cuts& cuts, size_t first, size_t last,
                              QTextDocument& document);

// The same loading a slice at a time, so that the start of a long chapter can be shown while the
// rest is read: the finished document is the one `load` makes. The document must outlive it.
class SlicedLoad {
public:
    // Clears the document and reads at least the stream's first `firstBytes` into it. The bytes
    // are shared, not copied.
    SlicedLoad(QByteArray bytes, QTextDocument& document, qsizetype firstBytes);
    ~SlicedLoad();
    SlicedLoad(const SlicedLoad&) = delete;
    SlicedLoad& operator=(const SlicedLoad&) = delete;

    // What the stream is read as; nothing when it can be read neither way.
    std::optional<LoadKind> kind() const { return kind_; }
    bool done() const { return !reader_; }

    // Reads on by at least `bytes` more bytes of the stream. True once all of it is read. Out of
    // memory after the start has been shown, the document keeps what was built by then.
    bool readOn(qsizetype bytes);

    // Ends a slice: what is built so far is shown wherever the document is. Each pause costs
    // the document's layout a notification, so it comes once per slice, not once per read.
    void pause();

private:
    void loadAsPlainText();
    void stop();

    QByteArray bytes_;
    QTextDocument& document_;
    std::optional<LoadKind> kind_;
    qsizetype offset_ = 0;
    std::unique_ptr<DocumentBuilder> builder_;
    std::unique_ptr<SlicedReader> reader_;
};

} // namespace karnowex::rtf
