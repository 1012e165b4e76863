#pragma once

#include <QLabel>

namespace karnowex::find {

// A label of one line that, when narrower than its text, shows the text cut short with "…" and
// the whole of it in a tool tip, rather than clipping it mid-letter. text() stays the whole.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    bool elided() const;
    QSize minimumSizeHint() const override;

    // The end of the text that is cut short last: what comes before it gives way first, then
    // it is cut short itself. The text must end with it; empty, the label's end is cut like
    // the rest.
    void setKeptTail(const QString& tail);
    // The text as it is painted in the room the label has.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString tail_;
};

} // namespace karnowex::find
