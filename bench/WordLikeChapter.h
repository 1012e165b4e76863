#pragma once

#include <QByteArray>

namespace karnowex::bench {

struct ChapterShape {
    qsizetype bytes = 17'735'108; // the size of the largest chapter
    int tables = 43;
    int rowsPerTable = 12; // varies around this
    int pictures = 10;
    int pictureSide = 330; // pixels of noise, so the PNG barely compresses
    // Lines whose last tab goes to a right stop with a dot leader: a contents line, a signature.
    int rightTabLines = 0;
};

struct GeneratedChapter {
    QByteArray rtf;
    // What a reader shows, counted as QTextDocument counts: characters, plus one for every
    // paragraph and every table cell.
    qsizetype visibleCharacters = 0;
    qsizetype pictureHexBytes = 0;
};

// A chapter as a word processor saves it, in Windows-1251 with every Cyrillic letter as \'hh:
// font and colour tables, a stylesheet, revision ids on every run, tables whose row definition is
// repeated before \row, pictures as PNG with a metafile copy for older readers, theme and data
// store blobs at the end. Deterministic: the same shape gives the same bytes.
GeneratedChapter wordLikeChapter(const ChapterShape& shape);

// One long table of `rows` rows and four columns, like a chart of accounts.
GeneratedChapter longTableChapter(int rows);

} // namespace karnowex::bench
