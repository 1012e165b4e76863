#pragma once

class QTreeWidget;

namespace karnowex::platform {
struct Environment;
}

namespace karnowex::contents {

class Viewer;

// What a change of the tree's selection does: a section heading empties the viewer, a chapter
// is written to the working file and shown from there, anything else does nothing. Every
// choice extracts and loads again, even of the chapter already shown.
void showSelectedEntry(const platform::Environment& env, const QTreeWidget& tree, Viewer& viewer);

} // namespace karnowex::contents
