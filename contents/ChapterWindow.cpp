#include "contents/ChapterWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>

namespace karnowex::contents {

namespace {

bool laidOut(const QTextBlock& block) {
    return block.isValid() && block.layout() && block.layout()->lineCount() > 0;
}

} // namespace

bool laidOutToEnd(const QTextDocument& document) {
    return laidOut(document.lastBlock());
}

double laidOutHeight(const QTextDocument& document) {
    // Qt lays out from the top down: the last paragraph laid out ends what is laid out.
    QTextBlock block = document.lastBlock();
    if (!laidOut(block)) {
        // Halving towards the first paragraph not laid out yet.
        int low = 0, high = document.blockCount() - 1;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (laidOut(document.findBlockByNumber(middle)))
                low = middle;
            else
                high = middle - 1;
        }
        block = document.findBlockByNumber(low);
        if (!laidOut(block))
            return 0;
    }
    const double top = laidOutTop(document, block.position());
    const QRectF rect = document.documentLayout()->blockBoundingRect(block);
    return std::max(top, rect.bottom()) + document.documentMargin();
}

double laidOutTop(const QTextDocument& document, int position) {
    const QTextBlock block = document.findBlock(position);
    if (!laidOut(block))
        return -1;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // A table is laid out as a whole: its top is that of its frame in the body.
    QTextFrame* frame = document.frameAt(block.position());
    if (frame && frame != document.rootFrame()) {
        while (frame->parentFrame() && frame->parentFrame() != document.rootFrame())
            frame = frame->parentFrame();
        return layout->frameBoundingRect(frame).top();
    }
    return layout->blockBoundingRect(block).top();
}

ChapterWindow::ChapterWindow(std::shared_ptr<chapter::ChapterModel> model)
    : model_(std::move(model)) {}

void ChapterWindow::adopt(std::shared_ptr<chapter::ChapterModel> model) {
    model_ = std::move(model);
    for (int segment = first_; segment <= last_; ++segment)
        model_->setBuilt(segment, true);
    measuredWidth_ = -1; // nothing of the new model is measured
}

void ChapterWindow::build(int first, int last, QTextDocument& document) {
    first = std::clamp(first, 0, model_->count() - 1);
    last = std::clamp(last, first, model_->count() - 1);
    take(first, last, model_->build(first, last, document), document);
}

void ChapterWindow::take(int first, int last, std::vector<int> starts,
                         const QTextDocument& document) {
    starts_ = std::move(starts);
    // The window ends at its last place a cursor can take.
    starts_.back() = std::min(starts_.back(), document.characterCount() - 1);
    for (int segment = first_; segment <= last_; ++segment)
        model_->setBuilt(segment, false);
    first_ = first;
    last_ = last;
    for (int segment = first_; segment <= last_; ++segment)
        model_->setBuilt(segment, true);
}

int ChapterWindow::segmentStart(int segment) const {
    return starts_[static_cast<size_t>(std::clamp(segment, first_, last_) - first_)];
}

int ChapterWindow::segmentEnd(int segment) const {
    return starts_[static_cast<size_t>(std::clamp(segment, first_, last_) - first_ + 1)];
}

int ChapterWindow::documentPosition(const chapter::Position& position) const {
    if (position.segment < first_)
        return 0;
    if (position.segment > last_)
        return starts_.back();
    const int start = segmentStart(position.segment);
    return static_cast<int>(
        std::clamp<qint64>(qint64{start} + position.offset, start, segmentEnd(position.segment)));
}

chapter::Position ChapterWindow::chapterPosition(int documentPosition) const {
    // The segment whose start is the last at or before the position.
    const auto after = std::upper_bound(starts_.begin(), starts_.end() - 1, documentPosition);
    const int index = std::max(0, static_cast<int>(after - starts_.begin()) - 1);
    return {first_ + index, documentPosition - starts_[static_cast<size_t>(index)]};
}

bool ChapterWindow::measure(const QTextDocument& document, int width) {
    const QPaintDevice* device = document.documentLayout()->paintDevice();
    const double dpi = device ? device->logicalDpiY() : -1;
    if (width != measuredWidth_ || dpi != measuredDpi_) {
        model_->forgetMeasures();
        measuredWidth_ = width;
        measuredDpi_ = dpi;
    }
    bool changed = false;
    const double margin = document.documentMargin();
    for (int segment = first_; segment <= last_; ++segment) {
        if (model_->isMeasured(segment))
            continue;
        // The first segment of the chapter has the document's top margin above it, the last its
        // bottom one below; every other one is measured from its first line to the next one's.
        const double top = segment == 0 ? 0 : laidOutTop(document, segmentStart(segment));
        if (top < 0)
            break;
        double bottom = -1;
        if (segment < last_) {
            bottom = laidOutTop(document, segmentStart(segment + 1));
        } else if (laidOutToEnd(document)) {
            bottom = laidOutHeight(document);
            if (segment < model_->count() - 1)
                bottom -= margin;
        }
        if (bottom < 0)
            break;
        model_->measure(segment, bottom - top);
        changed = true;
    }
    return changed;
}

} // namespace karnowex::contents
