#include "contents/DocumentStore.h"

#include "contents/Viewer.h"
#include "contents/WorkingFile.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "rtf/Loader.h"

#include <QByteArray>
#include <QTextDocument>

namespace karnowex::contents {

void ExtractDocument(const platform::Environment& env, std::string_view documentName) {
    // The resource is written from where it lies in the executable, without a copy.
    platform::writeFile(env, workingFile, platform::findResource(env, documentName, "FILE"));
}

void LoadWorkingFile(const platform::Environment& env, Viewer& viewer) {
    const QByteArray bytes = platform::readFile(env, workingFile);
    // Built aside and swapped in whole, so a failure leaves the shown chapter as it was.
    std::unique_ptr<QTextDocument> document = viewer.newDocument();
    if (!rtf::load(bytes, *document))
        throw platform::Exception("Failed to Load Stream");
    viewer.showDocument(std::move(document));
}

void ClearViewer(Viewer& viewer) {
    viewer.clearDocument();
}

} // namespace karnowex::contents
