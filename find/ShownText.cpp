#include "find/ShownText.h"

#include <QTextDocument>
#include <algorithm>

namespace karnowex::find {

namespace {

// Paragraphs folded between looks at the clock: most take far less than the clock's look.
constexpr int kParagraphsBetweenLooks = 16;

} // namespace

bool ShownText::catchUp(const QTextDocument* document, bool complete,
                        const QDeadlineTimer& deadline) {
    if (document != document_) {
        document_ = document;
        folded_ = {};
        next_ = document ? document->begin() : QTextBlock();
        started_ = false;
        complete_ = false;
    }
    if (!document_ || complete_)
        return true;
    Folder folder(folded_);
    // Folding restarts with no white space pending; a break always comes first, so it folds
    // the same as in one go.
    int untilLook = kParagraphsBetweenLooks;
    for (QTextBlock block = next_; block.isValid(); block = block.next()) {
        // While the chapter is being built its last paragraph may still grow.
        if (!complete && !block.next().isValid()) {
            next_ = block;
            return true;
        }
        if (--untilLook == 0) {
            untilLook = kParagraphsBetweenLooks;
            if (deadline.hasExpired()) {
                next_ = block;
                return false;
            }
        }
        if (started_)
            folder.addBreak(block.position() - 1);
        started_ = true;
        folder.add(block.text(), block.position());
    }
    next_ = QTextBlock();
    complete_ = complete;
    return true;
}

qint32 ShownText::foldedAt(int position) const {
    const auto at = std::lower_bound(folded_.origin.begin(), folded_.origin.end(), position);
    return static_cast<qint32>(at - folded_.origin.begin());
}

int ShownText::positionOf(qint32 start) const {
    return folded_.origin.at(static_cast<size_t>(start));
}

int ShownText::endOf(qint32 start, qint32 length) const {
    return folded_.origin.at(static_cast<size_t>(start + length - 1)) + 1;
}

QChar ShownText::originalAt(qint32 i) const {
    return document_ ? document_->characterAt(positionOf(i)) : QChar();
}

} // namespace karnowex::find
