#include "find/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace karnowex::find {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

bool ElidedLabel::elided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QSize ElidedLabel::minimumSizeHint() const {
    // Room for a letter or two and the ellipsis.
    return {fontMetrics().horizontalAdvance(QStringLiteral("Mm…")),
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::setKeptTail(const QString& tail) {
    if (tail == tail_)
        return;
    tail_ = tail;
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const {
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width();
    const QString whole = text();
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    if (tail_.isEmpty() || !whole.endsWith(tail_))
        return metrics.elidedText(whole, Qt::ElideRight, width);
    // The head goes first, down to its ellipsis; then the tail is cut short itself.
    const int room = width - metrics.horizontalAdvance(tail_);
    if (room >= metrics.horizontalAdvance(QStringLiteral("…"))) {
        const QString head =
            metrics.elidedText(whole.left(whole.size() - tail_.size()), Qt::ElideRight, room);
        // Where not one letter fits beside it, the ellipsis alone says something was cut.
        return (head.isEmpty() ? QStringLiteral("…") : head) + tail_;
    }
    return metrics.elidedText(tail_, Qt::ElideRight, width);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = shownText();
    style()->drawItemText(&painter, area, static_cast<int>(alignment()) | Qt::TextSingleLine,
                          palette(), isEnabled(), shown, foregroundRole());
}

bool ElidedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (elided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

} // namespace karnowex::find
