#include "contents/DocumentStore.h"

#include "chapter/ChapterModel.h"
#include "contents/FirstScreen.h"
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
    // A long chapter is shown a few segments at a time; one that a window holds is built whole.
    // Only its start is cut before its first screen is shown; the viewer has the rest cut on
    // another thread.
    if (rtf::isRtf(bytes)) {
        auto chapter = std::make_shared<chapter::ChapterModel>(
            bytes, chapter::ChapterModel::cut(bytes, Viewer::kMostWindowSegments));
        if (!chapter->isComplete() || chapter->count() > Viewer::kMostWindowSegments) {
            viewer.showChapter(std::move(chapter));
            return;
        }
    }
    // The start is built aside and swapped in whole, so a failure leaves the shown chapter as it
    // was. The rest of a long chapter is built while its first screen is already shown.
    std::unique_ptr<QTextDocument> document = viewer.newDocument();
    std::unique_ptr<rtf::SlicedLoad> loading = loadFirstScreen(bytes, *document);
    if (!loading->kind())
        throw platform::Exception("Failed to Load Stream");
    viewer.showLoading(std::move(document), std::move(loading));
}

void ClearViewer(Viewer& viewer) {
    viewer.clearDocument();
}

} // namespace karnowex::contents
