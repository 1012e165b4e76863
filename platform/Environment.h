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

// Why a file could not be opened with its application.
struct OpenFailure {
    enum class Reason {
        NoApplication, // none is set up for the file's type, or the opener is missing
        NoSuchFile,    // the file is not there
    };
    std::string path; // as the system knows it
    Reason reason = Reason::NoApplication;
};

// Everything the program knows of the machine it runs on. It is handed to whatever needs the
// operating system, so tests can put drive C: in a temporary folder and record the opener.
struct Environment {
    // What drive C: stands for. Empty on Windows: the real drive, and paths go to the system as
    // they stand. Tests set it on every system, so none touches the real working folder.
    std::filesystem::path driveRoot;
    // The program (and leading arguments) that opens a file with the application associated with
    // its type; the file's path is appended as one more argument.
    std::vector<std::string> opener{"xdg-open"};
    // The executable's embedded resources.
    ResourceTable resources;
    // Told when a file could not be opened with its application. The shell of a desktop says
    // so to its user; unset, the failure goes unremarked.
    std::function<void(const OpenFailure&)> onOpenFailed;

    // Drive C: is the user's home folder ($HOME, else the password database's entry).
    static Environment forCurrentUser(ResourceTable resources = {});
};

} // namespace karnowex::platform
