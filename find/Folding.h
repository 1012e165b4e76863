#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace karnowex::find {

// Text as the matcher compares it: lower case, ё read as е, soft hyphens, zero-width characters
// and pictures left out, and every run of white space (spaces, tabs, no-break spaces, line and
// paragraph ends) one plain space. A query is folded the same way, so a literal search in the
// folded text finds what a reader means by the query.
struct FoldedText {
    QString text;
    // For each folded character, the offset in the original text of the character it came from
    // (the first of a run of white space).
    std::vector<qint32> origin;
};

// Folds text piece by piece onto the end of a FoldedText, so a text that grows (a chapter still
// being built) is folded once, as it comes.
class Folder {
public:
    // Goes on where `out` ends: a space there makes white space that follows part of it.
    explicit Folder(FoldedText& out)
        : out_(out), space_(!out.text.isEmpty() && out.text.back() == u' ') {}
    // Folds `text`, whose first character is at `offset` of the original.
    void add(QStringView text, qint32 offset);
    // A break between paragraphs at `offset`, which reads as white space.
    void addBreak(qint32 offset);

private:
    FoldedText& out_;
    bool space_;
};

FoldedText fold(QStringView text);
QString foldQuery(QStringView query);

// A character as a case-sensitive find compares it: its case kept, but ё read as е (Ё as Е)
// and any white space as a plain space, as in the folded text.
QChar caseKept(QChar c);

} // namespace karnowex::find
