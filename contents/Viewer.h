#pragma once

#include "contents/ChapterWindow.h"
#include "contents/TopLine.h"

#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QScrollBar;
class QTextDocument;

namespace karnowex::rtf {
class SlicedLoad;
}

namespace karnowex::contents {

// RichEdit1, the read-only pane that shows one chapter at a time. It owns the document it
// shows; a document it lets go of is freed away from the UI thread (see Disposal.h).
class Viewer : public QTextEdit {
    Q_OBJECT

public:
    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // An empty document set up as this viewer shows text, for a loader to fill.
    std::unique_ptr<QTextDocument> newDocument() const;

    // Shows `document` in place of everything shown before. A chapter still loading into the
    // document shown before is given up.
    void showDocument(std::unique_ptr<QTextDocument> document);

    // Shows `document`, whose start is already built, and lets `loading` build the rest of it
    // from the event loop, a slice at a time, so the first screen need not wait for the whole
    // chapter.
    void showLoading(std::unique_ptr<QTextDocument> document,
                     std::unique_ptr<rtf::SlicedLoad> loading);

    // A window holds this many segments at most; a chapter of no more is shown whole.
    static constexpr int kMostWindowSegments = 4;
    // Shows a chapter cut in segments: only the few of them around what is shown are built and
    // laid out, in one document (the window), and a scroll bar of its own spans the chapter. A
    // chapter cut only at its start (so its first screen need not wait for the whole pass) is
    // cut whole on a worker thread meanwhile.
    void showChapter(std::shared_ptr<chapter::ChapterModel> chapter);
    // Waits for the chapter shown in segments to be cut whole, if it is not yet. False when it
    // is shown whole after all, being short enough once cut whole, or not to be cut.
    bool completeChapter();
    // The whole cut of the chapter shown, made elsewhere (the book's index cuts every chapter
    // as it reads it): taken where the chapter is cut only at its start so far and these cuts
    // begin as its own do.
    bool offerWholeCut(const rtf::Cuts& cuts);
    // The window of a chapter shown in segments; null while a document is shown whole.
    const ChapterWindow* chapterWindow() const { return window_.get(); }
    // Moves the window so that it holds `segment`, keeping what is shown where the window still
    // holds it. Document positions change with the window (see windowMoved).
    void bringIn(int segment);
    // The scroll bar the reader sees: the text control's own for a document shown whole, the
    // chapter's for one shown in segments.
    QScrollBar* chapterBar() const;

    // Shows nothing.
    void clearDocument();

    // Whether the chapter shown is still being built, and building the rest of it now.
    bool isLoading() const { return loading_ != nullptr; }
    void finishLoading();
    // Builds at least `bytes` more of the chapter now, rather than waiting for the event loop.
    void loadMore(qsizetype bytes);

    // Puts the caret on the text an anchor of that name marks (a bookmark, a footnote's mark or
    // its note) and scrolls it to the top, or a footnote's mark to a third down the view, with
    // the text it belongs to above it. In a chapter still being built that has not reached the
    // anchor yet, it goes there once it does. False when the chapter has no such anchor.
    bool goToAnchor(const QString& name);

    // The first line shown.
    TopLine topLine() const;
    // Shows `line` as the first line; in a chapter still being built that has not reached it
    // yet, once it has (unless the reader has moved on by then).
    void showTopLine(const TopLine& line);
    // Runs `relayout`, anything that lays the chapter out again, and puts the first line shown
    // before it back at the top.
    void keepTopLine(const std::function<void()>& relayout);

signals:
    // The view is about to jump within the chapter (to a mark, its start or its end); the place
    // it leaves is still shown.
    void jumping();
    // Another document is about to be shown; the one before still is.
    void replacing();
    // Another document is shown; the one before may be gone.
    void documentShown();
    // The window of a chapter shown in segments has moved: another document holds it, and
    // positions in it are not those of the one before.
    void windowMoved();
    // The chapter being built from the event loop is complete.
    void loaded();
    // A link to a web or mail address was clicked.
    void addressClicked(const QString& address);
    // The context menu is about to show; others may add their commands to it.
    void contextMenuShowing(QMenu* menu);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A copy carries the text as it reads, without the characters that stand for objects.
    QMimeData* createMimeDataFromSelection() const override;
    // Tab and Shift+Tab go through the links on screen first, then on to the next widget.
    bool focusNextPrevChild(bool next) override;

private:
    // Moves the caret to the first line shown when the view has been moved away from it, so
    // that paging goes on from what the reader sees.
    void caretIntoView(bool keepAnchor);
    // What the reader asked for and the chapter being built has not reached yet.
    enum class Pending { None, Line, Anchor, End };
    void settlePending();
    // Scrolls `line` back to the top, and takes it for the first line shown from there on.
    void putBack(const TopLine& line);
    void layOutScreenBelow(int position);
    void cancelPending();
    void stopLoading();
    // The chapter is complete.
    void finished();
    void loadSlice();
    void updateScrollBarEnabled();
    void updateHorizontalBar();
    // Whether a table or a picture wider than the viewport is on screen.
    bool wideOnScreen() const;
    // The link under a point of the viewport that a click follows, or an empty string.
    QString linkAt(const QPoint& point) const;
    void followLink(const QString& href);
    // Puts the caret on the mark found at `position` and scrolls it into view.
    void showAnchor(const QString& name, int position);

    // Hands `document` to the text control in place of the one shown (an empty one for none); the
    // old one is freed away from the UI thread.
    void swapIn(std::unique_ptr<QTextDocument> document);
    // A chapter shown in segments, and its scroll bar, or a document shown whole.
    void setWindowed(bool windowed);
    void placeChapterBar();
    // The chapter's bar shows where the window's view is in the chapter.
    void syncChapterBar();
    void chapterBarMoved(int value);
    // Heights of segments laid out since last time; the chapter's bar follows.
    void measureWindow();
    // The window holds the screens around the view, and moves before the view reaches its edge.
    void keepWindowAhead();
    // Builds segments first..last as the window and shows `line` at the top.
    void moveWindow(int first, int last, const TopLine& line);
    // Builds, while nothing else is asked, the window that reading on down will need next, so
    // that moving there costs its layout alone.
    void prepareAhead();
    void prepareNow();
    // The caret and the selection put into the window's document from their chapter positions.
    void placeCaret();
    // The window for a view of the chapter from `top` to `bottom` (chapter heights).
    std::pair<int, int> windowAround(double top, double bottom) const;
    // A chapter line put into the window's document terms, and back.
    TopLine inDocument(const TopLine& line) const;
    TopLine inChapter(const TopLine& line) const;
    // The view's top, as a height from the chapter's top.
    double chapterY(double documentY) const;
    double documentY(double chapterY) const;

    // Ctrl+Home or Ctrl+End: the window moves to the chapter's start or end first.
    void jumpWindow(bool toEnd);
    // Keeps the caret and the selection's anchor as chapter positions, which a window that no
    // longer holds them keeps too.
    void followCaret();
    // The chapter's notes, for the tool tip of a mark whose note is outside the window.
    const QTextDocument& notes();
    // The selection as text to copy, built apart when it reaches outside the window.
    QMimeData* copyBeyondWindow() const;

    // The whole cut has come from its worker: the window goes on with it.
    void takeWholeCut();
    void adoptWholeCut(rtf::Cuts cuts);
    void startWholeCut();
    void stopWholeCut();

    std::unique_ptr<ChapterWindow> window_;
    std::future<rtf::Cuts> wholeCut_; // of a chapter cut only at its start so far
    QTimer wholeCutTimer_;
    std::unique_ptr<QTextDocument> notes_;
    chapter::Position caret_, anchor_;
    bool anchorOutside_ = false; // the window does not hold anchor_: the document's selection
                                 // starts at the window's edge instead
    QScrollBar* chapterBar_ = nullptr;
    QTextDocument* blank_ = nullptr; // shown while the bars change
    bool syncing_ = false; // the chapter's bar is set from the view, not moved by the reader
    bool moving_ = false;  // the window is being moved
    QTimer aheadTimer_;
    // The window reading on down needs next, built and not yet laid out.
    struct Prepared {
        std::unique_ptr<QTextDocument> document;
        int first = -1, last = -1;
        std::vector<int> starts;
    } prepared_;
    QTimer prepareTimer_;
    QTimer barTimer_; // the horizontal bar looked at again

    std::unique_ptr<rtf::SlicedLoad> loading_;
    QTimer loadTimer_;
    qint64 buildNanoseconds_ = 0; // how long the next slice builds
    QString pressedLink_;          // under the mouse when its button went down

    mutable std::optional<TopLine> topLine_; // until the view is scrolled
    bool restoring_ = false;                 // the view is put back, not scrolled by the reader
    Pending pending_ = Pending::None;
    TopLine pendingLine_;
    QString pendingAnchor_;
    int pendingScannedTo_ = 0; // the anchor is not before this
    bool pendingSelects_ = false; // Shift+Ctrl+End: the selection goes to the end
};

} // namespace karnowex::contents
