#include "find/FindBar.h"

#include "find/FindTarget.h"
#include "find/MatchList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace karnowex::find {

namespace {

QString count(qint64 n) {
    const QLocale english(QLocale::English);
    return n > FindBar::kMostCounted ? "more than " + english.toString(FindBar::kMostCounted)
                                     : english.toString(n);
}

QToolButton* button(QWidget* parent, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

FindBar::FindBar(FindTarget& target, QWidget* focusBack, QWidget* parent)
    : QWidget(parent), target_(target), focusBack_(focusBack), field_(new QLineEdit(this)),
      list_(button(this, "Chapters with matches (Down)")),
      previous_(button(this, "Previous match (Shift+Enter, Shift+F3)")),
      next_(button(this, "Next match (Enter, F3)")), status_(new QLabel(this)),
      close_(button(this, "Close (Esc)")), matches_(new MatchList(target, this)) {
    setObjectName("FindBar");
    field_->setObjectName("FindField");
    field_->setPlaceholderText("Find in the book");
    field_->setClearButtonEnabled(true);
    field_->setMinimumWidth(200);
    field_->installEventFilter(this);
    list_->setArrowType(Qt::DownArrow);
    previous_->setArrowType(Qt::UpArrow);
    next_->setArrowType(Qt::DownArrow);
    previous_->setText("Previous");
    next_->setText("Next");
    previous_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    next_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    status_->setObjectName("FindStatus");
    status_->setTextFormat(Qt::PlainText);
    // A long status is cut rather than widening the window.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    status_->setMinimumWidth(0);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(field_);
    layout->addWidget(list_);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addSpacing(8);
    layout->addWidget(status_, 1);
    layout->addWidget(close_);

    connect(field_, &QLineEdit::textChanged, this,
            [this](const QString& text) { target_.findIncremental(text); });
    connect(list_, &QToolButton::clicked, this, &FindBar::openList);
    connect(previous_, &QToolButton::clicked, this, [this] { step(false); });
    connect(next_, &QToolButton::clicked, this, [this] { step(true); });
    connect(close_, &QToolButton::clicked, this, &FindBar::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FindBar::close);
    target_.onStatus = [this](const FindStatus& status) { showStatus(status); };
    hide();
}

FindBar::~FindBar() {
    target_.onStatus = nullptr;
}

void FindBar::open() {
    const bool wasHidden = isHidden();
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    // Reopened with the last query in the field: it is found again, ready to be typed over.
    if (wasHidden && !field_->text().isEmpty())
        target_.findIncremental(field_->text());
}

void FindBar::close() {
    matches_->hide();
    hide();
    target_.clearFind();
    if (focusBack_)
        focusBack_->setFocus(Qt::OtherFocusReason);
}

void FindBar::step(bool forward) {
    if (isHidden())
        return open();
    target_.findStep(forward);
}

void FindBar::openList() {
    matches_->popUp(field_);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            step(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        case Qt::Key_Down:
            openList();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString FindBar::statusText(const FindStatus& status) {
    if (!status.active)
        return {};
    if (status.complete && status.inBook == 0)
        return "Not found";
    QString text;
    if (status.chapterShown) {
        if (status.current > 0)
            text = count(status.current) + " of " + count(status.inChapter) + " in this chapter";
        else
            text = (status.inChapter > 0 ? count(status.inChapter) : QString("None")) +
                   " in this chapter";
        text += QString::fromUtf8(" \u00B7 ");
    }
    text +=
        count(status.inBook) +
        (status.chapters == 1 ? " in 1 chapter" : " in " + count(status.chapters) + " chapters");
    if (!status.complete)
        text += QString::fromUtf8(", searching\u2026");
    return text;
}

void FindBar::showStatus(const FindStatus& status) {
    status_->setText(statusText(status));
    const bool notFound = status.active && status.complete && status.inBook == 0;
    // The field turns pink when the whole book has nothing, as find fields do.
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base,
                     notFound ? QColor(255, 214, 214) : this->palette().color(QPalette::Base));
    field_->setPalette(palette);
}

} // namespace karnowex::find
