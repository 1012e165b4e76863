#pragma once

#include <string_view>

class QTreeWidget;
class QTreeWidgetItem;

namespace karnowex::contents {

// What choosing an entry of the contents tree does.
enum class EntryKind {
    Heading,  // a section heading: the viewer is cleared
    Document, // a chapter: it is written to the working file and shown
    None,     // no entry, or an index past the table: nothing happens
};

struct Entry {
    EntryKind kind = EntryKind::None;
    std::string_view document; // "DOC_6" for a Document, empty otherwise
};

// The selection rule, a fixed table over the 31 entry indexes.
Entry entryAt(int index);

// The entry index of an item: its position in depth-first pre-order over the whole tree,
// collapsed entries included, from 0. -1 for no item.
int entryIndex(const QTreeWidget& tree, const QTreeWidgetItem* item);

// The item at an entry index; null past the tree's end.
QTreeWidgetItem* entryItem(const QTreeWidget& tree, int index);

// Selects the entry at `index` as a reader would: its section opened and the entry scrolled
// into view, so the selection rule runs as for any choice. False past the tree's end.
bool chooseEntry(QTreeWidget& tree, int index);

} // namespace karnowex::contents
