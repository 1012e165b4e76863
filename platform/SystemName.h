#pragma once

#ifdef _WIN32

#include <filesystem>
#include <string>

namespace karnowex::platform {

// A file name as a Windows function is handed it. Where the system's ANSI code page is
// Windows-1251, the book's own, the name goes to the single-byte function as the program's own
// bytes; on a system set to another code page those bytes would name a different file, so the
// same name goes to the wide function in UTF-16 instead.
class SystemName {
public:
    explicit SystemName(const std::filesystem::path& path);

    bool ansi() const { return ansi_; }
    const char* bytes() const { return bytes_.c_str(); }       // when ansi()
    const wchar_t* wide() const { return wide_.c_str(); }      // always

private:
    std::wstring wide_;
    std::string bytes_;
    bool ansi_ = false;
};

} // namespace karnowex::platform

#endif
