#include "export/SendToWord.h"

#include "contents/ContentsTable.h"
#include "contents/WorkingFile.h"
#include "platform/Cp1251.h"
#include "platform/Files.h"
#include "platform/Opener.h"

#include <QString>
#include <QTreeWidget>
#include <string>

namespace karnowex::send {

void sendSelectedEntry(const platform::Environment& env, const QTreeWidget& tree,
                       void* ownerWindow) {
    const QTreeWidgetItem* item = tree.currentItem();
    if (!item)
        return;
    // A heading names a section, while the working file still holds the last chapter chosen:
    // sending it under the heading's name would leave a misnamed file behind.
    if (contents::entryAt(contents::entryIndex(tree, item)).kind != contents::EntryKind::Document)
        return;
    sendToWord(env, item->text(0), ownerWindow);
}

void sendToWord(const platform::Environment& env, const QString& title, void* ownerWindow) {
    // The caption goes into the name verbatim; the system's own rules for names decide.
    const std::string target = "c:\\Karnowex\\" + platform::toCp1251(title) + ".rtf";
    (void)platform::moveFileNoReplace(env, contents::workingFile, target);
    platform::openWithAssociatedApplication(env, target, ownerWindow);
}

} // namespace karnowex::send
