#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace karnowex::find {

// What the find bar shows of a search.
struct FindStatus {
    bool active = false;       // a query is being searched for
    bool chapterShown = false; // a chapter is on display
    qint64 current = 0;        // which match of the chapter is selected, from 1; 0 for none
    qint64 inChapter = 0;
    qint64 inBook = 0;
    int chapters = 0;
    bool complete = true; // the whole book has been searched
};

// A chapter that has matches, for the list of where they are.
struct ChapterMatches {
    int entry = 0; // the contents entry that shows it
    QString caption;
    qint64 count = 0;
    QString firstMatch; // rich text: a few words either side, the match in bold
};

// The little the find bar knows of what it searches: the bar holds the field, the keys and the
// status text; the searching, the stepping and the highlighting are the target's.
class FindTarget {
public:
    virtual ~FindTarget() = default;

    // The field changed: find the first match at or after the top of what is on screen.
    virtual void findIncremental(const QString& query) = 0;
    // Enter, F3 or a button: the next (or previous) match, crossing chapters.
    virtual void findStep(bool forward) = 0;
    // The bar closed: no highlights, no query.
    virtual void clearFind() = 0;
    virtual std::vector<ChapterMatches> chaptersWithMatches() const = 0;
    // Shows the chapter of a contents entry at its first match.
    virtual void showFirstMatch(int entry) = 0;

    // Called whenever what the status shows changes.
    std::function<void(const FindStatus&)> onStatus;
};

} // namespace karnowex::find
