#pragma once

// Footnotes (\footnote, \chftn): each note's paragraphs are kept aside and handed to the builder
// after the body, where the viewer shows them.

#include "rtf/read/ControlWords.h"
#include "rtf/read/ReaderState.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace karnowex::rtf {

class Builder;

class FootnoteReader {
public:
    // \footnote: the group's text goes to a new note.
    void begin(GroupState& s);
    // \chftn: the number of the note, for the body's reference and for the note's own mark.
    QString mark(const GroupState& s);
    // The number of the note last referred to, at least 1.
    int count() const { return std::max(count_, 1); }
    // The notes referred to so far, for a reading begun after them to number on from.
    int referred() const { return count_; }
    void setReferred(int count) { count_ = count; }
    // The paragraph of the note being read.
    Paragraph& paragraph() { return note_; }
    // A paragraph mark inside a note; its paragraph is already numbered.
    void endParagraph(const ParaProps& props);
    // The note's group closes.
    void endNote();
    // The document ends: the notes go to the builder.
    void finish(Builder& builder);

private:
    int count_ = 0;
    Paragraph note_;
    std::vector<Paragraph> notes_;
};

} // namespace karnowex::rtf
