/*
 * A proxy style answers for the bar's frame, spacing and margin, while each action's widget gets a
 * fixed size, so the actions must be in the bar, and separators marked, before the call.
 */
#include "app/ToolBarLook.h"

#include <QAction>
#include <QProxyStyle>
#include <QToolBar>

namespace karnowex::app {

namespace {

constexpr QSize buttonSize{39, 38};
constexpr int separatorWidth = 8;
constexpr int border = 2;

// The application's style, with the spacing of a classic toolbar: no frame, no gaps.
class ToolBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_ToolBarFrameWidth:
        case PM_ToolBarItemSpacing:
            return 0;
        case PM_ToolBarItemMargin:
            return border;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

} // namespace

void applyToolBarLook(QToolBar& bar) {
    auto* style = new ToolBarStyle;
    // setStyle() does not take ownership, so the bar, as parent, deletes the style.
    style->setParent(&bar);
    bar.setStyle(style);
    for (QAction* action : bar.actions()) {
        QWidget* widget = bar.widgetForAction(action);
        widget->setFixedSize(action->isSeparator() ? QSize(separatorWidth, buttonSize.height())
                                                   : buttonSize);
        // The button took its tip from the action; only the button's copy is cleared.
        widget->setToolTip(QString());
    }
}

} // namespace karnowex::app
