#pragma once

#include <QFrame>

class QListWidget;
class QListWidgetItem;

namespace karnowex::find {

class FindTarget;

// The list of where the matches are: one row a chapter with matches, in contents order, with
// its caption, its count and its first match in a few words. Choosing a row shows that chapter
// at its first match.
class MatchList : public QFrame {
    Q_OBJECT

public:
    MatchList(FindTarget& target, QWidget* parent);

    // Fills the list from the target and shows it just above `anchor`.
    void popUp(QWidget* anchor);
    QListWidget& list() { return *list_; }

private:
    void choose(QListWidgetItem* item);

    FindTarget& target_;
    QListWidget* list_;
};

} // namespace karnowex::find
