#include "find/MatchList.h"

#include "find/FindTarget.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace karnowex::find {

namespace {

constexpr int kWidth = 560;
constexpr int kMostRowsShown = 12;

} // namespace

MatchList::MatchList(FindTarget& target, QWidget* parent)
    : QFrame(parent, Qt::Popup), target_(target), list_(new QListWidget(this)) {
    setObjectName("FindMatchList");
    setAccessibleName(tr("Chapters with matches"));
    list_->setAccessibleName(tr("Chapters with matches"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(list_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemActivated, this, &MatchList::choose);
    connect(list_, &QListWidget::itemClicked, this, &MatchList::choose);
}

void MatchList::popUp(QWidget* anchor, bool fromEnd) {
    anchor_ = anchor;
    // Never wider than the screen: on a small or magnified one the counts at the rows' right
    // ends would be off it.
    const QScreen* screen = anchor->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const int width = room.isValid() ? std::min(kWidth, room.width()) : kWidth;
    list_->clear();
    // Written as the status writes them (see FindBar.cpp).
    const QLocale numbers(tr("en_US", "the locale that writes the counts"));
    for (const ChapterMatches& chapter : target_.chaptersWithMatches()) {
        auto* item = new QListWidgetItem(list_);
        item->setData(Qt::UserRole, chapter.entry);
        auto* label = new QLabel(QString("%1 <span style='color:#555'>(%2)</span><br>"
                                         "<span style='color:#333'>%3</span>")
                                     .arg(chapter.caption.toHtmlEscaped(),
                                          numbers.toString(chapter.count), chapter.firstMatch),
                                 list_);
        label->setTextFormat(Qt::RichText);
        label->setContentsMargins(4, 2, 4, 2);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        item->setSizeHint(QSize(width - 24, label->sizeHint().height()));
        item->setToolTip(chapter.caption);
        list_->setItemWidget(item, label);
    }
    if (list_->count() == 0) {
        auto* item = new QListWidgetItem(tr("No chapter has a match"), list_);
        item->setFlags(Qt::NoItemFlags);
    }
    list_->setCurrentRow(fromEnd ? list_->count() - 1 : 0);
    int height = 4;
    for (int row = 0; row < std::min(list_->count(), kMostRowsShown); ++row)
        height += list_->sizeHintForRow(row);
    layout()->activate();
    resize(width, std::max(height, minimumSizeHint().height()));
    // Above the bar, which sits at the bottom of the window; below it when there is no room.
    QPoint at = anchor->mapToGlobal(QPoint(0, 0)) - QPoint(0, this->height());
    if (room.isValid() && at.y() < room.top())
        at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    // Its right edge on the screen, going left from under the field as far as it must.
    if (room.isValid())
        at.setX(std::clamp(at.x(), room.left(), room.right() + 1 - width));
    move(at);
    show();
    // A platform that puts a frame round it may have pushed it past the edge after all.
    if (const QRect frame = frameGeometry(); room.isValid() && frame.right() > room.right())
        move(pos() - QPoint(frame.right() - room.right(), 0));
    list_->setFocus();
}

bool MatchList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != list_ || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Up:
        // Up from the first row goes back to the field.
        if (list_->currentRow() > 0)
            return false;
        backToField();
        return true;
    // False hands the key on to the list. Escape passes through it to the popup, which QWidget
    // then closes.
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Shift: // on its own, before a letter or Shift+Enter
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return false;
    default:
        break;
    }
    // Typing goes on in the field; the list, of the query before, goes.
    backToField();
    // The key was pressed while the list had the focus, so it is passed on by hand; otherwise the
    // first letter typed would be lost. sendEvent() delivers it at once, while the event still
    // exists.
    if (anchor_)
        QCoreApplication::sendEvent(anchor_, event);
    return true;
}

void MatchList::backToField() {
    hide();
    if (anchor_)
        anchor_->setFocus(Qt::PopupFocusReason);
}

void MatchList::choose(QListWidgetItem* item) {
    // Refuses the row that says there are no matches, and leaves the list open.
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    const int entry = item->data(Qt::UserRole).toInt();
    hide();
    target_.showFirstMatch(entry);
}

} // namespace karnowex::find
