#include "platform/Paths.h"

#include "platform/Cp1251.h"
#include "platform/Environment.h"
#include "platform/Exception.h"

namespace karnowex::platform {

namespace {

[[noreturn]] void refuse(std::string_view windowsPath, const char* why) {
    throw Exception("Cannot map path " + fromCp1251(windowsPath).toStdString() + ": " + why);
}

// A name as the file system stores it: UTF-16 on Windows, UTF-8 elsewhere. (A path made from a
// std::string would take each byte for a character of its own on Windows.)
std::filesystem::path systemPath(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(text.toStdString());
#endif
}

} // namespace

std::filesystem::path nativePath(const Environment& env, std::string_view windowsPath) {
    const bool onDriveC = windowsPath.size() >= 2 &&
                          (windowsPath[0] == 'C' || windowsPath[0] == 'c') && windowsPath[1] == ':';
    if (!onDriveC)
        refuse(windowsPath, "only paths on drive C: are known");
    if (windowsPath.find('\0') != std::string_view::npos)
        refuse(windowsPath, "it holds a NUL character");
    if (env.driveRoot.empty()) {
#ifdef _WIN32
        // The real drive: the path goes to the system as it stands.
        return systemPath(fromCp1251(windowsPath));
#else
        refuse(windowsPath, "drive C: stands for no folder");
#endif
    }
    std::filesystem::path path = env.driveRoot;
    std::string_view rest = windowsPath.substr(2);
    while (!rest.empty()) {
        const size_t cut = rest.find('\\');
        const std::string_view part = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            refuse(windowsPath, "it leaves drive C:");
        // A '/' inside a Windows name would split it into folders here.
        if (part.find('/') != std::string_view::npos)
            refuse(windowsPath, "a name holds '/'");
        path /= systemPath(fromCp1251(part));
    }
    return path;
}

std::string displayPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.wstring()).toStdString();
#else
    return path.native();
#endif
}

} // namespace karnowex::platform
