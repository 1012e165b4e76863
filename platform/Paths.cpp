#include "platform/Paths.h"

#include "platform/Cp1251.h"
#include "platform/Environment.h"
#include "platform/Exception.h"

namespace karnowex::platform {

namespace {

[[noreturn]] void refuse(std::string_view windowsPath, const char* why) {
    throw Exception("Cannot map path " + fromCp1251(windowsPath).toStdString() + ": " + why);
}

} // namespace

std::filesystem::path nativePath(const Environment& env, std::string_view windowsPath) {
    const bool onDriveC = windowsPath.size() >= 2 &&
                          (windowsPath[0] == 'C' || windowsPath[0] == 'c') && windowsPath[1] == ':';
    if (!onDriveC)
        refuse(windowsPath, "only paths on drive C: are known");
    if (windowsPath.find('\0') != std::string_view::npos)
        refuse(windowsPath, "it holds a NUL character");
#ifdef _WIN32
    (void)env;
    return std::filesystem::path(std::string(windowsPath));
#else
    if (env.driveRoot.empty())
        refuse(windowsPath, "drive C: stands for no folder");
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
        path /= fromCp1251(part).toStdString();
    }
    return path;
#endif
}

std::string displayPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return path.string();
#else
    return path.native();
#endif
}

} // namespace karnowex::platform
