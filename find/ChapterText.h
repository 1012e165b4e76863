#pragma once

#include "find/Folding.h"

#include <QByteArrayView>
#include <QString>

namespace karnowex::find {

// One chapter's searchable text: what the viewer shows for it (table cells and footnotes
// included, in reading order), and that text folded for the matcher.
struct ChapterText {
    int number = 0; // 6 for "DOC_6"
    QString plain;
    FoldedText folded; // its origin counts in `plain`
};

ChapterText makeChapterText(int number, QString plain);

// The text the viewer shows for a chapter's bytes: read as RTF by the viewer's own reader, or as
// Windows-1251 plain text when the bytes are no RTF.
QString viewerText(QByteArrayView bytes);

// A few words either side of plain[start, end), one line, as rich text with the match in bold.
QString snippet(const QString& plain, qsizetype start, qsizetype end);

} // namespace karnowex::find
