#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <limits>
#include <memory>
#include <vector>

namespace karnowex::rtf {

class Builder;

// Reads an RTF stream in one pass and drives the builder with what a word processor would show.
// It never fails: malformed input shows as much as could be read, and a stream cut short ends
// as if its groups had been closed there.
void read(QByteArrayView bytes, Builder& builder);

// The reader's whole state at a place between two paragraphs of the body: the group's
// properties, \ucN, list counters, the note count, the last row definitions, the paragraph
// before (for the space between). Opaque outside the reader.
struct ResumeState;

// A place where a chapter may be cut: right after a paragraph mark that closes back to the
// body's own group, outside tables, notes, fields, shapes and text boxes, after a paragraph
// that shares nothing with the next one beyond its space after (no borders, no contextual
// spacing). A reading begun there with the state carried in gives what the whole reading gives.
struct CutPoint {
    qsizetype offset = 0; // the first byte after the paragraph mark
    std::shared_ptr<const ResumeState> state;
};

// Where a note (a \footnote group) is in the stream: from the first byte after its \footnote to
// the first after its group, with the reader's state as it begins there.
struct NoteRange {
    qsizetype start = 0;
    qsizetype end = 0;
    std::shared_ptr<const ResumeState> state;
};

// What a segment holds, for an estimate of its height before it is built.
struct SegmentShape {
    qint64 characters = 0; // of its paragraphs outside tables
    qint64 cellCharacters = 0;
    qint64 paragraphs = 0; // outside tables
    qint64 cellParagraphs = 0;
    qint64 rows = 0;       // of tables, nested ones too
    double pictures = 0;   // the pictures' shown heights, pixels at 96 dpi

    SegmentShape& operator+=(const SegmentShape& other);
    bool operator==(const SegmentShape&) const = default;
};

// Segments are numbered as they are shown: the body's in order, then the notes' (numbered
// segments(), when there are notes).
struct Cuts {
    // The bytes a reading of any segment reads first, building nothing: the header (fonts,
    // colours, styles, lists) and the first paragraph.
    qsizetype headerEnd = 0;
    std::vector<CutPoint> points; // in order, each at least the spacing after the one before
    bool notes = false;           // the chapter has footnotes
    // One for each body segment, and one more for the notes when there are notes.
    std::vector<SegmentShape> shapes;
    // The anchors the viewer's document will hold (footnoteReferenceName, footnoteName), each
    // with the first segment that holds it.
    QHash<QString, int> anchors;
    // The notes after the header, when each of them can be read apart from the rest (none
    // begins inside a field, a shape or a text box, and the header tables do not come again):
    // the notes are then read from them rather than from the whole chapter.
    std::vector<NoteRange> noteRanges;
    bool notesApart = false;
    // False when the pass stopped after its first points: then only the segments before the
    // last point are known (their shapes and anchors too), and whether there are notes is not.
    // The points found are the full pass's, with their states, except in a stream that the full
    // pass finds unfit to cut (its header tables come again later): the segments before them
    // still read as the whole reading gives them.
    bool complete = true;
    // The segments of the body: one more than the points, or as many as the points before the
    // pass is complete.
    size_t segments() const { return complete ? points.size() + 1 : points.size(); }
};

// One reading of the whole stream that builds nothing and notes where it may be cut: at the
// first place at least `spacing` bytes after the cut before, or earlier where the paragraphs
// outside tables since then hold `letters` characters (which bounds a segment's height where
// the window is so narrow that a line holds a letter). A stream whose header tables come again
// after its first paragraph is not cut.
// `alongside`, when given, is driven with everything the whole reading gives and told of each
// cut as it is passed (Builder::cut), so that the book's index can read its text in the same
// pass; of the cuts it is told of, the first points.size() are the points (a last one with
// nothing after it, or all of them in a stream that is not cut, are taken back at the end).
// `mostPoints` stops the pass once it has found that many points and read on to the next place
// it would cut (so the last point found is one the full pass keeps): the start of a long chapter
// can be shown before the rest is cut; the builder alongside is then left where the pass stopped.
// It builds nothing and touches no GUI object: it may run on any thread.
Cuts findCuts(QByteArrayView bytes, qsizetype spacing,
              qint64 letters = std::numeric_limits<qint64>::max(), Builder* alongside = nullptr,
              size_t mostPoints = std::numeric_limits<size_t>::max());

// Reads the consecutive segments first..last of the cut stream (numbered as in Cuts; `last` is
// clamped to the last segment known, `first` to `last`) into the builder in one reading: the
// paragraphs and tables the whole reading gives there, in the same order, and the notes as the
// whole reading gives them (a rule and every note of the chapter) when `last` is the notes. The
// builder is told of each cut it passes between two of them (Builder::cut), and of nothing else
// but what it is given.
// The notes are the chapter's: those before `first` are read from the note ranges, or, where
// the notes cannot be read apart, with the bytes before `first`, building nothing.
void readSegments(QByteArrayView bytes, const Cuts& cuts, size_t first, size_t last,
                  Builder& builder);

// Reads body segment `index` of the cut stream (from the point before it, or the start, to the
// point after it, or the end) into the builder: the paragraphs and tables the whole reading gives
// there, in the same order, without the notes.
void readSegment(QByteArrayView bytes, const Cuts& cuts, size_t index, Builder& builder);

// Reads the stream's notes alone: what the whole reading hands footnotes(), nothing else.
void readNotes(QByteArrayView bytes, Builder& builder);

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
