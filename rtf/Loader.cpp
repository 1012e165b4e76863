#include "rtf/Loader.h"

#include "platform/Cp1251.h"
#include "rtf/DocumentBuilder.h"
#include "rtf/Reader.h"

#include <QTextDocument>
#include <exception>
#include <string_view>

namespace karnowex::rtf {

bool isRtf(QByteArrayView bytes) {
    return bytes.startsWith("{\\rtf");
}

std::optional<LoadKind> load(QByteArrayView bytes, QTextDocument& document) {
    // The viewer keeps no undo history, and building without one is markedly faster.
    document.setUndoRedoEnabled(false);
    document.clear();
    if (isRtf(bytes)) {
        try {
            DocumentBuilder builder(document);
            read(bytes, builder);
            return LoadKind::Rtf;
        } catch (const std::exception&) {
            // Out of memory while building: the stream is tried once more as plain text.
            document.clear();
        }
    }
    try {
        document.setPlainText(platform::fromCp1251(
            std::string_view(bytes.data(), static_cast<size_t>(bytes.size()))));
        return LoadKind::PlainText;
    } catch (const std::exception&) {
        document.clear();
        return std::nullopt;
    }
}

} // namespace karnowex::rtf
