#pragma once

#include <QByteArray>
#include <QString>

namespace karnowex::bench {

struct Chapter {
    QString name; // "DOC_3"
    QString path; // a file holding the bytes, for the benchmarks that read from disk
    QByteArray bytes;
    // Characters the document must hold (QTextDocument::characterCount) when the chapter was
    // generated here; 0 for a chapter of the sample book, which the benchmarks then check
    // against the floor tokenizer's count.
    qsizetype expectedCharacters = 0;
    bool generated = false;
};

// The chapters the benchmarks use, from the sample book when one is found (the folder named by
// the environment variable KARNOWEX_BENCH_BOOK, else the one the build made), otherwise
// generated here in the same shape: "DOC_1" (43 KB), "DOC_2" (one long table), "DOC_3" (17.7 MB
// with pictures), "DOC_19" (4.1 MB). "PICTURES" is always generated: a chapter of DOC_3's size
// whose ten pictures are 3.3 MB of PNG that barely compresses, where the sample book's pictures
// are small, so the cost of decoding pictures shows. "LONG_TABLE" is always generated too: one
// table of 280 rows, where the sample book's chart of accounts is split into several tables.
// "RIGHT_TABS" is generated as well: DOC_3's shape with fifteen lines whose name stands at a right
// stop behind a dot leader (contents lines, signatures), which the viewer draws as objects.
const Chapter& chapter(const QString& name);

// How many characters the chapter's document should hold: exact for a generated chapter, the
// floor tokenizer's count of the text outside destinations for one of the sample book.
double expectedCharacters(const Chapter& chapter);

} // namespace karnowex::bench
