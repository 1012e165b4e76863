#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

class QTextBlock;
class QTextDocument;
class QTextEdit;
class QScrollBar;

namespace karnowex::find {

// Marks on the viewer's vertical scroll bar where the chapter's matches are, as browsers and
// editors show them: a tick on each pixel row of the bar's groove that has a match, the
// selected match's in a colour of its own. Only what the viewer has laid out is marked, so
// drawing them never makes it lay out the rest of a long chapter.
class MatchMarks : public QObject {
    Q_OBJECT

public:
    explicit MatchMarks(QTextEdit& viewer);

    // `count` matches, the i-th at document position positionOf(i), in order; `current` the
    // one selected, or -1.
    void setMatches(qsizetype count, std::function<int(qsizetype)> positionOf, qsizetype current);
    // A chapter shown in segments: its matches at these heights from the chapter's top, on
    // `bar`, the chapter's own; `current` the one selected, or -1. setMatches and clear go back
    // to the viewer's bar.
    void setChapterMatches(QScrollBar& bar, std::vector<double> heights, qsizetype current);
    void clear();
    // Works out, ahead of any matches, what placing many of them on the chapter as it is laid
    // out takes, until `deadline`: true when it is all worked out.
    bool prepare(const QDeadlineTimer& deadline);

    // The rows of the groove that have a mark, from the groove's top, and the selected
    // match's row (-1 for none): what the next paint draws.
    const std::vector<int>& rows();
    int currentRow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed();
    void compute();
    // The top of a block in the document, or kUnknown while it is not laid out.
    qreal blockTop(const QTextBlock& block);
    // The y of a match's line in the document, or kUnknown while it is not laid out.
    qreal yOf(qsizetype match);
    // Lets go of what was measured of a document the viewer no longer shows.
    void followDocument();
    // Goes on working out rowStarts_ from where it stopped, until `deadline`; true when done.
    bool buildRowStarts(int grooveHeight,
                        const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    void placeCurrent(int grooveHeight);
    int rowOf(qreal y, int grooveHeight) const;

    // Marks go on `bar`: the viewer's own, or a chapter's.
    void useBar(QScrollBar& bar);

    QTextEdit& viewer_;
    QScrollBar* bar_;
    std::vector<double> heights_; // of a chapter's matches; positionOf_ is for the viewer's bar
    qsizetype count_ = 0;
    std::function<int(qsizetype)> positionOf_;
    qsizetype current_ = -1;

    std::vector<int> rows_;
    int currentRow_ = -1;
    bool dirty_ = false;
    QElapsedTimer sinceComputed_;
    QTimer later_; // a change soon after the last computing waits for it
    static constexpr qreal kUnknown = -1;
    // Up to this many matches are placed each by its own line; more by the rows' starts.
    static constexpr qsizetype kMostPlacedOneByOne = 2000;
    std::vector<qreal> blockTops_; // by block number, in the document; kUnknown until asked
    const QTextDocument* topsOf_ = nullptr; // the document blockTops_ are of
    std::vector<int> rowStarts_; // the document position where each row of the groove begins
    size_t rowStartsDone_ = 0;   // how many of rowStarts_ are worked out
    int rowStartsBlock_ = 0;     // the block the next row's halving starts from
};

} // namespace karnowex::find
