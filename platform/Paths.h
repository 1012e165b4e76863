#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace karnowex::platform {

struct Environment;

// Turns a Windows-form path on drive C: ("c:\Karnowex\r.rtf", Windows-1251 bytes) into the
// operating system's own. Drive C: is the folder env.driveRoot, each '\' a separator there and
// the bytes the system's own form of the same characters; on Windows an empty driveRoot is the
// real drive, and the path is the one given. A path without a drive, on another drive, or
// climbing out of the drive's folder with ".." raises Exception: it is never mapped somewhere
// else by guesswork.
std::filesystem::path nativePath(const Environment& env, std::string_view windowsPath);

// A path as the operating system knows it, for messages (UTF-8).
std::string displayPath(const std::filesystem::path& path);

} // namespace karnowex::platform
