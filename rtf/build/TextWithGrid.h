#pragma once

#include <QString>

class QTextDocument;

namespace karnowex::rtf {

// A document's plain text as word processors put a table on the clipboard: a row a line, its
// cells separated by tabs (a cell's paragraphs on lines of their own, a nested table's rows
// among them), without the empty blocks Qt keeps beside a table. Outside tables it is
// QTextDocument::toPlainText(): a paragraph a line, no-break spaces as spaces.
QString textWithGrid(const QTextDocument& document);

} // namespace karnowex::rtf
