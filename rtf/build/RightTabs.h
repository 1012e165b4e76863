#pragma once

// A tab that reaches a right-aligned stop, drawn by an inline object of our own: Qt's tab stops
// stand at fixed positions, so a line such as "Director <tab> I. I. Ivanov", whose stop sits at
// the right margin of Word's page, would break in two in a viewer narrower than the page. The
// object ends the text after it at the stop or at the right edge of the line, whichever comes
// first, and draws the stop's leader (dots, hyphens, a line) across the space it takes. Only
// documents that have such tabs carry the object; nothing else is laid out or painted
// differently.

#include "rtf/Model.h"

#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>
#include <QTextOption>

class QTextDocument;

namespace karnowex::rtf {

// The format of the object character that stands for a tab to a right stop `stop` pixels from
// where the paragraph's first line starts.
QTextCharFormat rightTabFormat(QTextCharFormat base, double stop, TabLeader leader);

// A paragraph with such tabs writes each as a tab character and the object: its stops are
// `stops` without the right-aligned ones, then a stop every pixel as far as the furthest of
// those, so that the tab character takes next to nothing and the object the rest of the way.
QList<QTextOption::Tab> stopsBesideRightTabs(const QList<QTextOption::Tab>& stops);

// Makes the document's layout draw those objects, without creating the layout: a layout made
// later gets the handler when it is made. Calling it again does nothing.
void registerRightTabs(QTextDocument& document);

class RightTabObject final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
};

} // namespace karnowex::rtf
