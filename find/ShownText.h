#pragma once

#include "find/Folding.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTextBlock>

class QTextDocument;

namespace karnowex::find {

// The folded text of the document the viewer shows, its origin counted in document positions,
// so a match found in it is a place in the viewer. The document may still be growing (a long
// chapter is built from the event loop): what is built is folded when asked for, once.
class ShownText {
public:
    // Folds whatever of `document` has been built since the last call (all of it for a new
    // document). `complete`: the document is built to its end, so its last paragraph is final.
    // Stops between paragraphs once `deadline` has passed, and goes on from there at the next
    // call: false when it stopped so, with more built than folded.
    bool catchUp(const QTextDocument* document, bool complete,
                 const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    const FoldedText& folded() const { return folded_; }
    const QTextDocument* document() const { return document_; }
    // Whether everything of the document is folded.
    bool complete() const { return complete_; }

    // The first folded character at or after a document position.
    qint32 foldedAt(int position) const;
    // The document positions of folded[start, start + length).
    int positionOf(qint32 start) const;
    int endOf(qint32 start, qint32 length) const;
    // The document's character that folded[i] came from.
    QChar originalAt(qint32 i) const;

private:
    const QTextDocument* document_ = nullptr;
    FoldedText folded_;
    QTextBlock next_; // the first block not folded yet
    bool started_ = false;
    bool complete_ = false;
};

} // namespace karnowex::find
