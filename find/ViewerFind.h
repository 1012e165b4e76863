#pragma once

#include "find/FindTarget.h"
#include "find/ShownText.h"

#include <QPointer>

#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QTextDocument;

namespace karnowex::contents {
class Viewer;
}

namespace karnowex::find {

class BookSearch;
class MatchMarks;
struct BookMatches;

// Finding in the book as the viewer and the contents tree show it. The chapter on display is
// searched in the viewer's own document, so what is selected and counted is what the reader
// sees; the other chapters are searched in the book's index. Another chapter is shown only by
// selecting its entry in the tree, so the tree's selection rule runs as for any choice.
class ViewerFind : public QObject, public FindTarget {
    Q_OBJECT

public:
    ViewerFind(BookSearch& search, QTreeWidget& tree, contents::Viewer& viewer,
               QObject* parent = nullptr);
    ~ViewerFind() override;

    void findIncremental(const QString& query, FindOptions options) override;
    void findStep(bool forward) override;
    void findAgain(const QString& query, FindOptions options, bool forward) override;
    void clearFind() override;
    void setBarOpen(bool open) override;
    std::vector<ChapterMatches> chaptersWithMatches() const override;
    void showFirstMatch(int entry) override;
    QString selectionToFind() const override;

    MatchMarks& marks() { return *marks_; }
    // What of the chapter shown is folded so far.
    const ShownText& shown() const { return shown_; }

    // The most matches highlighted at once, around what is on screen.
    static constexpr int kMostHighlights = 500;
    // A longer selection is not what anyone types into a find field.
    static constexpr qsizetype kLongestSelectionToFind = 200;

private:
    void documentShown();
    void treeChanged();
    void answered(std::shared_ptr<const BookMatches> matches);
    // A step, or the rest of one on its way (which keeps what the status says of where it went).
    void stepOn(bool forward);
    // A new query: everything found for the last one let go of, nothing selected yet.
    void setQuery(const QString& query, FindOptions options);
    // The document position where the search of what is shown starts: the reader's own
    // selection when it is on screen, else the top of what is shown.
    int searchFrom() const;
    // Folds and searches what the viewer has built of the chapter since last time.
    void searchShown();
    // Lets go of the matches found in a document the viewer no longer shows.
    void followDocument();
    // While the bar is open, the chapter shown is folded, and the scroll bar's marks made ready,
    // in short slices from the event loop, so the first keystroke has little left to do.
    void prepareSoon();
    void prepareSlice();
    // Builds more of a chapter still loading; false when it is all built.
    bool buildMore();
    // Selects a match of the chapter shown (kLast: its last), building the chapter up to it
    // from the event loop when it is not built yet. False when the chapter has no such match.
    bool seek(qsizetype match);
    // The query as typed had no match below the top in what was built: once the chapter is
    // built up to `match`, or to its end, that match or its first is selected.
    void seekTypedMatch(qsizetype match);
    void seekSlice();
    void stopSeeking();
    // Selects a match and shows it a third down the view. As typed, a match already clear of
    // the view's edges is selected where it is: typing moves the view only to bring one in.
    enum class Reveal { Always, WhenOutOfView };
    void select(qsizetype match, Reveal reveal = Reveal::Always);
    // Puts the caret there without moving the view, even when its line is partly cut off.
    void placeCaretInPlace(const QTextCursor& cursor);
    // Selects the chapter of `entry` in the tree and then its first or last match.
    void goToEntry(int entry, bool first);
    int nextEntryWithMatches(int from, bool forward) const;
    qint64 bookCount(int chapter) const;
    qint64 chapterCount() const;
    bool ownsSelection() const;
    // A chapter shown in segments, whose matches outside the window the book's index places.
    bool windowed() const;
    // How many of the chapter's matches come before the segment, by the index.
    qsizetype matchesBefore(int segment) const;
    // ... before the window: the chapter's number of the window's first match.
    qsizetype windowOffset() const;
    // Selects a match of the chapter by its number, moving the window to it.
    bool goToChapterMatch(qsizetype match, Reveal reveal = Reveal::Always);
    // The window moved: the match selected is found again in the document now shown.
    void windowMoved();
    // The query as typed has no match below the top in the window: the first below the window,
    // or the chapter's first, as the index places it once it has answered.
    void selectBeyondWindow();
    void refreshHighlights();
    void refreshMarks();
    void report();

    BookSearch& search_;
    QTreeWidget& tree_;
    contents::Viewer& viewer_;

    Query query_;
    std::shared_ptr<const BookMatches> book_;
    enum class Pending { None, Forward, Backward } pending_ = Pending::None;

    bool documentChanged_ = false; // since the tree's selection last changed
    int shownEntry_ = -1;          // the entry whose choice the viewer shows
    int shownChapter_ = 0;         // its chapter's number, 0 for none

    ShownText shown_;
    std::vector<qint32> shownStarts_; // of query_ in shown_
    qint32 searchedTo_ = 0;
    qsizetype current_ = -1; // the match selected, in shownStarts_
    qsizetype currentInChapter_ = -1; // ... and in the chapter, shown in segments
    bool typedBeyondWindow_ = false;  // waiting for the index to place a match as typed
    int currentPosition_ = -1;
    bool building_ = false; // more of the chapter is being built to find a match
    static constexpr qsizetype kLast = -2;
    // Slices built at most to bring a match a third down a chapter still being built; a screen
    // takes far less than one.
    static constexpr int kMostBuildsToReveal = 4;
    static constexpr qsizetype kNotSeeking = -1;
    qsizetype seeking_ = kNotSeeking; // the match the chapter is being built up to
    bool seekingAsTyped_ = false;     // for the query as typed: the first match below the top
    QTimer seekTimer_;
    bool barOpen_ = false;
    QTimer prepareTimer_;
    std::deque<bool> queuedSteps_; // forward or not
    bool navigating_ = false;      // a step is choosing the chapter in the tree
    int fruitless_ = 0;            // chapters a step went to and found nothing in
    // Where the last step went, for the status: the chapter it entered and the book's end it
    // went round.
    QString entered_;
    FindStatus::Wrap wrapped_ = FindStatus::Wrap::None;
    // The match the bar closed on, and where that left the caret, so a step that reopens the
    // bar goes on from it.
    struct Closed {
        QPointer<QTextDocument> document;
        int matchStart = -1, caret = -1;
    } closed_;
    MatchMarks* marks_;
};

} // namespace karnowex::find
