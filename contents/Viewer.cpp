#include "contents/Viewer.h"

#include "contents/CopiedText.h"
#include "contents/Disposal.h"
#include "contents/FirstScreen.h"
#include "contents/Links.h"
#include "contents/Reveal.h"
#include "rtf/Loader.h"
#include "rtf/pictures/PictureDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QThreadPool>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace karnowex::contents {

namespace {

// A slice, building and then the layout of what it built, takes about this long, so input and
// painting wait at most that long between two slices. The layout comes at the slice's end (the
// document lays out everything up to where text is added), and takes several times as long as
// building the same part, so each slice builds for the share of the time the last one left.
constexpr qint64 kSliceNanoseconds = 30'000'000;
// Capped: a slice that only skipped a metafile lays out as nothing, and must not let the next
// one build for the whole slice.
constexpr qint64 kMostBuildNanoseconds = 4'000'000;
constexpr qint64 kLeastBuildNanoseconds = 500'000;
// How often the clock is looked at while building.
constexpr qsizetype kSliceBytes = 16 * 1024;

// A chapter shown in segments: the window reaches this many screens beyond the view either way,
// and moves once the view comes within kEdgeScreens of its edge, so keys, the wheel and paging
// never find the end of what is built.
constexpr double kAheadScreens = 2;
constexpr double kEdgeScreens = 0.75;
// ... and holds no more height than Qt's layout can hold (its limit is 8,388,607 pixels) with
// room to spare, whatever the width and the zoom.
constexpr double kMostWindowHeight = 3'000'000;
// A document of up to this many characters is freed on the UI thread, in a few milliseconds.
constexpr int kFreedHereCharacters = 1'000'000;

// A copy as the text control makes one, of a part built for it: its HTML is made when a program
// asks for it, from the fragment, which outlives that part.
class FragmentCopy : public QMimeData {
public:
    explicit FragmentCopy(QTextDocumentFragment fragment) : fragment_(std::move(fragment)) {}
    QStringList formats() const override {
        return {QStringLiteral("text/html"), QStringLiteral("text/plain")};
    }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType == QLatin1String("text/html"))
            return fragment_.toHtml();
        if (mimeType == QLatin1String("text/plain"))
            return fragment_.toPlainText();
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    QTextDocumentFragment fragment_;
};

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

} // namespace

Viewer::Viewer(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    // Selecting and copying with the mouse or the keys alone; links are followed by this
    // viewer itself (see followLink), never by the text control.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar stays in place, greyed out while the whole text fits, so the text never jumps
    // sideways when a longer chapter comes.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &Viewer::updateScrollBarEnabled);
    // Text wraps at the right edge, but a table of fixed widths can be wider than the pane: a
    // horizontal bar shows while it is, and goes (the view back at the left edge) once
    // everything fits again. Queued: the range changes while the document is being laid out,
    // which showing or hiding the bar must not reenter.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &Viewer::updateHorizontalBar,
            Qt::QueuedConnection);
    // ... and scrolled to or away from something that wide, in a turn of its own.
    barTimer_.setSingleShot(true);
    barTimer_.setInterval(0);
    connect(&barTimer_, &QTimer::timeout, this, &Viewer::updateHorizontalBar);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, &barTimer_,
            qOverload<>(&QTimer::start));
    // The pointing hand over a link follows the mouse without a button held.
    viewport()->setMouseTracking(true);
    loadTimer_.setInterval(0);
    connect(&loadTimer_, &QTimer::timeout, this, &Viewer::loadSlice);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!restoring_)
            topLine_.reset();
    });
    // The bar dragged or clicked, or the wheel turned: the reader has gone elsewhere.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &Viewer::cancelPending);

    // A chapter in segments: the view moves within the window, the chapter's bar follows it, and
    // the window follows the view.
    chapterBar_ = new QScrollBar(Qt::Vertical, this);
    chapterBar_->setObjectName(QStringLiteral("ChapterBar"));
    chapterBar_->hide();
    connect(chapterBar_, &QScrollBar::valueChanged, this, &Viewer::chapterBarMoved);
    connect(chapterBar_, &QScrollBar::actionTriggered, this, &Viewer::cancelPending);
    aheadTimer_.setSingleShot(true);
    aheadTimer_.setInterval(0);
    connect(&aheadTimer_, &QTimer::timeout, this, &Viewer::keepWindowAhead);
    // In a turn of its own, after the event that moved the view.
    prepareTimer_.setSingleShot(true);
    prepareTimer_.setInterval(0);
    connect(&prepareTimer_, &QTimer::timeout, this, &Viewer::prepareNow);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!window_ || moving_)
            return;
        syncChapterBar();
        // After the event that scrolled: the text control may still hold the document.
        aheadTimer_.start();
    });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (!window_ || moving_)
            return;
        measureWindow();
        syncChapterBar();
        aheadTimer_.start();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &Viewer::followCaret);
    wholeCutTimer_.setInterval(5);
    connect(&wholeCutTimer_, &QTimer::timeout, this, [this] {
        if (wholeCut_.valid() &&
            wholeCut_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            takeWholeCut();
    });
    clearDocument();
}

// The loading goes first (a member), before the document it builds (a child).
Viewer::~Viewer() = default;

std::unique_ptr<QTextDocument> Viewer::newDocument() const {
    auto document = std::make_unique<rtf::PictureDocument>();
    // Nobody edits a chapter: an undo record of every insertion would only cost time and memory.
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font());
    return document;
}

void Viewer::showDocument(std::unique_ptr<QTextDocument> document) {
    emit replacing();
    // Before the old document is let go of: the loading builds into it, and highlights point
    // into it.
    stopLoading();
    cancelPending();
    topLine_.reset();
    setExtraSelections({});
    window_.reset();
    prepared_ = {};
    stopWholeCut();
    notes_.reset();
    setWindowed(false);
    swapIn(std::move(document));
    updateScrollBarEnabled();
    emit documentShown();
}

void Viewer::showChapter(std::shared_ptr<chapter::ChapterModel> chapter) {
    emit replacing();
    stopLoading();
    cancelPending();
    topLine_.reset();
    setExtraSelections({});
    notes_.reset();
    prepared_ = {};
    stopWholeCut();
    // After the first screen is painted: the pass would slow it down even on another core.
    if (!chapter->isComplete())
        QTimer::singleShot(0, this, &Viewer::startWholeCut);
    auto window = std::make_unique<ChapterWindow>(std::move(chapter));
    caret_ = anchor_ = chapter::Position{};
    anchorOutside_ = false;
    std::unique_ptr<QTextDocument> document = newDocument();
    window_ = std::move(window);
    const auto [first, last] = windowAround(0, viewport()->height());
    window_->build(first, last, *document);
    moving_ = true;
    setWindowed(true);
    swapIn(std::move(document));
    moving_ = false;
    updateScrollBarEnabled();
    emit documentShown();
    measureWindow();
    syncChapterBar();
}

void Viewer::swapIn(std::unique_ptr<QTextDocument> document) {
    if (!document) {
        if (!blank_)
            blank_ = new QTextDocument(this);
        document.reset(blank_);
    }
    // Only documents of our own are handed on; the control frees its first, empty one itself.
    QTextDocument* old = this->document();
    const bool ours = old && old->parent() == this && old != blank_;
    // Parented to the viewer and not to the text control, which would free it right here, on
    // the UI thread, at the next swap.
    document->setParent(this);
    setDocument(document.release());
    if (old == blank_)
        blank_->clear();
    if (ours) {
        old->setParent(nullptr);
        // A whole long chapter takes long to free: another thread does it. A window, or a short
        // chapter, is freed here at the next turn: each one freed elsewhere is one more chance
        // that the last hold on a font goes there, where the font's engine was not made.
        if (old->characterCount() > kFreedHereCharacters)
            disposeInBackground(std::unique_ptr<QTextDocument>(old));
        else
            old->deleteLater();
    }
}

void Viewer::showLoading(std::unique_ptr<QTextDocument> document,
                         std::unique_ptr<rtf::SlicedLoad> loading) {
    showDocument(std::move(document));
    if (loading && !loading->done()) {
        loading_ = std::move(loading);
        buildNanoseconds_ = kMostBuildNanoseconds;
        loadTimer_.start();
    }
}

void Viewer::clearDocument() {
    showDocument(newDocument());
}

void Viewer::finishLoading() {
    if (!loading_)
        return;
    keepTopLine([this] {
        while (!loading_->readOn(kSliceBytes)) {
        }
    });
    finished();
}

void Viewer::loadMore(qsizetype bytes) {
    if (!loading_)
        return;
    bool done = false;
    keepTopLine([&] {
        done = loading_->readOn(bytes);
        if (!done)
            loading_->pause();
    });
    if (done)
        finished();
    else
        settlePending();
}

void Viewer::finished() {
    stopLoading();
    settlePending();
    emit loaded();
}

void Viewer::stopLoading() {
    loadTimer_.stop();
    loading_.reset();
}

void Viewer::loadSlice() {
    if (!loading_) {
        loadTimer_.stop();
        return;
    }
    bool done = true;
    keepTopLine([&] {
        QElapsedTimer clock;
        clock.start();
        while (!loading_->readOn(kSliceBytes)) {
            const qint64 built = clock.nsecsElapsed();
            if (built >= buildNanoseconds_) {
                loading_->pause();
                const qint64 laidOut = std::max<qint64>(clock.nsecsElapsed() - built, 0);
                buildNanoseconds_ = std::clamp(kSliceNanoseconds * built / (built + laidOut),
                                               kLeastBuildNanoseconds, kMostBuildNanoseconds);
                done = false;
                return;
            }
        }
    });
    if (done)
        finished();
    else
        settlePending();
}

TopLine Viewer::topLine() const {
    if (!topLine_)
        topLine_ = inChapter(topLineOf(*this));
    return *topLine_;
}

void Viewer::showTopLine(const TopLine& line) {
    if (window_) {
        cancelPending();
        if (line.segment >= window_->model().count() && !completeChapter())
            return; // shown whole after all: a place past its start is not known there
        if (window_->holds(line.segment)) {
            putBack(line);
        } else {
            const double top = window_->model().top(line.segment);
            const auto [first, last] = windowAround(top, top + viewport()->height());
            moveWindow(std::min(first, line.segment), std::max(last, line.segment), line);
        }
        return;
    }
    pending_ = Pending::Line;
    pendingLine_ = line;
    settlePending();
}

void Viewer::keepTopLine(const std::function<void()>& relayout) {
    const TopLine line = topLine();
    relayout();
    putBack(line);
}

void Viewer::putBack(const TopLine& line) {
    const TopLine inView = inDocument(line);
    restoring_ = true;
    layOutScreenBelow(inView.position);
    scrollToTopLine(*this, inView);
    restoring_ = false;
    // Kept as asked for, where the scroll bar's range held the view short of it.
    topLine_ = line;
    if (window_ && !moving_) {
        measureWindow();
        syncChapterBar();
        aheadTimer_.start();
    }
}

void Viewer::layOutScreenBelow(int position) {
    // Qt lays a document out again lazily, from the top down to whatever is asked for, and its
    // size, and with it the scroll bar's range, ends where it got to: a line put back at the top
    // with nothing laid out below it would have the range hold the view up to a screen short of
    // it. So the screen's worth below the line is laid out first.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    QTextBlock block =
        document()->findBlock(std::clamp(position, 0, document()->characterCount() - 1));
    const qreal top = layout->blockBoundingRect(block).top();
    const qreal bottom = top + 2 * viewport()->height();
    while (block.isValid() && layout->blockBoundingRect(block).bottom() < bottom)
        block = block.next();
}

void Viewer::settlePending() {
    switch (pending_) {
    case Pending::None:
        return;
    case Pending::Line:
        if (isLoading() && pendingLine_.position >= document()->characterCount() - 1)
            return; // not built yet
        pending_ = Pending::None;
        putBack(pendingLine_);
        return;
    case Pending::Anchor: {
        const int position = anchorPosition(*document(), pendingAnchor_, pendingScannedTo_);
        if (position < 0) {
            if (!isLoading())
                pending_ = Pending::None; // the chapter has no such mark after all
            pendingScannedTo_ = document()->lastBlock().position();
            return;
        }
        pending_ = Pending::None;
        showAnchor(pendingAnchor_, position);
        return;
    }
    case Pending::End: {
        if (isLoading())
            return;
        pending_ = Pending::None;
        QTextCursor cursor = textCursor();
        cursor.movePosition(QTextCursor::End,
                            pendingSelects_ ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    }
}

void Viewer::cancelPending() {
    pending_ = Pending::None;
}

void Viewer::updateScrollBarEnabled() {
    const QScrollBar* bar = verticalScrollBar();
    verticalScrollBar()->setEnabled(bar->maximum() > bar->minimum());
}

void Viewer::updateHorizontalBar() {
    QScrollBar* bar = horizontalScrollBar();
    // The vertical bar is always there, so the bar's coming or going never changes the width
    // that the text wraps at, and with it this range. Text wraps at the viewport's edge: only a
    // table or a picture too wide for it, while on screen, needs the bar.
    const bool needed = bar->maximum() > bar->minimum() && wideOnScreen();
    if (!needed)
        bar->setValue(bar->minimum());
    setHorizontalScrollBarPolicy(needed ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool Viewer::wideOnScreen() const {
    const QTextDocument& shown = *document();
    QAbstractTextDocumentLayout* layout = shown.documentLayout();
    const qreal width = viewport()->width();
    const qreal top = verticalScrollBar()->value();
    // As if the bar were there: its coming must not take away what it came for.
    const qreal bottom = top + viewport()->height() + horizontalScrollBar()->sizeHint().height();
    for (QTextBlock block = textAt(*this, QPoint(0, 0)).block(); block.isValid();
         block = block.next()) {
        QTextFrame* frame = shown.frameAt(block.position());
        if (frame && frame != shown.rootFrame()) {
            while (frame->parentFrame() && frame->parentFrame() != shown.rootFrame())
                frame = frame->parentFrame();
            const QRectF table = layout->frameBoundingRect(frame);
            if (table.top() > bottom)
                return false;
            if (table.right() > width)
                return true;
            // On past the table, whose cells are no wider than it.
            block = shown.findBlock(frame->lastPosition());
            continue;
        }
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.top() > bottom)
            return false;
        if (rect.right() > width)
            return true;
    }
    return false;
}

void Viewer::keyPressEvent(QKeyEvent* event) {
    // Paging reads on down or up the chapter: the caret may land at the far end of a wide
    // table's row, but the view does not jump sideways after it.
    const bool selectingPage = event->matches(QKeySequence::SelectNextPage) ||
                               event->matches(QKeySequence::SelectPreviousPage);
    const bool paging = selectingPage || event->matches(QKeySequence::MoveToNextPage) ||
                        event->matches(QKeySequence::MoveToPreviousPage);
    const bool selectingToEnd = event->matches(QKeySequence::SelectEndOfDocument);
    const bool toEnd = selectingToEnd || event->matches(QKeySequence::MoveToEndOfDocument);
    const bool toStart = event->matches(QKeySequence::MoveToStartOfDocument) ||
                         event->matches(QKeySequence::SelectStartOfDocument);
    if (!isModifierKey(event->key()))
        cancelPending();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QString link = selectedLink(textCursor());
        if (!link.isEmpty()) {
            followLink(link);
            return;
        }
    }
    if (toStart || toEnd)
        emit jumping();
    if (window_ && (toStart || toEnd))
        jumpWindow(toEnd);
    // The chapter's own last line once it is built; the end of what is built so far would be a
    // place the reader never asked for.
    if (toEnd && isLoading()) {
        pending_ = Pending::End;
        pendingSelects_ = selectingToEnd;
        return;
    }
    if (paging)
        caretIntoView(selectingPage);
    const int across = horizontalScrollBar()->value();
    QTextEdit::keyPressEvent(event);
    if (paging)
        horizontalScrollBar()->setValue(across);
    // The chapter's very top, its margin included, rather than just its first line in view.
    if (toStart)
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    if (window_ && event->matches(QKeySequence::SelectAll) && completeChapter()) {
        // All of the chapter, of which the document holds the window.
        anchor_ = {};
        caret_ = {window_->model().count() - 1, std::numeric_limits<int>::max()};
        anchorOutside_ = !window_->holdsStart();
    }
}

void Viewer::caretIntoView(bool keepAnchor) {
    const QRect caret = cursorRect();
    const int height = viewport()->height();
    if (caret.top() >= 0 && caret.bottom() < height)
        return;
    // The first line shown whole, below the caret's column where that is on screen.
    const int x = std::clamp(caret.left(), 0, std::max(0, viewport()->width() - 1));
    QTextCursor top = textAt(*this, QPoint(x, 0));
    if (cursorRect(top).top() < 0) {
        QTextCursor below(top);
        if (below.movePosition(QTextCursor::Down) && cursorRect(below).bottom() < height)
            top = below;
    }
    QTextCursor cursor = textCursor();
    cursor.setPosition(top.position(),
                       keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
}

QString Viewer::linkAt(const QPoint& point) const {
    const QString href = anchorAt(point);
    return isFollowable(href) ? href : QString();
}

void Viewer::mousePressEvent(QMouseEvent* event) {
    cancelPending();
    pressedLink_ =
        event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : QString();
    QTextEdit::mousePressEvent(event);
}

void Viewer::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    viewport()->setCursor(linkAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor
                                                                        : Qt::PointingHandCursor);
}

void Viewer::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    const QString pressed = std::exchange(pressedLink_, QString());
    // A drag that selected text from a link is a selection, not a click on it.
    if (event->button() != Qt::LeftButton || pressed.isEmpty() || textCursor().hasSelection() ||
        linkAt(event->position().toPoint()) != pressed)
        return;
    followLink(pressed);
}

bool Viewer::viewportEvent(QEvent* event) {
    // The horizontal bar's coming or going changes the viewport's height alone.
    if (event->type() == QEvent::Resize)
        placeChapterBar();
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString link = linkAt(help->pos());
        // Where a link goes is shown before it is followed; a mark within the chapter needs no
        // address, and a footnote's mark shows its note.
        QString note = noteText(*document(), link);
        if (note.isEmpty() && window_ && window_->model().isNotes(window_->model().count() - 1) &&
            link.startsWith(QStringLiteral("#footnote-")))
            note = noteText(notes(), link);
        if (!link.isEmpty() && !link.startsWith(QLatin1Char('#')))
            QToolTip::showText(help->globalPos(), link, viewport());
        else if (!note.isEmpty())
            // As rich text, which a tool tip wraps, where a long note would run off the screen.
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<p>%1</p>").arg(note.toHtmlEscaped()), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

void Viewer::resizeEvent(QResizeEvent* event) {
    // A new width wraps the lines again; a new height (the window's, or the horizontal bar's
    // coming or going) changes what fits. The first line shown stays first either way.
    keepTopLine([&] { QTextEdit::resizeEvent(event); });
    placeChapterBar();
}

QMimeData* Viewer::createMimeDataFromSelection() const {
    if (window_ && (anchorOutside_ || !window_->holds(caret_.segment)))
        return copyBeyondWindow();
    return new CopiedText(textCursor(), QTextEdit::createMimeDataFromSelection());
}

void Viewer::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    const QString link = linkAt(viewport()->mapFromGlobal(event->globalPos()));
    if (!link.isEmpty() && !link.startsWith(QLatin1Char('#'))) {
        QAction* copy = new QAction(tr("Copy link address"), menu.get());
        copy->setObjectName(QStringLiteral("CopyLinkAddress"));
        connect(copy, &QAction::triggered, this,
                [link] { QGuiApplication::clipboard()->setText(link); });
        QAction* first = menu->actions().value(0);
        menu->insertAction(first, copy);
        menu->insertSeparator(first);
    }
    emit contextMenuShowing(menu.get());
    menu->exec(event->globalPos());
}

bool Viewer::focusNextPrevChild(bool next) {
    const QTextCursor link = linkOnScreen(*this, next);
    if (link.isNull())
        return QTextEdit::focusNextPrevChild(next);
    setTextCursor(link);
    return true;
}

void Viewer::followLink(const QString& href) {
    if (href.startsWith(QLatin1Char('#')))
        goToAnchor(href.mid(1));
    else
        emit addressClicked(href);
}

bool Viewer::goToAnchor(const QString& name) {
    if (window_) {
        int position = anchorPosition(*document(), name);
        if (position < 0 && !completeChapter())
            return goToAnchor(name); // shown whole after all
        const int segment = position >= 0 ? -1 : window_->model().segmentOfAnchor(name);
        if (position < 0 && segment < 0)
            return false;
        cancelPending();
        emit jumping();
        if (position < 0) {
            bringIn(segment);
            position = anchorPosition(*document(), name, window_->segmentStart(segment));
            if (position < 0)
                return false;
        }
        showAnchor(name, position);
        return true;
    }
    const int position = anchorPosition(*document(), name);
    if (position < 0 && !isLoading())
        return false;
    cancelPending();
    emit jumping();
    if (position >= 0) {
        showAnchor(name, position);
        return true;
    }
    // Footnotes come after a chapter's text: the mark's note is met once the rest is built, and
    // the window answers meanwhile.
    pending_ = Pending::Anchor;
    pendingAnchor_ = name;
    // The last block may still grow: it is looked at again.
    pendingScannedTo_ = document()->lastBlock().position();
    return true;
}

void Viewer::showAnchor(const QString& name, int position) {
    QTextCursor cursor(document());
    cursor.setPosition(position);
    // Back from a note, its mark is read in the text around it.
    if (isFootnoteReference(name)) {
        revealInContext(*this, cursor);
        return;
    }
    setTextCursor(cursor);
    ensureCursorVisible();
    // Its line at the top, as far from the edge as the chapter's first line is.
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + cursorRect(cursor).top() -
                  static_cast<int>(document()->documentMargin()));
}

void Viewer::startWholeCut() {
    if (!window_ || window_->model().isComplete() || wholeCut_.valid())
        return;
    // A pass of its own, building nothing, on a thread of Qt's pool: a thread of the C++ library
    // that Qt adopts for the pass's pictures was seen to crash Qt on its way out under Wine. The
    // pool waits for it before the program ends; the bytes are shared.
    auto promise = std::make_shared<std::promise<rtf::Cuts>>();
    wholeCut_ = promise->get_future();
    QThreadPool::globalInstance()->start([promise, bytes = window_->model().bytes()] {
        promise->set_value(chapter::ChapterModel::cut(bytes));
    });
    wholeCutTimer_.start();
}

bool Viewer::completeChapter() {
    startWholeCut();
    if (wholeCut_.valid())
        takeWholeCut();
    return window_ != nullptr;
}

void Viewer::stopWholeCut() {
    wholeCutTimer_.stop();
    // A cut no longer wanted runs on to its end where nobody waits for it.
    wholeCut_ = {};
}

bool Viewer::offerWholeCut(const rtf::Cuts& cuts) {
    if (!window_ || window_->model().isComplete() || !cuts.complete)
        return false;
    // The same chapter's: it is cut where the start was.
    const rtf::Cuts& start = window_->model().cuts();
    if (cuts.points.size() < start.points.size() || cuts.headerEnd != start.headerEnd)
        return false;
    for (size_t i = 0; i < start.points.size(); ++i)
        if (cuts.points[i].offset != start.points[i].offset)
            return false;
    wholeCut_ = {};
    adoptWholeCut(cuts);
    return true;
}

void Viewer::takeWholeCut() {
    adoptWholeCut(wholeCut_.get());
}

void Viewer::adoptWholeCut(rtf::Cuts cuts) {
    wholeCutTimer_.stop();
    auto whole = std::make_shared<chapter::ChapterModel>(window_->model().bytes(), std::move(cuts));
    if (whole->count() > kMostWindowSegments) {
        window_->adopt(std::move(whole));
        measureWindow();
        syncChapterBar();
        return;
    }
    // Cut whole, the chapter is short enough to be shown whole after all (or cannot be cut: its
    // header tables come again further on), and is, from the place shown in its start.
    const TopLine line = topLine();
    std::unique_ptr<QTextDocument> document = newDocument();
    std::unique_ptr<rtf::SlicedLoad> loading = loadFirstScreen(whole->bytes(), *document);
    cancelPending();
    window_.reset();
    prepared_ = {};
    notes_.reset();
    setWindowed(false);
    swapIn(std::move(document));
    updateScrollBarEnabled();
    if (loading->kind() && !loading->done()) {
        loading_ = std::move(loading);
        buildNanoseconds_ = kMostBuildNanoseconds;
        loadTimer_.start();
    }
    emit documentShown();
    if (line.segment == 0)
        showTopLine({line.position, line.into, 0});
}

QScrollBar* Viewer::chapterBar() const {
    return window_ ? chapterBar_ : verticalScrollBar();
}

void Viewer::setWindowed(bool windowed) {
    if (chapterBar_->isHidden() != windowed)
        return;
    // The bars' change resizes the viewport twice, and each lays out what is shown again: an
    // empty document is shown meanwhile.
    swapIn(nullptr);
    // The chapter's bar stands where the text control's own stood, as wide, so the text wraps
    // at the same width either way.
    const int width = verticalScrollBar()->sizeHint().width();
    setVerticalScrollBarPolicy(windowed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setViewportMargins(0, 0, windowed ? width : 0, 0);
    chapterBar_->setVisible(windowed);
    placeChapterBar();
}

void Viewer::placeChapterBar() {
    if (chapterBar_->isHidden())
        return;
    const QRect area = viewport()->geometry();
    chapterBar_->setGeometry(area.right() + 1, area.top(), verticalScrollBar()->sizeHint().width(),
                             area.height());
}

double Viewer::chapterY(double documentY) const {
    if (!window_)
        return documentY;
    // The window's first segment starts below the document's top margin, where a chapter's
    // first one starts at the top.
    double origin = 0;
    if (!window_->holdsStart()) {
        origin = laidOutTop(*document(), window_->segmentStart(window_->first()));
        if (origin < 0)
            origin = document()->documentMargin();
    }
    return window_->above() + documentY - origin;
}

double Viewer::documentY(double y) const {
    return y - chapterY(0);
}

void Viewer::syncChapterBar() {
    if (!window_)
        return;
    const QScrollBar* inner = verticalScrollBar();
    const int page = viewport()->height();
    const QTextDocument& shown = *document();
    const double laidOut = laidOutHeight(shown);
    // The chapter ends where a window holding its end ends, once that is laid out.
    const bool endLaidOut = window_->holdsEnd() && laidOutToEnd(shown);
    const chapter::ChapterModel& model = window_->model();
    double estimated = model.totalHeight();
    // Cut only at its start so far: the rest is as tall for its bytes as the start.
    if (!model.isComplete())
        estimated *= static_cast<double>(model.bytes().size()) /
                     std::max<qsizetype>(1, model.end(model.count() - 1));
    const double total = endLaidOut ? chapterY(laidOut) : std::max(estimated, chapterY(laidOut));
    const int most = std::max(0, static_cast<int>(std::lround(total)) - page);
    syncing_ = true;
    chapterBar_->setRange(0, most);
    chapterBar_->setPageStep(page);
    chapterBar_->setSingleStep(inner->singleStep());
    // The thumb stays under the mouse while it is dragged.
    if (!chapterBar_->isSliderDown())
        chapterBar_->setValue(static_cast<int>(std::lround(chapterY(inner->value()))));
    chapterBar_->setEnabled(most > 0);
    syncing_ = false;
}

void Viewer::chapterBarMoved(int value) {
    if (syncing_ || !window_ || moving_)
        return;
    const int page = viewport()->height();
    const double y = documentY(value);
    const double laidOut = laidOutHeight(*document());
    const bool topInside = y >= 0 || window_->holdsStart();
    const bool bottomInside = y + page <= laidOut || window_->holdsEnd();
    if (topInside && bottomInside) {
        verticalScrollBar()->setValue(static_cast<int>(std::lround(y)));
        return;
    }
    // Elsewhere in the chapter: the window moves there, with the place the bar stands for at the
    // top.
    if (!window_->model().isComplete()) {
        // The bar stood for the chapter as estimated from its start: the same share of it.
        const double share = static_cast<double>(value) / std::max(1, chapterBar_->maximum());
        if (!completeChapter()) {
            QScrollBar* bar = verticalScrollBar(); // shown whole after all
            bar->setValue(static_cast<int>(std::lround(share * bar->maximum())));
            return;
        }
        value = static_cast<int>(std::lround(share * chapterBar_->maximum()));
    }
    const auto [segment, into] = window_->model().segmentAt(value);
    const auto [first, last] = windowAround(value, value + page);
    TopLine line;
    line.segment = segment;
    moveWindow(std::min(first, segment), std::max(last, segment), line);
    const double top = segment == 0 ? 0 : laidOutTop(*document(), window_->segmentStart(segment));
    restoring_ = true;
    verticalScrollBar()->setValue(static_cast<int>(std::lround(std::max(0.0, top) + into)));
    restoring_ = false;
    topLine_.reset();
    syncChapterBar();
}

void Viewer::measureWindow() {
    if (window_)
        window_->measure(*document(), viewport()->width());
}

std::pair<int, int> Viewer::windowAround(double top, double bottom) const {
    const chapter::ChapterModel& model = window_->model();
    const double reach = kAheadScreens * viewport()->height();
    const int shownFirst = model.segmentAt(top).first;
    const int shownLast = std::max(shownFirst, model.segmentAt(bottom).first);
    int first = model.segmentAt(top - reach).first;
    int last = model.segmentAt(bottom + reach).first;
    const auto height = [&] {
        double sum = 0;
        for (int segment = first; segment <= last; ++segment)
            sum += model.height(segment);
        return sum;
    };
    // What is shown stays; the segments furthest from it go first.
    while ((last - first + 1 > kMostWindowSegments || height() > kMostWindowHeight) &&
           (first < shownFirst || last > shownLast)) {
        if (last > shownLast && (last - shownLast >= shownFirst - first))
            --last;
        else
            ++first;
    }
    return {first, last};
}

void Viewer::keepWindowAhead() {
    if (!window_ || moving_)
        return;
    const int page = viewport()->height();
    const double top = verticalScrollBar()->value();
    const double bottom = top + page;
    QTextDocument* shown = document();
    // Qt lays out lazily, down to what is shown: the window's end is known once its last
    // paragraph is laid out, which is done here once the view comes near what is laid out.
    const auto endLaidOut = [shown] { return laidOutToEnd(*shown); };
    double laidOut = laidOutHeight(*shown);
    if (!window_->holdsEnd() && !endLaidOut() && bottom + 2 * page > laidOut) {
        shown->documentLayout()->blockBoundingRect(shown->lastBlock());
        laidOut = laidOutHeight(*shown);
    }
    const bool nearTop = !window_->holdsStart() && top < kEdgeScreens * page;
    const bool nearEnd =
        !window_->holdsEnd() && endLaidOut() && laidOut - bottom < kEdgeScreens * page;
    const double chapterTop = chapterY(top);
    const auto [first, last] = windowAround(chapterTop, chapterTop + page);
    if ((!nearTop && !nearEnd) || (first == window_->first() && last == window_->last())) {
        prepareAhead();
        return;
    }
    moveWindow(first, last, topLine());
    prepareAhead();
}

void Viewer::prepareAhead() {
    if (window_ && !window_->holdsEnd() && !prepareTimer_.isActive())
        prepareTimer_.start();
}

void Viewer::prepareNow() {
    if (!window_ || window_->holdsEnd())
        return;
    // Where the view will be when the window moves on: near its end, as the model has it.
    const chapter::ChapterModel& model = window_->model();
    const int page = viewport()->height();
    const double end = model.top(window_->last()) + model.height(window_->last());
    const double top = end - (1 + kEdgeScreens) * page;
    const auto [first, last] = windowAround(top, top + page);
    if ((first == window_->first() && last == window_->last()) ||
        (prepared_.document && prepared_.first == first && prepared_.last == last))
        return;
    auto document = newDocument();
    std::vector<int> starts = model.build(first, last, *document);
    prepared_ = {std::move(document), first, last, std::move(starts)};
}

void Viewer::placeCaret() {
    // The caret and the selection where they were; an end the window no longer holds is held at
    // its edge, and kept.
    anchorOutside_ = !window_->holds(anchor_.segment);
    QTextCursor cursor(document());
    cursor.setPosition(window_->documentPosition(anchor_));
    cursor.setPosition(window_->documentPosition(caret_), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void Viewer::bringIn(int segment) {
    if (!window_ || window_->holds(segment))
        return;
    if (segment >= window_->model().count() && !completeChapter())
        return;
    const double top = window_->model().top(segment);
    const auto [first, last] = windowAround(top, top + viewport()->height());
    TopLine line;
    line.segment = segment;
    moveWindow(std::min(first, segment), std::max(last, segment), line);
}

void Viewer::jumpWindow(bool toEnd) {
    if (toEnd && !completeChapter())
        return; // shown whole after all, where the key goes on as it does there
    const chapter::ChapterModel& model = window_->model();
    const int segment = toEnd ? model.count() - 1 : 0;
    if (window_->holds(segment))
        return;
    const double total = model.totalHeight();
    const auto [first, last] = toEnd ? windowAround(total - viewport()->height(), total)
                                     : windowAround(0, viewport()->height());
    TopLine line;
    line.segment = segment;
    moveWindow(std::min(first, segment), std::max(last, segment), line);
}

void Viewer::moveWindow(int first, int last, const TopLine& line) {
    moving_ = true;
    std::unique_ptr<QTextDocument> built;
    if (prepared_.document && prepared_.first == first && prepared_.last == last) {
        built = std::move(prepared_.document);
        window_->take(first, last, std::move(prepared_.starts), *built);
    } else {
        built = newDocument();
        window_->build(first, last, *built);
    }
    prepared_ = {};
    const int across = horizontalScrollBar()->value();
    // Laid out as the old one was, at the same zoom; its layout is made only now; one there
    // while it is built would hear of every paragraph.
    built->documentLayout()->setPaintDevice(document()->documentLayout()->paintDevice());
    if (auto* pictures = qobject_cast<rtf::PictureDocument*>(document()))
        if (auto* next = qobject_cast<rtf::PictureDocument*>(built.get()))
            next->setPictureScale(pictures->pictureScale());
    swapIn(std::move(built));
    placeCaret();
    emit windowMoved();
    putBack(line);
    horizontalScrollBar()->setValue(across);
    moving_ = false;
    measureWindow();
    syncChapterBar();
}

void Viewer::followCaret() {
    if (!window_ || moving_)
        return;
    const QTextCursor cursor = textCursor();
    caret_ = window_->chapterPosition(cursor.position());
    // A selection started anew, or none: the anchor is in the window again.
    if (!cursor.hasSelection() || !anchorOutside_ ||
        cursor.anchor() != window_->documentPosition(anchor_)) {
        anchor_ = window_->chapterPosition(cursor.anchor());
        anchorOutside_ = false;
    }
}

TopLine Viewer::inDocument(const TopLine& line) const {
    if (!window_)
        return line;
    return {window_->documentPosition({line.segment, line.position}), line.into, 0};
}

TopLine Viewer::inChapter(const TopLine& line) const {
    if (!window_)
        return line;
    const chapter::Position at = window_->chapterPosition(line.position);
    return {at.offset, line.into, at.segment};
}

const QTextDocument& Viewer::notes() {
    if (!notes_) {
        notes_ = std::make_unique<QTextDocument>();
        const chapter::ChapterModel& model = window_->model();
        model.build(model.count() - 1, *notes_);
    }
    return *notes_;
}

QMimeData* Viewer::copyBeyondWindow() const {
    // Built apart, never laid out: a copy needs the text and its formats only.
    const chapter::Position from = std::min(anchor_, caret_);
    const chapter::Position to = std::max(anchor_, caret_);
    QTextDocument part;
    std::vector<int> starts = window_->model().build(from.segment, to.segment, part);
    starts.back() = std::min(starts.back(), part.characterCount() - 1);
    const auto at = [&](const chapter::Position& position) {
        const size_t i = static_cast<size_t>(position.segment - from.segment);
        return static_cast<int>(
            std::clamp<qint64>(qint64{starts[i]} + position.offset, starts[i], starts[i + 1]));
    };
    QTextCursor selection(&part);
    selection.setPosition(at(from));
    selection.setPosition(at(to), QTextCursor::KeepAnchor);
    return new CopiedText(selection, new FragmentCopy(QTextDocumentFragment(selection)));
}

} // namespace karnowex::contents
