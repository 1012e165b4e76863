#include "contents/FirstScreen.h"

#include "rtf/Loader.h"

#include <QTextDocument>

namespace karnowex::contents {

namespace {

// More paragraphs than a maximised window shows; a chapter's first bytes are mostly its font
// table and style sheet, which show nothing, so reading goes on until they are there.
constexpr int kFirstScreenBlocks = 80;
constexpr qsizetype kFirstSliceBytes = 32 * 1024;

} // namespace

std::unique_ptr<rtf::SlicedLoad> loadFirstScreen(QByteArray bytes, QTextDocument& document) {
    auto loading = std::make_unique<rtf::SlicedLoad>(std::move(bytes), document, kFirstSliceBytes);
    if (!loading->kind())
        return loading;
    while (!loading->done() && document.blockCount() < kFirstScreenBlocks)
        loading->readOn(kFirstSliceBytes);
    loading->pause();
    return loading;
}

} // namespace karnowex::contents
