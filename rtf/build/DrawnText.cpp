#include "rtf/build/DrawnText.h"

#include "rtf/build/ObjectHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace karnowex::rtf {

namespace {

constexpr int kObjectType = QTextFormat::UserObject + 2;
constexpr int kTextProperty = QTextFormat::UserProperty + 3;      // QString
constexpr int kFlowProperty = QTextFormat::UserProperty + 4;      // TextFlow
constexpr int kLineColourProperty = QTextFormat::UserProperty + 5; // QColor
constexpr int kLineWidthProperty = QTextFormat::UserProperty + 6;  // double, pixels
constexpr int kBoxWidthProperty = QTextFormat::UserProperty + 7;   // double, pixels
constexpr double kBoxPadding = 3; // pixels between a box's line and its text, at each side

// Fonts are measured for the layout's device, which the viewer's zoom makes a finer one.
QFont fontFor(QTextDocument& document, const QTextFormat& format) {
    const QFont font = format.toCharFormat().font().resolve(document.defaultFont());
    const QPaintDevice* device = document.documentLayout()->paintDevice();
    return device ? QFont(font, device) : font;
}

QString drawnText(const QTextFormat& format) {
    return format.stringProperty(kTextProperty);
}

// The characters' own format, kept for find and copy but next to no room and unseen: a pixel
// high and, spaced at a hundredth of their width, a pixel or two across for a whole name.
QTextCharFormat unseen(QTextCharFormat format) {
    format.clearProperty(QTextFormat::FontPointSize);
    format.clearProperty(QTextFormat::FontSizeAdjustment);
    format.setProperty(QTextFormat::FontPixelSize, 1);
    format.setFontLetterSpacingType(QFont::PercentageSpacing);
    format.setFontLetterSpacing(1);
    format.setForeground(Qt::transparent);
    format.clearBackground();
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    return format;
}

} // namespace

void drawText(QTextCursor& cursor, int from, TextFlow flow, const TextOutline& outline) {
    QTextDocument& document = *cursor.document();
    const int to = cursor.position();
    const QTextBlock block = cursor.block();
    if (from < block.position() || to <= from)
        return;
    QTextCursor range(&document);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    QString text = range.selectedText();
    text.remove(QChar::ObjectReplacementCharacter);
    if (text.trimmed().isEmpty() || text.size() > kMaxDrawnLetters)
        return;
    // The fragments first: changing a format as the block's fragments are walked would leave
    // the walk on fragments that are gone.
    struct Part {
        int from, to;
        QTextCharFormat format;
    };
    std::vector<Part> parts;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() + fragment.length() <= from || fragment.position() >= to)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
            continue;
        parts.push_back({std::max(from, fragment.position()),
                         std::min(to, fragment.position() + fragment.length()), format});
    }
    if (parts.empty())
        return;
    if (!document.findChild<DrawnTextObject*>(QString(), Qt::FindDirectChildrenOnly))
        installObjectHandler(document, kObjectType, new DrawnTextObject);
    for (const Part& part : parts) {
        QTextCursor unseenPart(&document);
        unseenPart.setPosition(part.from);
        unseenPart.setPosition(part.to, QTextCursor::KeepAnchor);
        unseenPart.setCharFormat(unseen(part.format));
    }
    QTextCharFormat object = parts.front().format;
    object.setObjectType(kObjectType);
    object.setProperty(kTextProperty, text);
    object.setProperty(kFlowProperty, static_cast<int>(flow));
    if (flow == TextFlow::Across) {
        object.setProperty(kLineColourProperty, outline.colour);
        object.setProperty(kLineWidthProperty, outline.width);
        object.setProperty(kBoxWidthProperty, outline.boxWidth);
    }
    QTextCursor at(&document);
    at.setPosition(from);
    at.insertText(QString(QChar::ObjectReplacementCharacter), object);
    cursor.setPosition(to + 1);
}

QSizeF DrawnTextObject::intrinsicSize(QTextDocument* document, int, const QTextFormat& format) {
    const QFontMetricsF metrics(fontFor(*document, format));
    const double length = metrics.horizontalAdvance(drawnText(format));
    if (static_cast<TextFlow>(format.intProperty(kFlowProperty)) != TextFlow::Across)
        return QSizeF(metrics.height(), length + 2);
    // A box's sizes are the document's pixels, which the layout's device may make finer.
    const QPaintDevice* device = document->documentLayout()->paintDevice();
    const double scale = device ? device->logicalDpiX() / 96.0 : 1.0;
    // The object stands on the baseline as high as the letters go; the box round its text is
    // drawn down to the line's bottom as well, so the line is as tall as without it.
    const double line = format.doubleProperty(kLineWidthProperty);
    return QSizeF(std::max(length + 2 * (line + kBoxPadding) * scale,
                           format.doubleProperty(kBoxWidthProperty) * scale),
                  metrics.ascent());
}

void DrawnTextObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document,
                                 int, const QTextFormat& format) {
    const QTextCharFormat chars = format.toCharFormat();
    QTextLayout layout(drawnText(format), fontFor(*document, format),
                       document->documentLayout()->paintDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(2 * std::max(rect.width(), rect.height()) + 100); // never broken
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    painter->save();
    const QColor colour = chars.foreground().style() == Qt::NoBrush ? painter->pen().color()
                                                                    : chars.foreground().color();
    switch (static_cast<TextFlow>(format.intProperty(kFlowProperty))) {
    case TextFlow::Across: {
        const QPaintDevice* device = document->documentLayout()->paintDevice();
        const double scale = device ? device->logicalDpiX() / 96.0 : 1.0;
        const double width = format.doubleProperty(kLineWidthProperty) * scale;
        const QRectF box(rect.left(), rect.top(), rect.width(),
                         rect.height() + (line.isValid() ? line.descent() : 0));
        if (width > 0) {
            QPen pen(format.colorProperty(kLineColourProperty), width);
            pen.setJoinStyle(Qt::MiterJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        }
        // On the line's baseline, where the object ends.
        painter->setPen(colour);
        layout.draw(painter, QPointF(rect.left() + width + kBoxPadding * scale,
                                     rect.bottom() - (line.isValid() ? line.ascent() : 0)));
        break;
    }
    case TextFlow::Downwards:
        // Downwards the text's top faces right and its start is at the top; upwards the other
        // way.
        painter->setPen(colour);
        painter->translate(rect.topRight());
        painter->rotate(90);
        layout.draw(painter, QPointF(1, 0));
        break;
    case TextFlow::Upwards:
        painter->setPen(colour);
        painter->translate(rect.bottomLeft() - QPointF(0, 1));
        painter->rotate(-90);
        layout.draw(painter, QPointF(1, 0));
        break;
    }
    painter->restore();
}

} // namespace karnowex::rtf
