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

    // Fills the list from the target and shows it just above `anchor` (the find field), its
    // first row current or, `fromEnd`, its last. Keys that do not move through the list go on
    // to the field, as in a completer's list.
    void popUp(QWidget* anchor, bool fromEnd = false);
    QListWidget& list() { return *list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(QListWidgetItem* item);
    void backToField();

    FindTarget& target_;
    QListWidget* list_;
    QWidget* anchor_ = nullptr;
};

} // namespace karnowex::find
