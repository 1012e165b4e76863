/*
 * Looks up the entry for the tree's current item and lets its kind decide what happens to the
 * viewer.
 */
#include "contents/Selection.h"

#include "contents/ContentsTable.h"
#include "contents/DocumentStore.h"

#include <QTreeWidget>

namespace karnowex::contents {

void showSelectedEntry(const platform::Environment& env, const QTreeWidget& tree, Viewer& viewer) {
    const Entry entry = entryAt(entryIndex(tree, tree.currentItem()));
    switch (entry.kind) {
    case EntryKind::Heading:
        ClearViewer(viewer);
        break;
    case EntryKind::Document:
        // Extraction comes first because loading reads the working file; if it throws, the viewer
        // is untouched.
        ExtractDocument(env, entry.document);
        LoadWorkingFile(env, viewer);
        break;
    case EntryKind::None:
        break;
    }
}

} // namespace karnowex::contents
