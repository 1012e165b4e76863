#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karnowex::platform {

// One embedded resource of the executable: a view over bytes in its read-only data.
struct Resource {
    std::string_view name; // "DOC_6"
    std::string_view type; // "FILE"
    std::span<const std::byte> bytes;
};
using ResourceTable = std::span<const Resource>;

// Everything the program knows of the machine it runs on. It is handed to whatever needs the
// operating system, so tests can put drive C: in a temporary folder and record the opener.
struct Environment {
    // What drive C: stands for. On Windows it is left empty and paths go to the system unchanged.
    std::filesystem::path driveRoot;
    // The program (and leading arguments) that opens a file with the application associated with
    // its type; the file's path is appended as one more argument.
    std::vector<std::string> opener{"xdg-open"};
    // The executable's embedded resources.
    ResourceTable resources;
    // Told, with the path as the system knows it, when no application could open a file. The
    // shell of a desktop says so to its user; unset, the failure goes unremarked.
    std::function<void(const std::string& path)> onOpenFailed;

    // Drive C: is the user's home folder ($HOME, else the password database's entry).
    static Environment forCurrentUser(ResourceTable resources = {});
};

} // namespace karnowex::platform
