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
constexpr int kTextProperty = QTextFormat::UserProperty + 3;       // QString
constexpr int kFlowProperty = QTextFormat::UserProperty + 4;       // TextFlow
constexpr int kLineColourProperty = QTextFormat::UserProperty + 5; // QColor
constexpr int kLineWidthProperty = QTextFormat::UserProperty + 6;  // double, pixels
constexpr int kBoxWidthProperty = QTextFormat::UserProperty + 7;   // double, pixels
constexpr int kSpacingProperty = QTextFormat::UserProperty + 8;    // double, per cent
constexpr double kBoxPadding = 3; // pixels between a box's line and its text, at each side

QFont resolved(QTextDocument& document, const QTextCharFormat& format) {
    return format.font().resolve(document.defaultFont());
}

// Fonts are measured for the layout's device, which the viewer's zoom makes a finer one.
QFont onDevice(QTextDocument& document, const QFont& font) {
    const QPaintDevice* device = document.documentLayout()->paintDevice();
    return device ? QFont(font, device) : font;
}

double deviceScale(QTextDocument& document) {
    const QPaintDevice* device = document.documentLayout()->paintDevice();
    return device ? device->logicalDpiX() / 96.0 : 1.0;
}

QString drawnText(const QTextFormat& format) {
    return format.stringProperty(kTextProperty);
}

TextFlow flowOf(const QTextFormat& format) {
    return static_cast<TextFlow>(format.intProperty(kFlowProperty));
}

// Text read downwards has its descent at the left: its letters come before the object.
bool lettersFirst(TextFlow flow) {
    return flow == TextFlow::Downwards;
}

// The characters' own format, kept for find and copy but unseen: a pixel high, spaced at
// `spacing` per cent of their width, so that they lie under the drawing and a match or a
// selection among them tints it.
QTextCharFormat unseen(QTextCharFormat format, double spacing) {
    format.clearProperty(QTextFormat::FontPointSize);
    format.clearProperty(QTextFormat::FontSizeAdjustment);
    format.setProperty(QTextFormat::FontPixelSize, 1);
    format.setFontLetterSpacingType(QFont::PercentageSpacing);
    format.setFontLetterSpacing(spacing);
    format.setForeground(Qt::transparent);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    return format;
}

// What is drawn: turned, as wide as a line and as long as the text; across, the text in its
// padding and outline, as wide as the box at least.
QSizeF drawnSize(QTextDocument& document, const QTextFormat& format) {
    const QFontMetricsF metrics(onDevice(document, resolved(document, format.toCharFormat())));
    const double length = metrics.horizontalAdvance(drawnText(format));
    if (flowOf(format) != TextFlow::Across)
        return QSizeF(metrics.height(), length + 2);
    // A box's sizes are the document's pixels, which the layout's device may make finer. The
    // object stands on the baseline as high as the letters go; the box round its text is drawn
    // down to the line's bottom as well, so the line is as tall as without it.
    const double scale = deviceScale(document);
    const double line = format.doubleProperty(kLineWidthProperty);
    return QSizeF(std::max(length + 2 * (line + kBoxPadding) * scale,
                           format.doubleProperty(kBoxWidthProperty) * scale),
                  metrics.ascent());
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

    QTextCharFormat object = parts.front().format;
    object.setObjectType(kObjectType);
    object.setProperty(kTextProperty, text);
    object.setProperty(kFlowProperty, static_cast<int>(flow));
    if (flow == TextFlow::Across) {
        object.setProperty(kLineColourProperty, outline.colour);
        object.setProperty(kLineWidthProperty, outline.width);
        object.setProperty(kBoxWidthProperty, outline.boxWidth);
    }
    // The letters spread across a quarter of what is drawn, as it is drawn without a zoom: the
    // object takes the rest, at any zoom the viewer has.
    const QFontMetricsF metrics(resolved(document, object));
    const double width = flow == TextFlow::Across
                             ? std::max(metrics.horizontalAdvance(text) +
                                            2 * (outline.width + kBoxPadding),
                                        outline.boxWidth)
                             : metrics.height();
    const double natural = QFontMetricsF(resolved(document, unseen(object, 100)))
                               .horizontalAdvance(text);
    const double spacing =
        std::clamp(100 * width / 4 / std::max(natural, 0.01), 1.0, 10'000.0);
    object.setProperty(kSpacingProperty, spacing);
    for (const Part& part : parts) {
        QTextCursor unseenPart(&document);
        unseenPart.setPosition(part.from);
        unseenPart.setPosition(part.to, QTextCursor::KeepAnchor);
        unseenPart.setCharFormat(unseen(part.format, spacing));
    }
    // Beside the letters, it takes what of the drawing's width they leave and draws over them.
    // Qt paints a match or a selection over all that lies under it, so the letters lie where the
    // drawn letters leave room: at the side the drawn text's descent faces (before the object for
    // text read downwards, after it for text read upwards) and in a box after its text. A turned
    // name's line never breaks; a box's may, and the box then still shows whole on its line.
    QTextCursor at(&document);
    at.setPosition(lettersFirst(flow) ? to : from);
    at.insertText(QString(QChar::ObjectReplacementCharacter), object);
    cursor.setPosition(to + 1);
}

QSizeF DrawnTextObject::intrinsicSize(QTextDocument* document, int, const QTextFormat& format) {
    const QSizeF drawn = drawnSize(*document, format);
    const QFont letters = onDevice(
        *document, resolved(*document, unseen(format.toCharFormat(),
                                              format.doubleProperty(kSpacingProperty))));
    const double under = QFontMetricsF(letters).horizontalAdvance(drawnText(format));
    return QSizeF(std::max(0.0, drawn.width() - under), drawn.height());
}

void DrawnTextObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document,
                                 int, const QTextFormat& format) {
    const QTextCharFormat chars = format.toCharFormat();
    const QSizeF drawn = drawnSize(*document, format);
    const QRectF area(lettersFirst(flowOf(format)) ? rect.right() - drawn.width() : rect.left(),
                      rect.top(), drawn.width(), rect.height());
    QTextLayout layout(drawnText(format), onDevice(*document, resolved(*document, chars)),
                       document->documentLayout()->paintDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(2 * std::max(area.width(), area.height()) + 100); // never broken
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    painter->save();
    const QColor colour = chars.foreground().style() == Qt::NoBrush ? painter->pen().color()
                                                                    : chars.foreground().color();
    switch (flowOf(format)) {
    case TextFlow::Across: {
        const double scale = deviceScale(*document);
        const double width = format.doubleProperty(kLineWidthProperty) * scale;
        const QRectF box(area.left(), area.top(), area.width(),
                         area.height() + (line.isValid() ? line.descent() : 0));
        if (width > 0) {
            QPen pen(format.colorProperty(kLineColourProperty), width);
            pen.setJoinStyle(Qt::MiterJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        }
        // On the line's baseline, where the object ends.
        painter->setPen(colour);
        layout.draw(painter, QPointF(area.left() + width + kBoxPadding * scale,
                                     area.bottom() - (line.isValid() ? line.ascent() : 0)));
        break;
    }
    case TextFlow::Downwards:
        // Downwards the text's top faces right and its start is at the top; upwards the other
        // way.
        painter->setPen(colour);
        painter->translate(area.topRight());
        painter->rotate(90);
        layout.draw(painter, QPointF(1, 0));
        break;
    case TextFlow::Upwards:
        painter->setPen(colour);
        painter->translate(area.bottomLeft() - QPointF(0, 1));
        painter->rotate(-90);
        layout.draw(painter, QPointF(1, 0));
        break;
    }
    painter->restore();
}

} // namespace karnowex::rtf
