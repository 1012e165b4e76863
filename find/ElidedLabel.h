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

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace karnowex::find
