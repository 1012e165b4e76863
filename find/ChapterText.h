#pragma once

#include "find/Folding.h"
#include "rtf/read/Reader.h"

#include <QByteArrayView>
#include <QString>
#include <vector>

namespace karnowex::find {

// One chapter's searchable text: what the viewer shows for it (table cells and footnotes
// included, in reading order), and that text folded for the matcher.
struct ChapterText {
    int number = 0; // 6 for "DOC_6"
    QString plain;
    // The offsets in `plain` of the line ends that start or end a table cell, ascending; every
    // other line end in it is a paragraph's (or a line break's).
    std::vector<qint32> cellEdges;
    FoldedText folded; // its origin counts in `plain`
    // The chapter in the viewer's segments (chapter::ChapterModel: the body's, then the notes),
    // cut in the same reading: where each segment's text begins in `folded.text` (its first
    // character other than white space; the white space at a join ends the segment before).
    // A match at folded offset m is in the last segment that begins at or before m.
    std::vector<qint32> segmentStarts;
    // The cuts themselves, for a ChapterModel of the same bytes without a second pass.
    rtf::Cuts cuts;
};

// Reads a chapter's bytes as the viewer does (see viewerText), and folds what it shows. The
// reading is the chapter model's cut pass, at its spacing, so the index knows the segments.
ChapterText makeChapterText(int number, QByteArrayView bytes);

// The text the viewer shows for a chapter's bytes: read as RTF by the viewer's own reader, or as
// Windows-1251 plain text when the bytes are no RTF.
QString viewerText(QByteArrayView bytes);

// A few words either side of text.plain[start, end), one line, as rich text with the match in
// bold: table cells apart by " · ", paragraphs by a space.
QString snippet(const ChapterText& text, qsizetype start, qsizetype end);

} // namespace karnowex::find
