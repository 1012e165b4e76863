#pragma once

class QObject;
class QTextDocument;

namespace karnowex::rtf {

// Makes the document's layout draw the inline objects of `objectType` with `handler` (a
// QTextObjectInterface, owned by the document from then on), without creating the layout: a
// layout made later gets the handler when it is made.
void installObjectHandler(QTextDocument& document, int objectType, QObject* handler);

} // namespace karnowex::rtf
