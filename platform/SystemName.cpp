#include "platform/SystemName.h"

#ifdef _WIN32

#include "platform/Cp1251.h"

#include <QString>
#include <windows.h>

namespace karnowex::platform {

SystemName::SystemName(const std::filesystem::path& path) : wide_(path.wstring()) {
    if (GetACP() != 1251)
        return;
    const QString text = QString::fromStdWString(wide_);
    bytes_ = toCp1251(text);
    // A name with a character that Windows-1251 lacks (only a test's temporary folder could
    // hold one) keeps to the wide function rather than reach the system with a '?'.
    ansi_ = fromCp1251(bytes_) == text;
}

} // namespace karnowex::platform

#endif
