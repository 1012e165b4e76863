#include "rtf/build/ObjectHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace karnowex::rtf {

void installObjectHandler(QTextDocument& document, int objectType, QObject* handler) {
    handler->setParent(&document);
    // Asking for the layout would create it, and a document with a layout lays out every block
    // as it is inserted: the handler goes to the layout when there is one, or when it is made.
    const auto install = [handler, objectType](QAbstractTextDocumentLayout* layout) {
        if (layout && !layout->handlerForObject(objectType))
            layout->registerHandler(objectType, handler);
    };
    install(
        document.findChild<QAbstractTextDocumentLayout*>(QString(), Qt::FindDirectChildrenOnly));
    // The signal comes once the new layout is the document's, so asking for it creates nothing.
    QObject::connect(&document, &QTextDocument::documentLayoutChanged, handler,
                     [&document, install] { install(document.documentLayout()); });
}

} // namespace karnowex::rtf
