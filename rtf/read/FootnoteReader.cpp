#include "rtf/read/FootnoteReader.h"

#include "rtf/Builder.h"

#include <algorithm>

namespace karnowex::rtf {

void FootnoteReader::begin(GroupState& s) {
    if (!s.footnote) {
        s.footnote = true;
        note_.clear();
    }
}

QString FootnoteReader::mark(const GroupState& s) {
    if (!s.footnote)
        ++count_;
    return QString::number(std::max(count_, 1));
}

void FootnoteReader::endParagraph(const ParaProps& props) {
    note_.props = props;
    notes_.push_back(note_);
    note_.clear();
}

void FootnoteReader::endNote() {
    if (!note_.empty())
        notes_.push_back(note_);
    note_.clear();
}

void FootnoteReader::finish(Builder& builder) {
    if (!note_.empty())
        endNote();
    if (!notes_.empty())
        builder.footnotes(notes_);
}

} // namespace karnowex::rtf
