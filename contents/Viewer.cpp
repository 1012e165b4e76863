#include "contents/Viewer.h"

#include "contents/CopiedText.h"
#include "contents/Disposal.h"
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
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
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
    // Only documents of our own are handed on; the control frees its first, empty one itself.
    QTextDocument* old = this->document();
    const bool ours = old && old->parent() == this;
    // Parented to the viewer and not to the text control, which would free it right here, on
    // the UI thread, at the next swap.
    document->setParent(this);
    setDocument(document.release());
    if (ours) {
        old->setParent(nullptr);
        disposeInBackground(std::unique_ptr<QTextDocument>(old));
    }
    updateScrollBarEnabled();
    emit documentShown();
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
        topLine_ = topLineOf(*this);
    return *topLine_;
}

void Viewer::showTopLine(const TopLine& line) {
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
    restoring_ = true;
    layOutScreenBelow(line.position);
    scrollToTopLine(*this, line);
    restoring_ = false;
    // Kept as asked for, where the scroll bar's range held the view short of it.
    topLine_ = line;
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
    const QScrollBar* bar = horizontalScrollBar();
    // The vertical bar is always there, so the bar's coming or going never changes the width
    // that the text wraps at, and with it this range.
    setHorizontalScrollBarPolicy(bar->maximum() > bar->minimum() ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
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
    if (paging)
        caretIntoView(selectingPage);
    const int across = horizontalScrollBar()->value();
    QTextEdit::keyPressEvent(event);
    if (paging)
        horizontalScrollBar()->setValue(across);
    // The chapter's very top, its margin included, rather than just its first line in view.
    if (toStart)
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    // The end of what is built so far now, and the chapter's own last line once it is built.
    if (toEnd && isLoading()) {
        pending_ = Pending::End;
        pendingSelects_ = selectingToEnd;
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
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString link = linkAt(help->pos());
        // Where a link goes is shown before it is followed; a mark within the chapter needs no
        // address, and a footnote's mark shows its note.
        const QString note = noteText(*document(), link);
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
}

QMimeData* Viewer::createMimeDataFromSelection() const {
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

} // namespace karnowex::contents
