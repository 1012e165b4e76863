#pragma once

class QString;
class QTextCursor;
class QTextDocument;
class QTextEdit;

namespace karnowex::contents {

// A link that the viewer follows: a mark in the chapter ("#name"), or a web or mail address.
bool isFollowable(const QString& href);

// Whether an anchor is a footnote's reference in the text, rather than its note or a bookmark.
bool isFootnoteReference(const QString& name);

// Where the text an anchor of that name marks starts, looked for among what is built from the
// paragraph holding position `from` on; -1 for none.
int anchorPosition(const QTextDocument& document, const QString& name, int from = 0);

// The text of the footnote a link to "#footnote-N" goes to, cut short when long; empty for
// any other link, or a note not built yet.
QString noteText(const QTextDocument& document, const QString& link);

// A selection of the next (or previous) followable link on the view's screen after the one the
// caret's selection covers, or of the first (last) one when it covers none on screen; null when
// there is no such link.
QTextCursor linkOnScreen(const QTextEdit& view, bool next);

// The link that `cursor`'s selection covers exactly, as linkOnScreen chose it; empty for none.
QString selectedLink(const QTextCursor& cursor);

} // namespace karnowex::contents
