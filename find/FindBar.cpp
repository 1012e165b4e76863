#include "find/FindBar.h"

#include "find/ElidedLabel.h"
#include "find/FindTarget.h"
#include "find/MatchList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace karnowex::find {

namespace {

// Numbers are written as the words around them are: the catalogue of the program's words
// names its locale, and without one they are English.
QLocale numbers() {
    return QLocale(FindBar::tr("en_US", "the locale that writes the status's numbers"));
}

QString count(qint64 n) {
    const QLocale locale = numbers();
    return n > FindBar::kMostCounted
               ? FindBar::tr("more than %1").arg(locale.toString(FindBar::kMostCounted))
               : locale.toString(n);
}

// A button of the bar: its tool tip names its keys, its accessible name what it does.
QToolButton* button(QWidget* parent, const QString& name, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setToolTip(tip);
    b->setAccessibleName(name);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QToolButton* option(QWidget* parent, const QString& name, const QString& tip) {
    QToolButton* b = button(parent, name, tip);
    b->setCheckable(true);
    return b;
}

const QString kSeparator = QString::fromUtf8(" \u00B7 ");

} // namespace

FindBar::FindBar(FindTarget& target, QWidget* focusBack, QWidget* parent)
    : QWidget(parent), target_(target), focusBack_(focusBack), field_(new QLineEdit(this)),
      list_(button(this, tr("Chapters with matches"), tr("Chapters with matches (Down)"))),
      previous_(button(this, tr("Previous match"), tr("Previous match (Shift+Enter, Shift+F3)"))),
      next_(button(this, tr("Next match"), tr("Next match (Enter, F3)"))),
      matchCase_(option(this, tr("Match case"), tr("Match case (Alt+C)"))),
      wholeWords_(option(this, tr("Whole words"), tr("Whole words (Alt+W)"))),
      status_(new ElidedLabel(this)), place_(new ElidedLabel(this)),
      close_(button(this, tr("Close the find bar"), tr("Close (Esc)"))),
      matches_(new MatchList(target, this)) {
    setObjectName("FindBar");
    field_->setObjectName("FindField");
    field_->setPlaceholderText(tr("Find in the book"));
    field_->setAccessibleName(tr("Find in the book"));
    setAccessibleName(tr("Find"));
    field_->setClearButtonEnabled(true);
    for (QToolButton* clear : field_->findChildren<QToolButton*>())
        clear->setAccessibleName(tr("Clear the field"));
    field_->installEventFilter(this);
    list_->setArrowType(Qt::DownArrow);
    previous_->setArrowType(Qt::UpArrow);
    next_->setArrowType(Qt::DownArrow);
    previous_->setText(tr("Previous"));
    next_->setText(tr("Next"));
    matchCase_->setObjectName("FindMatchCase");
    wholeWords_->setObjectName("FindWholeWords");
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    status_->setObjectName("FindStatus");
    place_->setObjectName("FindPlace");
    // The counts keep their width; where the step went gives way first.
    status_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    place_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    for (QHBoxLayout*& row : rows_) {
        row = new QHBoxLayout;
        row->setSpacing(4);
        layout->addLayout(row);
    }
    // The least width of each shape, measured once with a status of a typical length, the
    // style's own sizes of the buttons in place.
    ensurePolished();
    status_->setText(tr("%1 of %2 in this chapter").arg(1).arg(17) + kSeparator +
                     tr("%1 in %Ln chapters", nullptr, 9).arg(240));
    arrange(Shape::Wide);
    wide_ = layout->sizeHint().width();
    status_->setText(tr("%1 of %2 in this chapter").arg(1).arg(17));
    arrange(Shape::Compact);
    compact_ = layout->sizeHint().width();
    arrange(Shape::TwoRows);
    least_ = layout->minimumSize().width();
    status_->clear();
    arrange(Shape::Wide);

    connect(field_, &QLineEdit::textChanged, this, &FindBar::findAsTyped);
    for (QToolButton* b : {matchCase_, wholeWords_})
        connect(b, &QToolButton::toggled, this, &FindBar::findAsTyped);
    connect(list_, &QToolButton::clicked, this, [this] { openList(); });
    connect(previous_, &QToolButton::clicked, this, [this] { step(false); });
    connect(next_, &QToolButton::clicked, this, [this] { step(true); });
    connect(close_, &QToolButton::clicked, this, &FindBar::close);
    const auto key = [this](QKeySequence keys, Qt::ShortcutContext context, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(context);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::Key_Escape), Qt::WidgetWithChildrenShortcut, [this] { close(); });
    // Anywhere in the window while the bar shows.
    key(QKeySequence(Qt::ALT | Qt::Key_C), Qt::WindowShortcut, [this] { matchCase_->toggle(); });
    key(QKeySequence(Qt::ALT | Qt::Key_W), Qt::WindowShortcut, [this] { wholeWords_->toggle(); });
    target_.onStatus = [this](const FindStatus& status) { showStatus(status); };
    hide();
}

FindBar::~FindBar() {
    target_.onStatus = nullptr;
}

FindOptions FindBar::options() const {
    return {matchCase_->isChecked(), wholeWords_->isChecked()};
}

void FindBar::findAsTyped() {
    target_.findIncremental(field_->text(), options());
}

void FindBar::open(const QString& seed) {
    const bool wasHidden = isHidden();
    show();
    target_.setBarOpen(true);
    field_->setFocus(Qt::ShortcutFocusReason);
    if (!seed.isEmpty() && seed != field_->text())
        field_->setText(seed); // found as typed
    // Reopened with the last query in the field: it is found again, ready to be typed over.
    else if (wasHidden && !field_->text().isEmpty())
        findAsTyped();
    field_->selectAll();
}

void FindBar::close() {
    matches_->hide();
    hide();
    target_.setBarOpen(false);
    target_.clearFind();
    if (focusBack_)
        focusBack_->setFocus(Qt::OtherFocusReason);
}

void FindBar::step(bool forward) {
    if (!isHidden())
        return target_.findStep(forward);
    show();
    target_.setBarOpen(true);
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    if (!field_->text().isEmpty())
        target_.findAgain(field_->text(), options(), forward);
}

void FindBar::openList(bool fromEnd) {
    matches_->popUp(field_, fromEnd);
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
        case Qt::Key_Up:
            openList(key->key() == Qt::Key_Up);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

FindBar::Shape FindBar::shapeFor(int width) const {
    if (width >= wide_)
        return Shape::Wide;
    return width >= compact_ ? Shape::Compact : Shape::TwoRows;
}

QSize FindBar::minimumSizeHint() const {
    return {least_, QWidget::minimumSizeHint().height()};
}

void FindBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const Shape shape = shapeFor(width());
    if (shape != shape_)
        arrange(shape);
}

void FindBar::arrange(Shape shape) {
    shape_ = shape;
    QWidget* const all[] = {field_,      list_,   previous_, next_, matchCase_,
                            wholeWords_, status_, place_,    close_};
    for (QWidget* w : all)
        for (QHBoxLayout* row : rows_)
            row->removeWidget(w);
    for (QHBoxLayout* row : rows_)
        while (QLayoutItem* item = row->takeAt(0))
            delete item; // spacings
    const bool words = shape == Shape::Wide;
    for (QToolButton* b : {previous_, next_})
        b->setToolButtonStyle(words ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    matchCase_->setText(words ? tr("Match case") : QStringLiteral("Aa"));
    wholeWords_->setText(words ? tr("Whole words") : QStringLiteral("ab"));
    QFont underlined = font();
    underlined.setUnderline(!words);
    wholeWords_->setFont(underlined);
    const QFontMetrics metrics(font());
    field_->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('x')) *
                            (shape == Shape::TwoRows ? 8 : 16));
    // In a row of its own the field takes the row; beside the rest it keeps its width.
    field_->setSizePolicy(shape == Shape::TwoRows ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                          QSizePolicy::Fixed);

    QHBoxLayout* first = rows_[0];
    QHBoxLayout* rest = shape == Shape::TwoRows ? rows_[1] : rows_[0];
    first->addWidget(field_, shape == Shape::TwoRows ? 1 : 0);
    for (QWidget* w : {list_, previous_, next_})
        first->addWidget(w);
    if (shape == Shape::TwoRows)
        first->addWidget(close_);
    else
        rest->addSpacing(4);
    rest->addWidget(matchCase_);
    rest->addWidget(wholeWords_);
    rest->addSpacing(8);
    rest->addWidget(status_);
    rest->addWidget(place_, 1);
    if (shape != Shape::TwoRows)
        rest->addWidget(close_);
}

QString FindBar::statusText(const FindStatus& status) {
    if (!status.active)
        return {};
    if (status.complete && status.inBook == 0)
        return tr("Not found");
    QStringList parts;
    if (status.chapterShown && status.chapterCounted) {
        if (status.current > 0)
            parts << tr("%1 of %2 in this chapter")
                         .arg(count(status.current), count(status.inChapter));
        else if (status.inChapter > 0)
            parts << tr("%1 in this chapter").arg(count(status.inChapter));
        else
            parts << tr("None in this chapter");
    }
    if (status.bookCounted)
        parts << (status.chapters == 1
                      ? tr("%1 in 1 chapter").arg(count(status.inBook))
                      : tr("%1 in %Ln chapters", nullptr, static_cast<int>(status.chapters))
                            .arg(count(status.inBook)));
    QString text = parts.join(kSeparator);
    // A count that may still grow is not shown at all: only that the book is being searched.
    if (!status.complete)
        text = text.isEmpty() ? tr("searching…") : tr("%1, searching…").arg(text);
    return text;
}

QString FindBar::wrapText(const FindStatus& status) {
    if (!status.active)
        return {};
    if (status.wrapped == FindStatus::Wrap::ToStart)
        return tr("from the start of the book");
    if (status.wrapped == FindStatus::Wrap::ToEnd)
        return tr("from the end of the book");
    return {};
}

QString FindBar::placeText(const FindStatus& status) {
    if (!status.active)
        return {};
    QStringList parts;
    if (!status.entered.isEmpty())
        parts << status.entered;
    if (const QString wrap = wrapText(status); !wrap.isEmpty())
        parts << wrap;
    return parts.join(kSeparator);
}

void FindBar::showStatus(const FindStatus& status) {
    status_->setText(statusText(status));
    const QString place = placeText(status);
    // Empty, it still holds the room after the counts, so the field keeps its width.
    place_->setText(place.isEmpty() ? QString() : QString::fromUtf8("\u00B7 ") + place);
    // After a step round the book, that notice is what the reader must not miss: the
    // chapter's caption before it is cut short first.
    const QString wrap = wrapText(status);
    const QString afterCaption = kSeparator + wrap;
    place_->setKeptTail(wrap.isEmpty()                          ? QString()
                        : place_->text().endsWith(afterCaption) ? afterCaption
                                                                : wrap);
    // and it asks for its room beside the counts rather than taking what they leave.
    place_->setSizePolicy(wrap.isEmpty() ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                          QSizePolicy::Preferred);
    // A screen reader hears the status change with the field it is in.
    field_->setAccessibleDescription(place_->text().isEmpty()
                                         ? status_->text()
                                         : status_->text() + QLatin1Char(' ') + place_->text());
    const bool notFound = status.active && status.complete && status.inBook == 0;
    // The field turns pink when the whole book has nothing, as find fields do.
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base,
                     notFound ? QColor(255, 214, 214) : this->palette().color(QPalette::Base));
    field_->setPalette(palette);
}

} // namespace karnowex::find
