#pragma once

class QString;
class QTreeWidget;

namespace karnowex::platform {
struct Environment;
}

// "Send to Word": the chapter in the working file goes to the application the system associates
// with ".rtf" files, under the name of its entry in the contents.
namespace karnowex::send {

// Sends the chapter of the tree's selected entry. With a section heading or nothing selected
// it does nothing: the working file then holds no chapter of that name.
// `ownerWindow` is the native handle of the window the shell's own messages belong to.
void sendSelectedEntry(const platform::Environment& env, const QTreeWidget& tree,
                       void* ownerWindow);

// Moves the working file to "c:\Karnowex\" + title + ".rtf", never replacing a file already
// there, and has that file opened, whether or not the move happened: after a failed move it is
// the file of an earlier send that opens. Nothing is reported.
void sendToWord(const platform::Environment& env, const QString& title, void* ownerWindow);

} // namespace karnowex::send
