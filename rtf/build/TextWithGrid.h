#pragma once

#include <QString>

class QTextCursor;
class QTextDocument;

namespace karnowex::rtf {

// A document's plain text as word processors put a table on the clipboard: a row a line, its
// cells separated by tabs (a cell's paragraphs on lines of their own, a nested table's rows
// among them), without the empty blocks Qt keeps beside a table. Outside tables it is
// QTextDocument::toPlainText(): a paragraph a line, no-break spaces as spaces.
QString textWithGrid(const QTextDocument& document);

// The same for a selection: the text textWithGrid() gives for a document holding what Qt copies
// of it (QTextDocumentFragment), the selected range or the selected rectangle of cells, made
// from the selection's own document without copying it.
QString textWithGrid(const QTextCursor& selection);

} // namespace karnowex::rtf
