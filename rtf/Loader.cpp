#include "rtf/Loader.h"

#include "platform/Cp1251.h"

#include <QTextDocument>
#include <string_view>

namespace karnowex::rtf {

// Placeholder until the RTF reader lands: everything is shown as plain text.
std::optional<LoadKind> load(QByteArrayView bytes, QTextDocument& document) {
    document.setPlainText(
        platform::fromCp1251(std::string_view(bytes.data(), static_cast<size_t>(bytes.size()))));
    return LoadKind::PlainText;
}

} // namespace karnowex::rtf
