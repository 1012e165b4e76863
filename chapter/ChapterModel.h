#pragma once

#include "rtf/read/Reader.h"

#include <QByteArray>
#include <QString>
#include <compare>
#include <limits>
#include <vector>

class QTextDocument;

namespace karnowex::chapter {

// A chapter is cut this many bytes apart: a segment builds and lays out in a few milliseconds,
// and a few of them fill any screen.
inline constexpr qsizetype kSegmentBytes = 256 * 1024;
// ... or sooner, once its paragraphs outside tables hold this many letters: at the largest zoom
// in the narrowest window a line holds one letter, and this many lines of 12-point text stay
// well below Qt's limit on a document's height (8,388,607 pixels) with what the builder's
// height budget lets pictures, spacing and tables add.
inline constexpr qint64 kSegmentLetters = 40'000;

// A place in a chapter: a segment, and a position in the document that segment builds.
struct Position {
    int segment = 0;
    int offset = 0;

    auto operator<=>(const Position&) const = default;
};

// A chapter in segments, for whatever shows or searches it a part at a time: where it is cut,
// which segments are built, and how tall each is, measured where it has been laid out and
// estimated elsewhere from what it holds, the estimate calibrated on the measured ones. Heights
// hold for one width and zoom; a change of either forgets the measures.
class ChapterModel {
public:
    // Cuts the chapter: one reading of its bytes, building nothing. The bytes are shared.
    explicit ChapterModel(QByteArray bytes, qsizetype segmentBytes = kSegmentBytes,
                          qint64 segmentLetters = kSegmentLetters);
    // A chapter cut already, by cut() (on another thread, say; or the book's index, whose
    // find::ChapterText keeps its cuts). With the cuts of a pass stopped early the model knows
    // the segments before its last point, and no notes; cuts of a stopped pass that found no
    // point are no use, and the chapter is cut here, whole.
    ChapterModel(QByteArray bytes, rtf::Cuts cuts);

    // The cut pass of the constructor, at kSegmentBytes and kSegmentLetters, stopped after
    // `mostPoints` points (at least one) when asked: it builds nothing and touches no GUI
    // object, so it may run on a worker thread. Plain text has no cuts.
    static rtf::Cuts cut(const QByteArray& bytes,
                         size_t mostPoints = std::numeric_limits<size_t>::max());

    const QByteArray& bytes() const { return bytes_; }
    const rtf::Cuts& cuts() const { return cuts_; }
    bool isRtf() const { return rtf_; }
    // Body segments, then the notes, when there are notes.
    int count() const { return static_cast<int>(shapes_.size()); }
    // Whether every segment is known: false for the cuts of a pass stopped early.
    bool isComplete() const { return complete_; }
    bool isNotes(int segment) const { return notes_ && segment == count() - 1; }
    // The bytes of the stream that a body segment reads after the header; the notes have none.
    qsizetype start(int segment) const;
    qsizetype end(int segment) const;

    // Builds the segment into the document, replacing what it held.
    void build(int segment, QTextDocument& document) const;
    // Builds the consecutive segments first..last (clamped to the chapter; `last` may be the
    // notes) into the document in one reading, replacing what it held. Returns the document
    // position where each begins (a block's), and one more past the document's end
    // (characterCount()): last - first + 2 positions. Block for block, the document holds what
    // each segment built alone holds, one after another.
    std::vector<int> build(int first, int last, QTextDocument& document) const;

    // The segment that holds the anchor of this name (a footnote's reference
    // "footnote-ref-N", a note's own number "footnote-N"), the first when several do; -1 when
    // none does.
    int segmentOfAnchor(const QString& name) const;
    bool isBuilt(int segment) const { return built_[index(segment)]; }
    void setBuilt(int segment, bool built) { built_[index(segment)] = built; }
    std::vector<int> builtSegments() const;

    // Heights in pixels.
    double height(int segment) const;
    bool isMeasured(int segment) const { return measured_[index(segment)] >= 0; }
    // The segment has been laid out: its height is known, and the estimate of the others learns
    // from it.
    void measure(int segment, double height);
    // The width or the zoom has changed: nothing measured holds any more, nor the calibration.
    void forgetMeasures();
    // From the chapter's top to the segment's.
    double top(int segment) const;
    double totalHeight() const;
    // The segment at a height from the chapter's top (clamped to the chapter), and how far
    // into that segment it is.
    std::pair<int, double> segmentAt(double y) const;

private:
    void takeCuts();
    size_t index(int segment) const;
    double estimate(int segment) const;

    QByteArray bytes_;
    bool rtf_ = false;
    bool complete_ = true;
    rtf::Cuts cuts_;
    bool notes_ = false;
    std::vector<rtf::SegmentShape> shapes_;
    std::vector<bool> built_;
    std::vector<double> measured_; // -1 where not measured
    // Measured pixels for each estimated one, over the segments measured so far.
    double measuredSum_ = 0, estimatedSum_ = 0;
};

} // namespace karnowex::chapter
