#pragma once

// A cell's paragraph turned a quarter round (\cltxbtlr reads upwards, \cltxtbrl downwards), as
// names stand in a narrow header column. Qt's cells cannot turn text, so the paragraph's
// characters stay in the document, where find, copy and the index read them, but take next to
// no room and are not seen; an inline object of our own before them is as wide as a line and as
// tall as the text, and draws the text turned. A selection over the whole paragraph tints the
// object; one inside the text lies on the unseen characters beside it.

#include "rtf/Model.h"

#include <QObject>
#include <QTextObjectInterface>

class QTextCursor;

namespace karnowex::rtf {

// Longer paragraphs stay across: a turned line is never broken, and one of these is already
// taller than any screen.
inline constexpr qsizetype kMaxTurnedLetters = 200;

// Turns the text of the block at the cursor from `from` to the cursor, the paragraph just
// inserted there; the cursor stays after it. Nothing is turned when the text is empty or longer
// than kMaxTurnedLetters.
void turnText(QTextCursor& cursor, int from, TextFlow flow);

class TurnedTextObject final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
};

} // namespace karnowex::rtf
