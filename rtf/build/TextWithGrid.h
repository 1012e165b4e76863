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

// Whether what Qt copies of `selection` keeps to its table's grid. Qt lays a copied rectangle of
// cells out anew; cut across cells merged from outside, one can land where its span runs past
// the last column, and Qt's table of the copy then writes past the end of its grid as soon as
// it is asked its rows (for the copy's HTML, Markdown or OpenDocument file).
bool qtCopyKeepsToItsGrid(const QTextCursor& selection);

} // namespace karnowex::rtf
