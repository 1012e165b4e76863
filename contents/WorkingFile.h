#pragma once

#include <string_view>

namespace karnowex::contents {

// The folder every chapter passes through and every sent file stays in. The drive letter is
// upper case here and lower case in the file's path, as the program always wrote them; the file
// system ignores the difference.
inline constexpr std::string_view workingFolder = "C:\\Karnowex";
inline constexpr std::string_view workingFile = "c:\\Karnowex\\r.rtf";

} // namespace karnowex::contents
