#include "find/MatchMarks.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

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

MatchMarks::MatchMarks(QTextEdit& viewer)
    : QObject(&viewer), viewer_(viewer), bar_(*viewer.verticalScrollBar()) {
    bar_.installEventFilter(this);
    connect(&bar_, &QScrollBar::rangeChanged, this, &MatchMarks::changed);
    later_.setSingleShot(true);
    connect(&later_, &QTimer::timeout, this, [this] { bar_.update(); });
}

void MatchMarks::setMatches(qsizetype count, std::function<int(qsizetype)> positionOf,
                            qsizetype current) {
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
    bar_.update();
}

qreal MatchMarks::yOf(qsizetype match) const {
    const int position = positionOf_(match);
    const QTextBlock block = viewer_.document()->findBlock(position);
    const QTextLayout* layout = block.layout();
    // A block not laid out yet has no lines; asking the document's layout for it would lay out
    // everything up to it.
    if (!block.isValid() || !layout || layout->lineCount() == 0)
        return -1;
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    const qreal top = viewer_.document()->documentLayout()->blockBoundingRect(block).top();
    return top + (line.isValid() ? line.y() : 0);
}

int MatchMarks::rowOf(qreal y, int grooveHeight) const {
    const qreal height = bar_.maximum() + bar_.pageStep();
    if (height <= 0)
        return 0;
    return std::clamp(static_cast<int>(y * grooveHeight / height), 0, grooveHeight - 1);
}

void MatchMarks::compute() {
    dirty_ = false;
    sinceComputed_.start();
    rows_.clear();
    currentRow_ = -1;
    const int grooveHeight = grooveOf(bar_).height();
    if (count_ == 0 || !positionOf_ || grooveHeight <= 0)
        return;
    // One row at a time: from a match, the first match on a later row is found by halving,
    // as rows grow with the position, so a chapter with a match on every line costs a few
    // looks a row rather than one a match.
    qsizetype at = 0;
    while (at < count_) {
        const qreal y = yOf(at);
        if (y < 0)
            break; // the rest is not laid out yet
        const int row = rowOf(y, grooveHeight);
        rows_.push_back(row);
        qsizetype low = at, high = count_;
        while (high - low > 1) {
            const qsizetype middle = low + (high - low) / 2;
            const qreal my = yOf(middle);
            if (my >= 0 && rowOf(my, grooveHeight) <= row)
                low = middle;
            else
                high = middle;
        }
        at = high;
    }
    if (current_ >= 0 && current_ < count_) {
        const qreal y = yOf(current_);
        if (y >= 0)
            currentRow_ = rowOf(y, grooveHeight);
    }
}

bool MatchMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &bar_)
        return false;
    if (event->type() == QEvent::Resize)
        dirty_ = true;
    if (event->type() != QEvent::Paint || count_ == 0)
        return false;
    // The bar paints itself first; the marks go on top.
    bar_.event(event);
    if (dirty_) {
        if (sinceComputed_.isValid() && sinceComputed_.elapsed() < kLeastMillisecondsBetween) {
            if (!later_.isActive())
                later_.start(static_cast<int>(kLeastMillisecondsBetween));
        } else {
            compute();
        }
    }
    const QRect groove = grooveOf(bar_);
    QPainter painter(&bar_);
    const int left = groove.left() + 2;
    const int width = std::max(groove.width() - 4, 2);
    for (const int row : rows_)
        painter.fillRect(left, groove.top() + row, width, 2, QColor(220, 160, 0));
    if (currentRow_ >= 0)
        painter.fillRect(left, groove.top() + currentRow_ - 1, width, 4, QColor(230, 90, 0));
    return true;
}

} // namespace karnowex::find
