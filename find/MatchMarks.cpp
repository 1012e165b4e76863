#include "find/MatchMarks.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <limits>

namespace karnowex::find {

namespace {

// While a chapter is built its height changes at every slice; the marks follow at most this
// often, so placing them costs the slices little.
constexpr qint64 kLeastMillisecondsBetween = 250;

QRect grooveOf(const QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    option.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove,
                                       &bar);
}

} // namespace

MatchMarks::MatchMarks(QTextEdit& viewer) : QObject(&viewer), viewer_(viewer), bar_(nullptr) {
    useBar(*viewer.verticalScrollBar());
    later_.setSingleShot(true);
    connect(&later_, &QTimer::timeout, this, [this] { bar_->update(); });
}

void MatchMarks::useBar(QScrollBar& bar) {
    if (bar_ == &bar)
        return;
    if (bar_) {
        bar_->removeEventFilter(this);
        disconnect(bar_, nullptr, this, nullptr);
        bar_->update();
    }
    bar_ = &bar;
    bar_->installEventFilter(this);
    // The range changes whenever the chapter is laid out again (zoom, a new width, more of it
    // built): the lines' heights known so far are of no use then.
    connect(bar_, &QScrollBar::rangeChanged, this, [this] {
        blockTops_.clear();
        rowStarts_.clear();
        changed();
    });
    rowStarts_.clear();
}

void MatchMarks::setChapterMatches(QScrollBar& bar, std::vector<double> heights,
                                   qsizetype current) {
    useBar(bar);
    if (!positionOf_ && heights == heights_ && current == current_)
        return;
    positionOf_ = nullptr;
    heights_ = std::move(heights);
    count_ = static_cast<qsizetype>(heights_.size());
    current_ = current;
    changed();
}

void MatchMarks::setMatches(qsizetype count, std::function<int(qsizetype)> positionOf,
                            qsizetype current) {
    useBar(*viewer_.verticalScrollBar());
    if (!heights_.empty()) {
        heights_.clear();
        count_ = -1; // what follows is of the viewer's document
    }
    // The matches of one query in one document only grow: the same count is the same marks.
    if (count == count_ && current == current_ && (count == 0 || positionOf_))
        return;
    count_ = count;
    positionOf_ = std::move(positionOf);
    current_ = current;
    changed();
}

void MatchMarks::clear() {
    setMatches(0, nullptr, -1);
}

const std::vector<int>& MatchMarks::rows() {
    if (dirty_)
        compute();
    return rows_;
}

int MatchMarks::currentRow() {
    if (dirty_)
        compute();
    return currentRow_;
}

void MatchMarks::changed() {
    dirty_ = true;
    bar_->update();
}

qreal MatchMarks::blockTop(const QTextBlock& block) {
    const QTextLayout* layout = block.layout();
    // A block not laid out yet has no lines; asking the document's layout for it would lay out
    // everything up to it.
    if (!block.isValid() || !layout || layout->lineCount() == 0)
        return kUnknown;
    // Where a block is in a table takes the document's layout a search through its frames; a
    // block's top is asked for again and again while the marks are placed, so it is kept until
    // the chapter is laid out again.
    followDocument();
    const auto number = static_cast<size_t>(block.blockNumber());
    if (blockTops_.size() <= number)
        blockTops_.resize(static_cast<size_t>(viewer_.document()->blockCount()), kUnknown);
    qreal& top = blockTops_[number];
    if (top == kUnknown)
        top = viewer_.document()->documentLayout()->blockBoundingRect(block).top();
    return top;
}

qreal MatchMarks::yOf(qsizetype match) {
    if (!positionOf_)
        return heights_[static_cast<size_t>(match)];
    const int position = positionOf_(match);
    const QTextBlock block = viewer_.document()->findBlock(position);
    const qreal top = blockTop(block);
    if (top == kUnknown)
        return kUnknown;
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return top + (line.isValid() ? line.y() : 0);
}

int MatchMarks::rowOf(qreal y, int grooveHeight) const {
    const qreal height = bar_->maximum() + bar_->pageStep();
    if (height <= 0)
        return 0;
    return std::clamp(static_cast<int>(y * grooveHeight / height), 0, grooveHeight - 1);
}

void MatchMarks::followDocument() {
    if (topsOf_ == viewer_.document())
        return;
    topsOf_ = viewer_.document();
    blockTops_.clear();
    rowStarts_.clear();
}

bool MatchMarks::prepare(const QDeadlineTimer& deadline) {
    const int grooveHeight = grooveOf(*bar_).height();
    return grooveHeight <= 0 || buildRowStarts(grooveHeight, deadline);
}

bool MatchMarks::buildRowStarts(int grooveHeight, const QDeadlineTimer& deadline) {
    // Before the rows are begun: a block's top asked for in another document would let go of
    // them half way.
    followDocument();
    const auto rows = static_cast<size_t>(grooveHeight) + 1;
    if (rowStarts_.size() != rows) {
        rowStarts_.assign(rows, std::numeric_limits<int>::max());
        rowStartsDone_ = 0;
        rowStartsBlock_ = 0;
    }
    const QTextDocument& document = *viewer_.document();
    const qreal height = bar_->maximum() + bar_->pageStep();
    // Blocks follow one another down the page (cells of one table row side by side aside), so
    // the first block at or below a height is found by halving.
    for (; rowStartsDone_ < rows; ++rowStartsDone_) {
        if (deadline.hasExpired())
            return false;
        const qreal y = height * static_cast<qreal>(rowStartsDone_) / grooveHeight;
        int high = document.blockCount();
        int from = rowStartsBlock_;
        while (from < high) {
            const int middle = from + (high - from) / 2;
            const qreal top = blockTop(document.findBlockByNumber(middle));
            if (top != kUnknown && top < y)
                from = middle + 1;
            else
                high = middle;
        }
        rowStartsBlock_ = from;
        if (from < document.blockCount() && blockTop(document.findBlockByNumber(from)) != kUnknown)
            rowStarts_[rowStartsDone_] = document.findBlockByNumber(from).position();
    }
    return true;
}

void MatchMarks::placeCurrent(int grooveHeight) {
    currentRow_ = -1;
    if (current_ >= 0 && current_ < count_) {
        const qreal y = yOf(current_);
        if (y != kUnknown)
            currentRow_ = rowOf(y, grooveHeight);
    }
}

void MatchMarks::compute() {
    dirty_ = false;
    sinceComputed_.start();
    rows_.clear();
    currentRow_ = -1;
    const int grooveHeight = grooveOf(*bar_).height();
    if (count_ <= 0 || (!positionOf_ && heights_.empty()) || grooveHeight <= 0)
        return;
    placeCurrent(grooveHeight);
    // A chapter's heights are known, each: as many as there are, each placed on its row.
    if (count_ <= kMostPlacedOneByOne || !positionOf_) {
        // Few enough to place each on its own line.
        for (qsizetype match = 0; match < count_; ++match) {
            const qreal y = yOf(match);
            if (y == kUnknown)
                break; // the rest is not laid out yet
            const int row = rowOf(y, grooveHeight);
            if (rows_.empty() || rows_.back() < row)
                rows_.push_back(row);
        }
        return;
    }
    // Many: where each row of the groove begins in the document is worked out once for each
    // layout, and a row is marked when a match falls between its start and the next row's. A
    // keystroke then costs a search of the matches a row, with no layout asked at all.
    buildRowStarts(grooveHeight);
    qsizetype at = 0;
    for (int row = 0; row < grooveHeight && at < count_; ++row) {
        const int begin = rowStarts_[static_cast<size_t>(row)];
        const int end = rowStarts_[static_cast<size_t>(row) + 1];
        if (begin == std::numeric_limits<int>::max())
            break; // not laid out from here on
        // The first match at or after the row's start.
        qsizetype high = count_;
        while (at < high) {
            const qsizetype middle = at + (high - at) / 2;
            if (positionOf_(middle) < begin)
                at = middle + 1;
            else
                high = middle;
        }
        if (at < count_ && positionOf_(at) < end)
            rows_.push_back(row);
    }
}

bool MatchMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched != bar_)
        return false;
    if (event->type() == QEvent::Resize) {
        rowStarts_.clear();
        dirty_ = true;
    }
    if (event->type() != QEvent::Paint || count_ == 0)
        return false;
    // The bar paints itself first; the marks go on top.
    bar_->event(event);
    if (dirty_) {
        if (sinceComputed_.isValid() && sinceComputed_.elapsed() < kLeastMillisecondsBetween) {
            if (!later_.isActive())
                later_.start(static_cast<int>(kLeastMillisecondsBetween));
            // The selected match's mark is one look: it follows at once.
            placeCurrent(grooveOf(*bar_).height());
        } else {
            compute();
        }
    }
    const QRect groove = grooveOf(*bar_);
    QPainter painter(bar_);
    const int left = groove.left() + 2;
    const int width = std::max(groove.width() - 4, 2);
    for (const int row : rows_)
        painter.fillRect(left, groove.top() + row, width, 2, QColor(220, 160, 0));
    if (currentRow_ >= 0)
        painter.fillRect(left, groove.top() + currentRow_ - 1, width, 4, QColor(230, 90, 0));
    return true;
}

} // namespace karnowex::find
