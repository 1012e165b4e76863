#pragma once

class QTextCursor;
class QTextEdit;

namespace karnowex::contents {

// Puts the caret on `cursor` (keeping its selection) and scrolls `view` so the cursor's line
// sits about a third of the viewport's height from the top, never against an edge; in a table
// cell, keeps up to two rows above it on screen where the table has them.
void revealInContext(QTextEdit& view, const QTextCursor& cursor);

} // namespace karnowex::contents
