#pragma once

#include <QString>
#include <optional>
#include <string_view>

namespace karnowex::platform {

// Text in one of the double-byte Windows code pages that a document may name: 932 (Japanese),
// 936 (Simplified Chinese), 949 (Korean), 950 (Traditional Chinese). On Windows the system's
// own conversion does it (Qt has no converters for them there); elsewhere Qt's. Each call stands
// alone: a lead byte at the end of `bytes` waits for nothing. Nothing when this system cannot
// convert that code page.
std::optional<QString> decodeDoubleByte(int codePage, std::string_view bytes);

} // namespace karnowex::platform
