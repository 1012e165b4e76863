#include "rtf/build/RightTabs.h"

#include "rtf/build/ObjectHandler.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <limits>

namespace karnowex::rtf {

namespace {

constexpr int kObjectType = QTextFormat::UserObject + 1;
constexpr int kStopProperty = QTextFormat::UserProperty + 1;   // double, pixels
constexpr int kLeaderProperty = QTextFormat::UserProperty + 2; // TabLeader

QFont fontOf(const QTextDocument& document, const QTextCharFormat& format) {
    return format.font().resolve(document.defaultFont());
}

// Where the text at `position` starts on the first line of its paragraph, in pixels from the
// line's start: the text before it measured with its fonts, earlier tabs taken to their stops.
double offsetOf(const QTextDocument& document, const QTextBlock& block, int position) {
    const QList<QTextOption::Tab> stops = block.blockFormat().tabPositions();
    const double distance = document.defaultTextOption().tabStopDistance();
    double x = 0;
    const auto tabTo = [&] {
        for (const QTextOption::Tab& stop : stops)
            if (stop.position > x + 0.5)
                return stop.position;
        return distance > 0 ? (std::floor(x / distance) + 1) * distance : x;
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() >= position)
            break;
        const QString text = fragment.text().left(position - fragment.position());
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            x += format.toImageFormat().width() * text.size();
            continue;
        }
        const QFontMetricsF metrics(fontOf(document, format));
        qsizetype start = 0;
        for (qsizetype at = 0; at <= text.size(); ++at) {
            if (at < text.size() && text[at] != u'\t' &&
                text[at] != QChar::ObjectReplacementCharacter)
                continue;
            x += metrics.horizontalAdvance(text.mid(start, at - start));
            if (at < text.size())
                x = text[at] == u'\t' ? tabTo() : x + metrics.horizontalAdvance(u' ');
            start = at + 1;
        }
    }
    return x;
}

// The width of the text after `position` up to the next tab or the paragraph's end.
double widthAfter(const QTextDocument& document, const QTextBlock& block, int position) {
    double width = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() + fragment.length() <= position + 1)
            continue;
        QString text = fragment.text();
        if (fragment.position() <= position)
            text = text.mid(position + 1 - fragment.position());
        const qsizetype tab = text.indexOf(u'\t');
        const qsizetype object = text.indexOf(QChar::ObjectReplacementCharacter);
        qsizetype end = text.size();
        for (const qsizetype stop : {tab, object})
            if (stop >= 0)
                end = std::min(end, stop);
        width += QFontMetricsF(fontOf(document, fragment.charFormat()))
                     .horizontalAdvance(text.left(end));
        if (end < text.size())
            break;
    }
    return width;
}

} // namespace

QTextCharFormat rightTabFormat(QTextCharFormat base, double stop, TabLeader leader) {
    base.setObjectType(kObjectType);
    base.setProperty(kStopProperty, stop);
    base.setProperty(kLeaderProperty, static_cast<int>(leader));
    return base;
}

QList<QTextOption::Tab> stopsBesideRightTabs(const QList<QTextOption::Tab>& stops) {
    // The pixel stops reach as far as the furthest right stop: a tab past it has no object
    // after it, and Qt's default stops stand there.
    double end = 0;
    QList<QTextOption::Tab> out;
    for (const QTextOption::Tab& stop : stops) {
        if (stop.type == QTextOption::RightTab)
            end = std::max(end, stop.position);
        else
            out.append(stop);
    }
    // Qt takes the first stop in this list past the tab's position, so the paragraph's own
    // stops still come first.
    out.reserve(out.size() + static_cast<qsizetype>(end) + 1);
    for (double x = 1; x <= end + 1; ++x)
        out.append(QTextOption::Tab(x, QTextOption::LeftTab));
    return out;
}

void registerRightTabs(QTextDocument& document) {
    if (document.findChild<RightTabObject*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    installObjectHandler(document, kObjectType, new RightTabObject);
}

QSizeF RightTabObject::intrinsicSize(QTextDocument* document, int position,
                                     const QTextFormat& format) {
    const QTextCharFormat chars = format.toCharFormat();
    const QFontMetricsF metrics(fontOf(*document, chars));
    const double space = metrics.horizontalAdvance(u' ');
    const QTextBlock block = document->findBlock(position);
    const QTextBlockFormat bf = block.blockFormat();
    double line = std::numeric_limits<double>::max();
    if (document->textWidth() > 0)
        line = document->textWidth() - 2 * document->documentMargin() - bf.leftMargin() -
               bf.rightMargin() - bf.textIndent();
    // The layout rounds what it measures; a little room keeps the line from breaking on that.
    constexpr double kSlack = 2;
    const double end = std::min(format.doubleProperty(kStopProperty), line - kSlack);
    const double width =
        end - widthAfter(*document, block, position) - offsetOf(*document, block, position);
    return QSizeF(std::max(width, space), metrics.ascent());
}

void RightTabObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                const QTextFormat& format) {
    const auto leader = static_cast<TabLeader>(format.intProperty(kLeaderProperty));
    if (leader == TabLeader::None)
        return;
    const QTextCharFormat chars = format.toCharFormat();
    const QFont font = fontOf(*document, chars);
    const QFontMetricsF metrics(font);
    const QColor colour = chars.foreground().style() == Qt::NoBrush ? painter->pen().color()
                                                                    : chars.foreground().color();
    painter->save();
    painter->setFont(font);
    painter->setPen(colour);
    const double baseline = rect.bottom();
    switch (leader) {
    case TabLeader::Dots:
    case TabLeader::MiddleDots:
    case TabLeader::Hyphens: {
        // Leader characters on a grid of their own width, as word processors set them, with
        // a little room left at each end.
        const QChar mark = leader == TabLeader::Dots         ? QChar(u'.')
                           : leader == TabLeader::MiddleDots ? QChar(0x00B7)
                                                             : QChar(u'-');
        const double step = std::max(1.0, metrics.horizontalAdvance(mark) * 1.5);
        for (double x = std::ceil((rect.left() + step / 2) / step) * step; x + step <= rect.right();
             x += step)
            painter->drawText(QPointF(x, baseline), QString(mark));
        break;
    }
    case TabLeader::Underline:
    case TabLeader::Thick:
    case TabLeader::Equals: {
        const double thickness =
            std::max(1.0, metrics.lineWidth()) * (leader == TabLeader::Thick ? 2 : 1);
        const double y = baseline + metrics.underlinePos();
        painter->fillRect(QRectF(rect.left(), y, rect.width(), thickness), colour);
        if (leader == TabLeader::Equals)
            painter->fillRect(QRectF(rect.left(), y - 3 * thickness, rect.width(), thickness),
                              colour);
        break;
    }
    case TabLeader::None:
        break;
    }
    painter->restore();
}

} // namespace karnowex::rtf
