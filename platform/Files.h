#pragma once

#include <QByteArray>
#include <cstddef>
#include <span>
#include <string_view>

namespace karnowex::platform {

struct Environment;

// File operations on Windows-form paths (see Paths.h), with the meanings the program relies on.

// Deletes a file. A missing file or folder, or any other failure, is no error.
void deleteFile(const Environment& env, std::string_view windowsPath) noexcept;

// Creates a folder. An existing one is no error; a failure is not reported.
void createDirectory(const Environment& env, std::string_view windowsPath) noexcept;

// Moves a file, never replacing an existing target (that would lose the user's file). Returns
// false when nothing was moved: no source, a target already there, or any other failure.
bool moveFileNoReplace(const Environment& env, std::string_view fromWindowsPath,
                       std::string_view toWindowsPath) noexcept;

// Creates or truncates a file and writes the bytes in one pass. Raises "Cannot create file %s"
// when it cannot be created and "Stream write error" when writing stops short; in that case
// the partly written file is removed, so no cut-off copy is ever left behind.
void writeFile(const Environment& env, std::string_view windowsPath,
               std::span<const std::byte> bytes);

// Reads a whole file. Raises "Cannot open file %s" when it cannot be opened or read.
QByteArray readFile(const Environment& env, std::string_view windowsPath);

} // namespace karnowex::platform
