#pragma once

#include "find/Matcher.h"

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
    bool complete = true;       // the whole book has been searched and no step is on its way
    bool bookCounted = true;    // inBook and chapters are final (else more chapters may add)
    bool chapterCounted = true; // inChapter is final (else more of the chapter may add)
    // Where the last step went: the caption of the chapter it entered, and whether it went
    // round the end of the book to the start (or, stepping back, round the start to the end).
    QString entered;
    enum class Wrap { None, ToStart, ToEnd } wrapped = Wrap::None;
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

    // The field or an option changed: find the first match at or after the top of what is on
    // screen (or at the reader's own selection, when it is on screen).
    virtual void findIncremental(const QString& query, FindOptions options) = 0;
    // Enter, F3 or a button: the next (or previous) match, crossing chapters.
    virtual void findStep(bool forward) = 0;
    // A step reopened the closed bar: the query is found again and the step goes on from the
    // match the bar closed on, as long as the reader has not moved the caret since.
    virtual void findAgain(const QString& query, FindOptions options, bool forward) = 0;
    // The bar closed: no highlights, no query.
    virtual void clearFind() = 0;
    // The bar opened or closed. While it is open a query may come at any moment: whatever a
    // search of what is shown needs before the query may be made ready in the meantime.
    virtual void setBarOpen(bool open) { (void)open; }
    virtual std::vector<ChapterMatches> chaptersWithMatches() const = 0;
    // Shows the chapter of a contents entry at its first match.
    virtual void showFirstMatch(int entry) = 0;
    // What the reader has selected, when it is text of one line to look for; else empty.
    virtual QString selectionToFind() const = 0;

    // Called whenever what the status shows changes.
    std::function<void(const FindStatus&)> onStatus;
};

} // namespace karnowex::find
