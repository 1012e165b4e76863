#include "rtf/build/Formats.h"

#include <cmath>

namespace karnowex::rtf {

namespace {

QTextFrameFormat::BorderStyle qtBorderStyle(uint8_t style) {
    switch (style) {
    case 2:
        return QTextFrameFormat::BorderStyle_Double;
    case 3:
        return QTextFrameFormat::BorderStyle_Dotted;
    case 4:
        return QTextFrameFormat::BorderStyle_Dashed;
    default:
        return QTextFrameFormat::BorderStyle_Solid;
    }
}

} // namespace

Qt::Alignment qtAlignment(Alignment a) {
    switch (a) {
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Centre:
        return Qt::AlignHCenter;
    case Alignment::Justify:
        return Qt::AlignJustify;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

QColor shade(int32_t background, int32_t foreground, int32_t shading,
             const std::vector<QColor>& colours) {
    const auto colour = [&](int32_t i, QColor fallback) {
        return i > 0 && i < static_cast<int32_t>(colours.size()) &&
                       colours[static_cast<size_t>(i)].isValid()
                   ? colours[static_cast<size_t>(i)]
                   : fallback;
    };
    if (background <= 0 && shading <= 0)
        return {};
    QColor back = colour(background, Qt::white);
    if (shading > 0) {
        const QColor fore = colour(foreground, Qt::black);
        const double a = std::min(shading, 10000) / 10000.0;
        back = QColor::fromRgbF(back.redF() * (1 - a) + fore.redF() * a,
                                back.greenF() * (1 - a) + fore.greenF() * a,
                                back.blueF() * (1 - a) + fore.blueF() * a);
    }
    return back;
}

void setBorders(QTextTableCellFormat& cf, const Border* top, const Border& left,
                const Border& bottom, const Border& right, const std::vector<QColor>& colours) {
    const auto border = [&](const Border& b, auto setWidth, auto setStyle, auto setBrush) {
        if (b.style == 0 || b.width <= 0)
            return;
        const bool known = b.colour > 0 && b.colour < static_cast<int32_t>(colours.size()) &&
                           colours[static_cast<size_t>(b.colour)].isValid();
        (cf.*setWidth)(shownWidth(b));
        (cf.*setStyle)(qtBorderStyle(b.style));
        (cf.*setBrush)(known ? colours[static_cast<size_t>(b.colour)] : QColor(Qt::black));
    };
    if (top)
        border(*top, &QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderStyle,
               &QTextTableCellFormat::setTopBorderBrush);
    border(left, &QTextTableCellFormat::setLeftBorder, &QTextTableCellFormat::setLeftBorderStyle,
           &QTextTableCellFormat::setLeftBorderBrush);
    border(bottom, &QTextTableCellFormat::setBottomBorder,
           &QTextTableCellFormat::setBottomBorderStyle,
           &QTextTableCellFormat::setBottomBorderBrush);
    border(right, &QTextTableCellFormat::setRightBorder, &QTextTableCellFormat::setRightBorderStyle,
           &QTextTableCellFormat::setRightBorderBrush);
}

bool hasBorders(const ParaProps& p) {
    const auto shown = [](const Border& b) { return b.style != 0 && b.width > 0; };
    return shown(p.borderTop) || shown(p.borderLeft) || shown(p.borderBottom) ||
           shown(p.borderRight);
}

QTextTableFormat collapsedTableFormat() {
    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(0);
    tf.setMargin(0);
    return tf;
}

double shownWidth(const Border& b) {
    if (b.style == 0 || b.width <= 0)
        return 0;
    // A double border is two lines of the border's width with as wide a gap between them, as
    // word processors draw it; Qt draws a third of the width as each line.
    if (b.style == 2)
        return 3 * std::max(1.0, std::round(px(b.width)));
    return std::max(1.0, px(b.width));
}

} // namespace karnowex::rtf
