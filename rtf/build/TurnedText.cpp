#include "rtf/build/TurnedText.h"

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
constexpr int kTextProperty = QTextFormat::UserProperty + 3; // QString
constexpr int kFlowProperty = QTextFormat::UserProperty + 4; // TextFlow

// Fonts are measured for the layout's device, which the viewer's zoom makes a finer one.
QFont fontFor(QTextDocument& document, const QTextFormat& format) {
    const QFont font = format.toCharFormat().font().resolve(document.defaultFont());
    const QPaintDevice* device = document.documentLayout()->paintDevice();
    return device ? QFont(font, device) : font;
}

QString turnedText(const QTextFormat& format) {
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

void turnText(QTextCursor& cursor, int from, TextFlow flow) {
    QTextDocument& document = *cursor.document();
    const int to = cursor.position();
    const QTextBlock block = cursor.block();
    if (flow == TextFlow::Across || from < block.position() || to <= from)
        return;
    QTextCursor range(&document);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    QString text = range.selectedText();
    text.remove(QChar::ObjectReplacementCharacter);
    if (text.trimmed().isEmpty() || text.size() > kMaxTurnedLetters)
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
    if (!document.findChild<TurnedTextObject*>(QString(), Qt::FindDirectChildrenOnly))
        installObjectHandler(document, kObjectType, new TurnedTextObject);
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
    QTextCursor at(&document);
    at.setPosition(from);
    at.insertText(QString(QChar::ObjectReplacementCharacter), object);
    cursor.setPosition(to + 1);
}

QSizeF TurnedTextObject::intrinsicSize(QTextDocument* document, int, const QTextFormat& format) {
    const QFontMetricsF metrics(fontFor(*document, format));
    return QSizeF(metrics.height(), metrics.horizontalAdvance(turnedText(format)) + 2);
}

void TurnedTextObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document,
                                  int, const QTextFormat& format) {
    const QTextCharFormat chars = format.toCharFormat();
    QTextLayout layout(turnedText(format), fontFor(*document, format),
                       document->documentLayout()->paintDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(2 * rect.height() + 100); // never broken
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    painter->save();
    painter->setPen(chars.foreground().style() == Qt::NoBrush ? painter->pen().color()
                                                              : chars.foreground().color());
    // Upwards the text's top faces left and its start is at the bottom; downwards the other way.
    if (static_cast<TextFlow>(format.intProperty(kFlowProperty)) == TextFlow::Downwards) {
        painter->translate(rect.topRight());
        painter->rotate(90);
    } else {
        painter->translate(rect.bottomLeft() - QPointF(0, 1));
        painter->rotate(-90);
    }
    layout.draw(painter, QPointF(1, 0));
    painter->restore();
}

} // namespace karnowex::rtf
