#include "find/ViewerFind.h"

#include "chapter/ChapterModel.h"
#include "contents/ContentsTable.h"
#include "contents/Reveal.h"
#include "contents/TopLine.h"
#include "contents/Viewer.h"
#include "find/BookSearch.h"
#include "find/MatchMarks.h"
#include "find/Matcher.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <algorithm>
#include <charconv>

namespace karnowex::find {

namespace {

constexpr int kEntries = 31;
// How much more of a chapter still loading is built at a time while looking for a match, and
// for how long at most before the event loop has its turn.
constexpr qsizetype kBuildBytes = 256 * 1024;
constexpr qint64 kSeekSliceNanoseconds = 40'000'000;
// How often a query as typed with no match in what is built yet looks again: the chapter comes
// in from the viewer's own slices meanwhile, and slices of a search's own beside them would
// keep the window from painting for both.
constexpr int kTypedLookMs = 30;
// How long the chapter shown is made ready for a query at a time, ahead of the first keystroke:
// short enough that a key or a repaint waiting behind it is not felt.
constexpr qint64 kPrepareSliceMilliseconds = 3;

int chapterOf(int entry) {
    const contents::Entry e = contents::entryAt(entry);
    if (e.kind != contents::EntryKind::Document)
        return 0;
    int number = 0;
    const std::string_view digits = e.document.substr(4); // after "DOC_"
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

// Whether the match's lines are all on screen, a line's height clear of its top and bottom (as
// far as the view has room), where a match shown in context may stay.
bool clearOfEdges(const QTextEdit& view, const QTextCursor& match) {
    QTextCursor first(match);
    first.setPosition(match.selectionStart());
    QTextCursor last(match);
    last.setPosition(match.selectionEnd());
    const QRect top = view.cursorRect(first);
    const QRect bottom = view.cursorRect(last);
    const int height = view.viewport()->height();
    const int margin = std::min(top.height(), std::max(0, (height - top.height()) / 2));
    return top.top() >= margin && bottom.bottom() < height - margin;
}

QTextCharFormat highlight(bool current) {
    QTextCharFormat format;
    format.setBackground(current ? QColor(255, 150, 50) : QColor(255, 235, 90));
    format.setForeground(Qt::black);
    return format;
}

} // namespace

ViewerFind::ViewerFind(BookSearch& search, QTreeWidget& tree, contents::Viewer& viewer,
                       QObject* parent)
    : QObject(parent), search_(search), tree_(tree), viewer_(viewer),
      marks_(new MatchMarks(viewer)) {
    connect(&viewer_, &contents::Viewer::documentShown, this, &ViewerFind::documentShown);
    connect(&viewer_, &contents::Viewer::windowMoved, this, &ViewerFind::windowMoved);
    seekTimer_.setSingleShot(true);
    seekTimer_.setInterval(0);
    connect(&seekTimer_, &QTimer::timeout, this, &ViewerFind::seekSlice);
    prepareTimer_.setSingleShot(true);
    prepareTimer_.setInterval(0);
    connect(&prepareTimer_, &QTimer::timeout, this, &ViewerFind::prepareSlice);
    // More of the chapter built, all of it built, or laid out anew: more to make ready.
    connect(&viewer_, &contents::Viewer::loaded, this, &ViewerFind::prepareSoon);
    connect(viewer_.verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &ViewerFind::prepareSoon);
    // After the window's own handler, so the chapter chosen is already shown.
    connect(&tree_, &QTreeWidget::currentItemChanged, this, &ViewerFind::treeChanged);
    connect(&search_, &BookSearch::answered, this, &ViewerFind::answered);
    // A click in the chapter lets go of the match: the status stops naming it.
    connect(&viewer_, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!query_.isEmpty())
            report();
    });
    connect(viewer_.verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ViewerFind::refreshHighlights);
    connect(viewer_.verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &ViewerFind::refreshHighlights);
}

ViewerFind::~ViewerFind() = default;

void ViewerFind::documentShown() {
    // Another chapter chosen by the user ends a step on its way; one the step chose goes on.
    if (!navigating_) {
        stopSeeking();
        entered_.clear();
        wrapped_ = FindStatus::Wrap::None;
    }
    documentChanged_ = true;
    shown_ = ShownText();
    shownStarts_.clear();
    searchedTo_ = 0;
    current_ = -1;
    currentInChapter_ = -1;
    marks_->clear();
    // The same chapter shown again, as a whole document where it was in segments, has no word
    // from the tree to follow: the next turn takes it as the tree's.
    QTimer::singleShot(0, this, [this] {
        if (documentChanged_ && contents::entryIndex(tree_, tree_.currentItem()) == shownEntry_)
            treeChanged();
    });
}

void ViewerFind::treeChanged() {
    if (!documentChanged_)
        return; // the choice failed, and the viewer shows what it showed
    documentChanged_ = false;
    shownEntry_ = contents::entryIndex(tree_, tree_.currentItem());
    shownChapter_ = chapterOf(shownEntry_);
    current_ = -1;
    // The index has cut the chapter whole already, where the viewer has cut its start only.
    if (shownChapter_ != 0 && viewer_.chapterWindow())
        if (const auto text = search_.chapter(shownChapter_))
            viewer_.offerWholeCut(text->cuts);
    prepareSoon();
    if (query_.isEmpty())
        return;
    refreshHighlights();
    report();
}

void ViewerFind::setQuery(const QString& query, FindOptions options) {
    stopSeeking();
    fruitless_ = 0;
    entered_.clear();
    wrapped_ = FindStatus::Wrap::None;
    query_ = makeQuery(query, options);
    book_.reset();
    pending_ = Pending::None;
    current_ = -1;
    currentInChapter_ = -1;
    typedBeyondWindow_ = false;
    shownStarts_.clear();
    searchedTo_ = 0;
    marks_->clear();
    search_.search(query_);
}

int ViewerFind::searchFrom() const {
    const int top = contents::textAt(viewer_, QPoint(0, 0)).position();
    const QTextCursor cursor = viewer_.textCursor();
    if (!cursor.hasSelection() || ownsSelection())
        return top;
    const int bottom =
        contents::textAt(viewer_, QPoint(viewer_.viewport()->width(), viewer_.viewport()->height()))
            .position();
    const int start = cursor.selectionStart();
    return start >= top && start <= bottom ? start : top;
}

void ViewerFind::findIncremental(const QString& query, FindOptions options) {
    const int from = searchFrom();
    setQuery(query, options);
    if (query_.isEmpty()) {
        clearFind();
        return;
    }
    if (shownChapter_ != 0) {
        // Only what is built so far: the rest of a long chapter would keep the keystroke
        // waiting. Enter goes on from there.
        searchShown();
        const qint32 folded = shown_.foldedAt(from);
        const auto at = std::lower_bound(shownStarts_.begin(), shownStarts_.end(), folded);
        if (at != shownStarts_.end()) {
            select(at - shownStarts_.begin(), Reveal::WhenOutOfView);
        } else if (viewer_.chapterWindow()) {
            // Below the window, or round to the chapter's first: the index knows where, once it
            // has answered.
            placeCaretInPlace(contents::textAt(viewer_, QPoint(0, 0)));
            typedBeyondWindow_ = true;
            selectBeyondWindow();
        } else if (!shownStarts_.empty() && shown_.complete()) {
            select(0, Reveal::WhenOutOfView);
        } else {
            // Nothing selected, and the view stays where it is...
            placeCaretInPlace(contents::textAt(viewer_, QPoint(0, 0)));
            if (viewer_.isLoading()) {
                // ... until the chapter, built on in slices as for a step, reaches a match.
                seekingAsTyped_ = true;
                seeking_ = static_cast<qsizetype>(shownStarts_.size());
                seekTimer_.start(kTypedLookMs);
            }
        }
    }
    refreshHighlights();
    report();
}

void ViewerFind::findAgain(const QString& query, FindOptions options, bool forward) {
    const QTextCursor cursor = viewer_.textCursor();
    const bool unmoved = closed_.document && closed_.document == viewer_.document() &&
                         !cursor.hasSelection() && cursor.position() == closed_.caret;
    const int matchStart = closed_.matchStart;
    setQuery(query, options);
    if (query_.isEmpty())
        return clearFind();
    if (shownChapter_ != 0 && unmoved) {
        searchShown();
        // The match closed on is selected again, quietly, so the step goes on from it.
        const auto at =
            std::lower_bound(shownStarts_.begin(), shownStarts_.end(), shown_.foldedAt(matchStart));
        if (at != shownStarts_.end() && shown_.positionOf(*at) == matchStart) {
            QTextCursor match(viewer_.document());
            match.setPosition(matchStart);
            match.setPosition(shown_.endOf(*at, static_cast<qint32>(query_.folded.size())),
                              QTextCursor::KeepAnchor);
            current_ = at - shownStarts_.begin();
            currentPosition_ = matchStart;
            viewer_.setTextCursor(match);
        }
    }
    findStep(forward);
}

void ViewerFind::findStep(bool forward) {
    if (seeking_ == kNotSeeking) {
        entered_.clear();
        wrapped_ = FindStatus::Wrap::None;
    }
    stepOn(forward);
}

void ViewerFind::stepOn(bool forward) {
    if (query_.isEmpty())
        return;
    if (seeking_ != kNotSeeking) {
        // Steps asked for while one is on its way follow it, in order.
        queuedSteps_.push_back(forward);
        return;
    }
    if (shownChapter_ != 0) {
        searchShown();
        const QTextCursor cursor = viewer_.textCursor();
        const bool ours = ownsSelection();
        if (forward) {
            const qint32 after = shown_.foldedAt(cursor.selectionStart());
            const qsizetype next =
                ours ? current_ + 1
                     : std::lower_bound(shownStarts_.begin(), shownStarts_.end(), after) -
                           shownStarts_.begin();
            if (windowed() && next >= static_cast<qsizetype>(shownStarts_.size())) {
                if (goToChapterMatch(windowOffset() + next))
                    return;
            } else if (seek(next)) {
                return;
            }
        } else {
            const qint32 before = shown_.foldedAt(cursor.selectionStart());
            const qsizetype previous =
                ours ? current_ - 1
                     : std::lower_bound(shownStarts_.begin(), shownStarts_.end(), before) -
                           shownStarts_.begin() - 1;
            if (previous >= 0)
                return select(previous);
            if (windowed() && windowOffset() + previous >= 0 &&
                goToChapterMatch(windowOffset() + previous))
                return;
        }
    }
    if (!book_ || !book_->complete) {
        // Which chapter has the next match is known once the whole book has been searched.
        pending_ = forward ? Pending::Forward : Pending::Backward;
        report();
        return;
    }
    int from = shownChapter_ != 0 ? shownEntry_ : contents::entryIndex(tree_, tree_.currentItem());
    if (from < 0)
        from = forward ? -1 : kEntries;
    const int entry = nextEntryWithMatches(from, forward);
    if (entry < 0)
        return report();
    if (forward ? entry <= from : entry >= from)
        wrapped_ = forward ? FindStatus::Wrap::ToStart : FindStatus::Wrap::ToEnd;
    if (entry == shownEntry_ && shownChapter_ != 0) {
        // The only chapter with matches: round again within it.
        if (windowed())
            goToChapterMatch(forward ? 0 : bookCount(shownChapter_) - 1);
        else
            seek(forward ? 0 : kLast);
        return;
    }
    goToEntry(entry, forward);
}

void ViewerFind::clearFind() {
    closed_ = {};
    if (ownsSelection()) {
        closed_.document = viewer_.document();
        closed_.matchStart = viewer_.textCursor().selectionStart();
        closed_.caret = viewer_.textCursor().position();
    }
    stopSeeking();
    entered_.clear();
    wrapped_ = FindStatus::Wrap::None;
    query_ = {};
    book_.reset();
    pending_ = Pending::None;
    current_ = -1;
    shownStarts_.clear();
    searchedTo_ = 0;
    search_.search(query_);
    viewer_.setExtraSelections({});
    marks_->clear();
    if (viewer_.textCursor().hasSelection()) {
        QTextCursor cursor = viewer_.textCursor();
        cursor.clearSelection();
        viewer_.setTextCursor(cursor);
    }
    report();
}

std::vector<ChapterMatches> ViewerFind::chaptersWithMatches() const {
    std::vector<ChapterMatches> list;
    if (!book_)
        return list;
    for (int entry = 0; entry < kEntries; ++entry) {
        const int chapter = chapterOf(entry);
        if (chapter == 0)
            continue;
        const auto& starts = book_->starts[static_cast<size_t>(chapter)];
        if (starts.empty())
            continue;
        ChapterMatches matches;
        matches.entry = entry;
        if (const QTreeWidgetItem* item = contents::entryItem(tree_, entry))
            matches.caption = item->text(0);
        matches.count = entry == shownEntry_ ? chapterCount() : static_cast<qint64>(starts.size());
        if (const auto text = search_.chapter(chapter)) {
            const auto& origin = text->folded.origin;
            const size_t first = static_cast<size_t>(starts.front());
            const size_t last = first + static_cast<size_t>(query_.folded.size()) - 1;
            if (last < origin.size())
                matches.firstMatch = snippet(*text, origin[first], origin[last] + 1);
        }
        list.push_back(std::move(matches));
    }
    return list;
}

void ViewerFind::showFirstMatch(int entry) {
    if (entry == shownEntry_ && shownChapter_ != 0) {
        searchShown();
        if (windowed())
            goToChapterMatch(0);
        else
            seek(0);
        return;
    }
    goToEntry(entry, true);
}

void ViewerFind::answered(std::shared_ptr<const BookMatches> matches) {
    if (matches->query != query_)
        return;
    book_ = std::move(matches);
    if (typedBeyondWindow_)
        selectBeyondWindow();
    // A chapter shown in segments is marked as the index places its matches.
    if (viewer_.chapterWindow())
        refreshMarks();
    report();
    if (pending_ != Pending::None && book_->complete) {
        const bool forward = pending_ == Pending::Forward;
        pending_ = Pending::None;
        stepOn(forward);
    }
}

void ViewerFind::followDocument() {
    // The viewer swaps documents before it says so (its scroll bar asks for highlights in
    // between): matches of another document are of no use here.
    if (shown_.document() != viewer_.document()) {
        shownStarts_.clear();
        searchedTo_ = 0;
        current_ = -1;
    }
}

void ViewerFind::setBarOpen(bool open) {
    barOpen_ = open;
    if (open)
        prepareSoon();
    else
        prepareTimer_.stop();
}

void ViewerFind::prepareSoon() {
    if (barOpen_ && !prepareTimer_.isActive())
        prepareTimer_.start();
}

void ViewerFind::prepareSlice() {
    // Between a new document and the tree's word of it, which chapter it is waits to be known.
    if (!barOpen_ || documentChanged_ || shownChapter_ == 0 || !viewer_.document())
        return;
    const QDeadlineTimer deadline(kPrepareSliceMilliseconds, Qt::PreciseTimer);
    followDocument();
    if (!shown_.catchUp(viewer_.document(), !viewer_.isLoading(), deadline))
        return prepareTimer_.start();
    // The marks' rows are of the chapter as laid out at its end; more of it built would move
    // them. What is built later is folded when the viewer has it.
    if (shown_.complete() && !marks_->prepare(deadline))
        prepareTimer_.start();
}

void ViewerFind::searchShown() {
    followDocument();
    shown_.catchUp(viewer_.document(), !viewer_.isLoading());
    const QString& text = shown_.folded().text;
    const auto length = static_cast<qint32>(query_.folded.size());
    if (length == 0 || text.size() <= searchedTo_)
        return;
    // A match may end in what was just added, so the search starts a query's length back, but
    // never inside the last match found.
    qint32 from = std::max<qint32>(searchedTo_ - length + 1, 0);
    if (!shownStarts_.empty())
        from = std::max(from, shownStarts_.back() + length);
    if (from < text.size())
        for (const qint32 start : findAll(QStringView(text).sliced(from), query_,
                                          [&](qint32 i) { return shown_.originalAt(from + i); }))
            shownStarts_.push_back(from + start);
    searchedTo_ = static_cast<qint32>(text.size());
}

bool ViewerFind::buildMore() {
    if (!viewer_.isLoading())
        return false;
    // Highlights wait for the match: placing them lays out everything built so far, at every
    // slice, where the layout would otherwise come once.
    building_ = true;
    viewer_.loadMore(kBuildBytes);
    building_ = false;
    return true;
}

void ViewerFind::stopSeeking() {
    seeking_ = kNotSeeking;
    seekingAsTyped_ = false;
    queuedSteps_.clear();
    seekTimer_.stop();
}

void ViewerFind::placeCaretInPlace(const QTextCursor& cursor) {
    // Setting the caret brings its whole line into view, which moves a view whose top line is
    // cut off by a few pixels, at every keystroke. The bars are put back before anyone hears of
    // the move, so the view and whoever keeps its place never see one.
    QScrollBar& down = *viewer_.verticalScrollBar();
    QScrollBar& across = *viewer_.horizontalScrollBar();
    const QSignalBlocker quietDown(down);
    const QSignalBlocker quietAcross(across);
    const int top = down.value();
    const int left = across.value();
    viewer_.setTextCursor(cursor);
    down.setValue(top);
    across.setValue(left);
}

void ViewerFind::select(qsizetype match, Reveal reveal) {
    const qint32 start = shownStarts_[static_cast<size_t>(match)];
    const auto length = static_cast<qint32>(query_.folded.size());
    QTextCursor cursor(viewer_.document());
    cursor.setPosition(shown_.positionOf(start));
    cursor.setPosition(shown_.endOf(start, length), QTextCursor::KeepAnchor);
    current_ = match;
    currentInChapter_ = windowed() ? windowOffset() + match : -1;
    currentPosition_ = cursor.selectionStart();
    fruitless_ = 0;
    if (reveal == Reveal::WhenOutOfView && clearOfEdges(viewer_, cursor)) {
        viewer_.setTextCursor(cursor);
        refreshHighlights();
        report();
        return;
    }
    // A third down the view, with what leads up to it, rather than against the bar.
    contents::revealInContext(viewer_, cursor);
    // A chapter still being built may end too soon after the match for the view to go down that
    // far: a little more of it is built, until it can.
    const QScrollBar& bar = *viewer_.verticalScrollBar();
    QTextCursor first(cursor);
    first.setPosition(cursor.selectionStart());
    for (int i = 0;
         i < kMostBuildsToReveal && viewer_.isLoading() && bar.value() == bar.maximum() &&
         viewer_.cursorRect(first).top() > viewer_.viewport()->height() / 2;
         ++i) {
        buildMore();
        contents::revealInContext(viewer_, cursor);
    }
    refreshHighlights();
    report();
}

void ViewerFind::goToEntry(int entry, bool first) {
    const QTreeWidgetItem* item = contents::entryItem(tree_, entry);
    if (!item)
        return;
    entered_ = item->text(0);
    navigating_ = true;
    contents::chooseEntry(tree_, entry);
    navigating_ = false;
    if (shownEntry_ != entry || shownChapter_ == 0)
        return; // the chapter could not be shown; its error has been reported
    // The match is selected at the event loop's next turn: showing a chapter and laying out
    // its match are each long enough alone.
    seeking_ = first ? 0 : kLast;
    seekTimer_.start(0);
    report();
}

bool ViewerFind::seek(qsizetype match) {
    if (match != kLast && match < static_cast<qsizetype>(shownStarts_.size())) {
        select(match);
        return true;
    }
    // The index knows how many there are: a chapter is built on only while some are still to
    // come, and the last match is the last once the chapter is built.
    const qint64 known = book_ && book_->complete ? bookCount(shownChapter_) : -1;
    const bool more = viewer_.isLoading() && (match == kLast || known < 0 ||
                                              static_cast<qint64>(shownStarts_.size()) < known);
    if (more) {
        seeking_ = match;
        seekTimer_.start(0);
        report();
        return true;
    }
    if (match == kLast && !shownStarts_.empty()) {
        select(static_cast<qsizetype>(shownStarts_.size()) - 1);
        return true;
    }
    return false;
}

void ViewerFind::seekSlice() {
    if (seeking_ == kNotSeeking)
        return;
    QElapsedTimer clock;
    clock.start();
    const qsizetype match = seeking_;
    searchShown();
    if (windowed() && !seekingAsTyped_) {
        seeking_ = kNotSeeking;
        const qsizetype count = bookCount(shownChapter_);
        if (count > 0)
            goToChapterMatch(match == kLast ? count - 1 : std::min(match, count - 1));
        while (seeking_ == kNotSeeking && !queuedSteps_.empty()) {
            const bool next = queuedSteps_.front();
            queuedSteps_.pop_front();
            findStep(next);
        }
        return;
    }
    // Slices of about the time a person does not notice, so the window goes on answering while
    // a long chapter is built up to the match.
    // A query as typed only looks at what the viewer has built since; a step builds on itself.
    while (!seekingAsTyped_ &&
           (match == kLast || match >= static_cast<qsizetype>(shownStarts_.size())) &&
           clock.nsecsElapsed() < kSeekSliceNanoseconds && buildMore())
        searchShown();
    seeking_ = kNotSeeking;
    if (seekingAsTyped_) {
        seekTypedMatch(match);
        return;
    }
    const bool forward = match != kLast;
    // Built to its end without another match: on to the next chapter, unless the index and the
    // viewer disagree about every chapter, which would send the step round the book for ever.
    if (!seek(match) && ++fruitless_ <= kEntries)
        stepOn(forward);
    while (seeking_ == kNotSeeking && !queuedSteps_.empty()) {
        const bool next = queuedSteps_.front();
        queuedSteps_.pop_front();
        findStep(next);
    }
}

void ViewerFind::seekTypedMatch(qsizetype match) {
    if (match >= static_cast<qsizetype>(shownStarts_.size()) && viewer_.isLoading()) {
        seeking_ = match;
        seekTimer_.start(kTypedLookMs);
        return;
    }
    // Typing never leaves the chapter: with no match after the top, the first one, if any.
    seekingAsTyped_ = false;
    if (match < static_cast<qsizetype>(shownStarts_.size()))
        select(match, Reveal::WhenOutOfView);
    else if (!shownStarts_.empty())
        select(0, Reveal::WhenOutOfView);
    else
        report();
    while (seeking_ == kNotSeeking && !queuedSteps_.empty()) {
        const bool next = queuedSteps_.front();
        queuedSteps_.pop_front();
        findStep(next);
    }
}

int ViewerFind::nextEntryWithMatches(int from, bool forward) const {
    for (int step = 1; step <= kEntries; ++step) {
        const int entry = ((from + (forward ? step : -step)) % kEntries + kEntries) % kEntries;
        const int chapter = chapterOf(entry);
        if (chapter != 0 && bookCount(chapter) > 0)
            return entry;
    }
    return -1;
}

qint64 ViewerFind::bookCount(int chapter) const {
    return book_ ? static_cast<qint64>(book_->starts[static_cast<size_t>(chapter)].size()) : 0;
}

qint64 ViewerFind::chapterCount() const {
    if (shownChapter_ == 0)
        return 0;
    if (windowed())
        return bookCount(shownChapter_);
    const auto shown = static_cast<qint64>(shownStarts_.size());
    return shown_.complete() && shown_.document() == viewer_.document()
               ? shown
               : std::max(shown, bookCount(shownChapter_));
}

bool ViewerFind::ownsSelection() const {
    return current_ >= 0 && current_ < static_cast<qsizetype>(shownStarts_.size()) &&
           viewer_.textCursor().selectionStart() == currentPosition_ &&
           viewer_.textCursor().hasSelection();
}

void ViewerFind::refreshHighlights() {
    if (building_)
        return;
    if (query_.isEmpty() || shownChapter_ == 0) {
        viewer_.setExtraSelections({});
        return;
    }
    searchShown();
    // What is on screen and a screen either side, so a short scroll finds them there already.
    // The top is found from a point inside the document: one above it is found by looking
    // through every paragraph. The bottom is where a match's line falls below: a point there
    // can fall in a long table, whose cells are looked through one by one.
    const QScrollBar& bar = *viewer_.verticalScrollBar();
    const int height = viewer_.viewport()->height();
    const int above = std::min(height, bar.value());
    const int top = above == 0 ? 0 : contents::textAt(viewer_, QPoint(0, -above)).position();
    const auto length = static_cast<qint32>(query_.folded.size());
    auto at = std::lower_bound(shownStarts_.begin(), shownStarts_.end(), shown_.foldedAt(top));
    const bool ours = ownsSelection();
    QList<QTextEdit::ExtraSelection> selections;
    for (; at != shownStarts_.end() && selections.size() < kMostHighlights; ++at) {
        const int position = shown_.positionOf(*at);
        const QTextBlock block = viewer_.document()->findBlock(position);
        // Not laid out yet: asking where it is would lay out everything up to it.
        if (!block.layout() || block.layout()->lineCount() == 0)
            break;
        QTextCursor where(block);
        where.setPosition(position);
        if (viewer_.cursorRect(where).top() > 2 * height)
            break;
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(viewer_.document());
        selection.cursor.setPosition(position);
        selection.cursor.setPosition(shown_.endOf(*at, length), QTextCursor::KeepAnchor);
        selection.format = highlight(ours && at - shownStarts_.begin() == current_);
        selections.append(selection);
    }
    viewer_.setExtraSelections(selections);
    refreshMarks();
}

void ViewerFind::refreshMarks() {
    if (windowed()) {
        // The chapter's matches where the index has them, each as far down its segment as it is
        // into the segment's text: segments built are measured, the others estimated.
        const chapter::ChapterModel& model = viewer_.chapterWindow()->model();
        const auto& starts = book_->starts[static_cast<size_t>(shownChapter_)];
        const auto& segments = search_.chapter(shownChapter_)->segmentStarts;
        std::vector<double> heights;
        heights.reserve(starts.size());
        int segment = 0;
        double top = 0;
        for (const qint32 start : starts) {
            while (segment + 1 < static_cast<int>(segments.size()) &&
                   segments[static_cast<size_t>(segment) + 1] <= start) {
                top += model.height(segment);
                ++segment;
            }
            const qint32 begins = segments[static_cast<size_t>(segment)];
            const qint32 ends =
                segment + 1 < static_cast<int>(segments.size())
                    ? segments[static_cast<size_t>(segment) + 1]
                    : static_cast<qint32>(search_.chapter(shownChapter_)->folded.text.size());
            const double into = ends > begins ? double(start - begins) / (ends - begins) : 0;
            heights.push_back(top + into * model.height(segment));
        }
        marks_->setChapterMatches(*viewer_.chapterBar(), std::move(heights),
                                  ownsSelection() ? windowOffset() + current_ : -1);
        return;
    }
    marks_->setMatches(
        static_cast<qsizetype>(shownStarts_.size()),
        [this](qsizetype i) { return shown_.positionOf(shownStarts_[static_cast<size_t>(i)]); },
        ownsSelection() ? current_ : -1);
}

QString ViewerFind::selectionToFind() const {
    const QTextCursor cursor = viewer_.textCursor();
    if (!cursor.hasSelection() || ownsSelection())
        return {};
    const QString text = cursor.selectedText();
    // Of one line: no paragraph's or line's end, no table cell's edge, no picture.
    for (const QChar c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' ||
            c == QChar::ObjectReplacementCharacter || c.unicode() == 0xFDD0 ||
            c.unicode() == 0xFDD1)
            return {};
    return text.trimmed().size() > 0 && text.size() <= kLongestSelectionToFind ? text : QString();
}

bool ViewerFind::windowed() const {
    if (!viewer_.chapterWindow() || shownChapter_ == 0 || !book_)
        return false;
    const auto text = search_.chapter(shownChapter_);
    // The index's segments are the whole chapter's.
    if (!text || !viewer_.completeChapter())
        return false;
    return static_cast<int>(text->segmentStarts.size()) == viewer_.chapterWindow()->model().count();
}

qsizetype ViewerFind::matchesBefore(int segment) const {
    const auto text = search_.chapter(shownChapter_);
    const auto& starts = book_->starts[static_cast<size_t>(shownChapter_)];
    if (segment >= static_cast<int>(text->segmentStarts.size()))
        return static_cast<qsizetype>(starts.size());
    const qint32 begins = text->segmentStarts[static_cast<size_t>(std::max(segment, 0))];
    return std::lower_bound(starts.begin(), starts.end(), begins) - starts.begin();
}

qsizetype ViewerFind::windowOffset() const {
    return matchesBefore(viewer_.chapterWindow()->first());
}

bool ViewerFind::goToChapterMatch(qsizetype match, Reveal reveal) {
    const auto text = search_.chapter(shownChapter_);
    const auto& starts = book_->starts[static_cast<size_t>(shownChapter_)];
    if (match < 0 || match >= static_cast<qsizetype>(starts.size()))
        return false;
    const auto& segments = text->segmentStarts;
    const int segment = static_cast<int>(
        std::upper_bound(segments.begin(), segments.end(), starts[static_cast<size_t>(match)]) -
        segments.begin() - 1);
    viewer_.bringIn(std::max(segment, 0));
    searchShown();
    const qsizetype local = match - windowOffset();
    if (local < 0 || local >= static_cast<qsizetype>(shownStarts_.size()))
        return false; // the index and the window disagree
    select(local, reveal);
    return true;
}

void ViewerFind::selectBeyondWindow() {
    // An answer of the chapters read so far may have come before this one was read.
    if (!windowed() || (!book_->complete && bookCount(shownChapter_) == 0))
        return;
    typedBeyondWindow_ = false;
    const qsizetype below = matchesBefore(viewer_.chapterWindow()->last() + 1);
    if (below < bookCount(shownChapter_))
        goToChapterMatch(below, Reveal::WhenOutOfView);
    else if (bookCount(shownChapter_) > 0)
        goToChapterMatch(0, Reveal::WhenOutOfView);
}

void ViewerFind::windowMoved() {
    // The matches are looked for again in the new document; the one selected keeps its number
    // in the chapter.
    followDocument();
    if (currentInChapter_ < 0 || !windowed())
        return;
    searchShown();
    const qsizetype local = currentInChapter_ - windowOffset();
    if (local >= 0 && local < static_cast<qsizetype>(shownStarts_.size())) {
        current_ = local;
        currentPosition_ = shown_.positionOf(shownStarts_[static_cast<size_t>(local)]);
    }
    refreshHighlights();
}

void ViewerFind::report() {
    if (!onStatus)
        return;
    FindStatus status;
    status.active = !query_.isEmpty();
    status.chapterShown = shownChapter_ != 0;
    if (status.active) {
        status.inChapter = chapterCount();
        status.current = ownsSelection() ? (windowed() ? windowOffset() : 0) + current_ + 1 : 0;
        status.inBook = book_ ? book_->total : 0;
        status.chapters = book_ ? book_->chapters : 0;
        status.complete =
            book_ && book_->complete && pending_ == Pending::None && seeking_ == kNotSeeking;
        status.bookCounted = book_ && book_->complete;
        status.chapterCounted = status.bookCounted || (!windowed() && shown_.complete() &&
                                                       shown_.document() == viewer_.document());
        status.entered = entered_;
        status.wrapped = wrapped_;
        if (book_ && shownChapter_ != 0) {
            // The chapter shown counts as the viewer has it.
            status.inBook += status.inChapter - bookCount(shownChapter_);
            if (status.inChapter > 0 && bookCount(shownChapter_) == 0)
                ++status.chapters;
        }
    }
    onStatus(status);
}

} // namespace karnowex::find
