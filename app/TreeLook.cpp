#include "app/TreeLook.h"

#include "resources/pictures/Pictures.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

namespace karnowex::app {

namespace {

// The dotted branch lines and the boxed "+" and "-" come from the classic Windows style, which
// draws them; everything else stays in the application's own style.
class BranchLinesStyle : public QProxyStyle {
public:
    BranchLinesStyle() : lines_(QStyleFactory::create(QStringLiteral("Windows"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorBranch && lines_) {
            lines_->drawPrimitive(element, option, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    std::unique_ptr<QStyle> lines_;
};

// A tool tip with the whole caption, for a caption that does not fit.
class CaptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QStyle* style = view->style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &item, view) + 1;
        const int needed = item.fontMetrics.horizontalAdvance(item.text) + 2 * margin;
        const int visibleRight = view->viewport()->rect().right();
        if (needed > textRect.width() || textRect.left() + needed > visibleRight + 1) {
            QToolTip::showText(event->globalPos(), item.text, view->viewport(), option.rect);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
};

QIcon pictures(int normal, int selected) {
    QIcon icon(resources::imageList1(normal));
    // Given for every entry, so the style never tints the page for the selection of its own.
    icon.addFile(resources::imageList1(selected), {}, QIcon::Selected);
    return icon;
}

} // namespace

void applyTreeLook(QTreeWidget& tree) {
    auto* style = new BranchLinesStyle;
    style->setParent(&tree);
    tree.setStyle(style);
    tree.setItemDelegate(new CaptionDelegate(&tree));

    // Without the focus the selected entry looks like any other.
    QPalette palette = tree.palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Inactive, QPalette::Text));
    tree.setPalette(palette);

    // Picture 0 of ImageList1 for every entry; picture 1 while selected for a chapter, and the
    // same picture 0 for a section heading.
    const QIcon heading = pictures(0, 0);
    const QIcon chapter = pictures(0, 1);
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        (*it)->setIcon(0, (*it)->parent() ? chapter : heading);
}

} // namespace karnowex::app
