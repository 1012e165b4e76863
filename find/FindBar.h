#pragma once

#include "find/Matcher.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QToolButton;

namespace karnowex::find {

class ElidedLabel;
class FindTarget;
class MatchList;
struct FindStatus;

// The bar along the bottom of the viewer's page: the search field, the list of chapters with
// matches, previous and next, match case and whole words, the status, and close. It knows only
// its FindTarget: the words and keys are the bar's, the searching is the target's.
class FindBar : public QWidget {
    Q_OBJECT

public:
    // `focusBack` gets the focus when the bar closes.
    FindBar(FindTarget& target, QWidget* focusBack, QWidget* parent = nullptr);
    ~FindBar() override;

    // Shows the bar with the field focused and its text selected; a `seed` (the reader's
    // selection) replaces the field's text.
    void open(const QString& seed = {});
    // Hides the bar and clears the highlights.
    void close();
    // The next (or previous) match; with the bar closed, it opens again and the step goes on
    // from the match it closed on.
    void step(bool forward);
    // The list of chapters with matches, its first row chosen (its last with `fromEnd`).
    void openList(bool fromEnd = false);
    FindOptions options() const;

    // How the bar lays itself out in the width it has: all in one row with the buttons'
    // words, one row of icons, or the field and its arrows above the rest.
    enum class Shape { Wide, Compact, TwoRows };
    Shape shape() const { return shape_; }

    // The largest count the status spells out; above it, "more than 10,000".
    static constexpr qint64 kMostCounted = 10'000;
    static QString statusText(const FindStatus& status);
    // Where the last step went ("МСФО (IAS) 2 «Запасы»", "from the start of the book"), shown
    // after the counts; empty when it stayed in the chapter.
    static QString placeText(const FindStatus& status);
    // That the last step went round the end of the book, and which way; empty when it did not.
    static QString wrapText(const FindStatus& status);

    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStatus(const FindStatus& status);
    void findAsTyped();
    void arrange(Shape shape);
    Shape shapeFor(int width) const;

    FindTarget& target_;
    QWidget* focusBack_;
    QLineEdit* field_;
    QToolButton* list_;
    QToolButton* previous_;
    QToolButton* next_;
    QToolButton* matchCase_;
    QToolButton* wholeWords_;
    ElidedLabel* status_;
    ElidedLabel* place_;
    QToolButton* close_;
    MatchList* matches_;
    QHBoxLayout* rows_[2];
    Shape shape_ = Shape::Wide;
    // The width each shape needs, measured at construction; the least the bar can be.
    int wide_ = 0, compact_ = 0, least_ = 0;
};

} // namespace karnowex::find
