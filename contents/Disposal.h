#pragma once

#include <memory>

class QTextDocument;

namespace karnowex::contents {

// Frees a document on a thread of its own and returns at once. Freeing grows with what the
// document holds and how much of it has been laid out: a 17 MB chapter of plain paragraphs and
// tables, scrolled through to its end, took about 60 ms to free here, and one heavy with
// pictures far less. That wait would come on top of the next chapter's own loading, on every
// choice in the tree, while the user holds an arrow key; here it costs the UI thread nothing.
void disposeInBackground(std::unique_ptr<QTextDocument> document);

} // namespace karnowex::contents
