#include "contents/Viewer.h"

#include "contents/Disposal.h"
#include "rtf/Loader.h"
#include "rtf/PictureDocument.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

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

} // namespace

Viewer::Viewer(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    // Selecting and copying stay; links are plain text here, nothing is ever opened from them.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar stays in place, greyed out while the whole text fits, so the text never jumps
    // sideways when a longer chapter comes.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &Viewer::updateScrollBarEnabled);
    loadTimer_.setInterval(0);
    connect(&loadTimer_, &QTimer::timeout, this, &Viewer::loadSlice);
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
    // Before the old document is let go of: the loading builds into it, and highlights point
    // into it.
    stopLoading();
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
    while (!loading_->readOn(kSliceBytes)) {
    }
    stopLoading();
    emit loaded();
}

void Viewer::loadMore(qsizetype bytes) {
    if (!loading_)
        return;
    if (!loading_->readOn(bytes)) {
        loading_->pause();
        return;
    }
    stopLoading();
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
    QElapsedTimer clock;
    clock.start();
    while (!loading_->readOn(kSliceBytes)) {
        const qint64 built = clock.nsecsElapsed();
        if (built >= buildNanoseconds_) {
            loading_->pause();
            const qint64 laidOut = std::max<qint64>(clock.nsecsElapsed() - built, 0);
            buildNanoseconds_ = std::clamp(kSliceNanoseconds * built / (built + laidOut),
                                           kLeastBuildNanoseconds, kMostBuildNanoseconds);
            return;
        }
    }
    stopLoading();
    emit loaded();
}

void Viewer::updateScrollBarEnabled() {
    const QScrollBar* bar = verticalScrollBar();
    verticalScrollBar()->setEnabled(bar->maximum() > bar->minimum());
}

} // namespace karnowex::contents
