#include "print/SelectionDocument.h"

#include "rtf/build/RightTabs.h"

#include <QTextCursor>
#include <QTextDocumentFragment>

namespace karnowex::print {

std::unique_ptr<SelectionDocument> SelectionDocument::copy(const QTextCursor& selection) {
    auto document = std::make_unique<SelectionDocument>();
    document->setUndoRedoEnabled(false);
    QTextDocument* source = selection.document();
    if (source) {
        document->source_ = source;
        document->setDefaultFont(source->defaultFont());
        document->setDocumentMargin(source->documentMargin());
    }
    // Before the text arrives, so the layout made for it draws the tabs.
    rtf::registerRightTabs(*document);
    QTextCursor(document.get()).insertFragment(selection.selection());
    return document;
}

QVariant SelectionDocument::loadResource(int type, const QUrl& name) {
    if (source_) {
        const QVariant shown = source_->resource(type, name);
        if (shown.isValid())
            return shown;
    }
    return QTextDocument::loadResource(type, name);
}

} // namespace karnowex::print
