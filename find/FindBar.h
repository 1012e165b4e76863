#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace karnowex::find {

class FindTarget;
class MatchList;
struct FindStatus;

// The bar along the bottom of the viewer's page: the search field, previous and next, the list
// of chapters with matches, the status, and close. It knows only its FindTarget: the words and
// keys are the bar's, the searching is the target's.
class FindBar : public QWidget {
    Q_OBJECT

public:
    // `focusBack` gets the focus when the bar closes.
    FindBar(FindTarget& target, QWidget* focusBack, QWidget* parent = nullptr);
    ~FindBar() override;

    // Shows the bar with the field focused and its text selected.
    void open();
    // Hides the bar and clears the highlights.
    void close();
    void step(bool forward);
    void openList();

    // The largest count the status spells out; above it, "more than 10,000".
    static constexpr qint64 kMostCounted = 10'000;
    static QString statusText(const FindStatus& status);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStatus(const FindStatus& status);

    FindTarget& target_;
    QWidget* focusBack_;
    QLineEdit* field_;
    QToolButton* list_;
    QToolButton* previous_;
    QToolButton* next_;
    QLabel* status_;
    QToolButton* close_;
    MatchList* matches_;
};

} // namespace karnowex::find
