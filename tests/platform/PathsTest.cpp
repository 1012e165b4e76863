#include "platform/Paths.h"

#include "platform/Environment.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace karnowex::platform;

namespace {

Environment driveAt(const char* root) {
    Environment env;
    env.driveRoot = root;
    return env;
}

} // namespace

struct Mapping {
    const char* name;
    const char* windowsPath;
    const char* expected; // below drive C:'s folder; nullptr: refused
    friend void PrintTo(const Mapping& m, std::ostream* os) { *os << m.windowsPath; }
};

class PathMapping : public ::testing::TestWithParam<Mapping> {};

// The folder that stands for drive C: in these cases, and what a case expects below it ('/'
// between the names, UTF-8).
#ifdef _WIN32
constexpr char kRoot[] = "C:\\t\\drive";
#else
constexpr char kRoot[] = "/home/u";
#endif

std::filesystem::path below(const char* relative) {
    std::filesystem::path path = kRoot;
    const std::string_view rest(relative);
    for (size_t start = 0; start <= rest.size();) {
        const size_t cut = std::min(rest.find('/', start), rest.size());
        const std::string_view name = rest.substr(start, cut - start);
        path /= std::filesystem::path(std::u8string(name.begin(), name.end()));
        start = cut + 1;
    }
    return path;
}

TEST_P(PathMapping, MapsDriveCOrRefuses) {
    const Mapping& m = GetParam();
    const Environment env = driveAt(kRoot);
    if (m.expected) {
        // Compared as the system's own strings: the same names, the system's separators.
        EXPECT_EQ(nativePath(env, m.windowsPath).native(), below(m.expected).native());
    } else {
        EXPECT_THROW(nativePath(env, m.windowsPath), Exception);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathMapping,
    ::testing::Values(
        Mapping{"UpperDrive", "C:\\Karnowex", "Karnowex"},
        Mapping{"LowerDrive", "c:\\Karnowex\\r.rtf", "Karnowex/r.rtf"},
        Mapping{"Nested", "c:\\a\\b\\c.txt", "a/b/c.txt"},
        Mapping{"TrailingSeparator", "c:\\Karnowex\\", "Karnowex"},
        Mapping{"CyrillicCaption",
                "c:\\Karnowex\\\xcc\xd1\xd4\xce (IAS) 2 \xab\xc7\xe0\xef\xe0\xf1\xfb\xbb.rtf",
                "Karnowex/МСФО (IAS) 2 «Запасы».rtf"},
        Mapping{"NoDrive", "\\Karnowex\\r.rtf", nullptr},
        Mapping{"Relative", "Karnowex\\r.rtf", nullptr},
        Mapping{"OtherDrive", "d:\\Karnowex\\r.rtf", nullptr},
        Mapping{"ClimbsOut", "c:\\Karnowex\\..\\..\\etc\\passwd", nullptr},
        Mapping{"SlashInName", "c:\\Karnowex\\a/b.rtf", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathMapping, RefusalNamesThePath) {
    try {
        nativePath(driveAt(kRoot), "d:\\x");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("d:\\x"), std::string::npos) << e.what();
    }
}

#ifdef _WIN32
// Without a folder for drive C: the path is the real one, the characters its bytes stand for in
// Windows-1251 (a path made from the bytes as they are would widen each byte alone).
TEST(PathMapping, RealDriveTakesThePathAsItStands) {
    const Environment real;
    EXPECT_EQ(nativePath(real, "c:\\Karnowex\\r.rtf").native(), L"c:\\Karnowex\\r.rtf");
    EXPECT_EQ(nativePath(real, "c:\\Karnowex\\\xcc\xd1\xd4\xce.rtf").native(),
              L"c:\\Karnowex\\\u041c\u0421\u0424\u041e.rtf");
    EXPECT_EQ(displayPath(nativePath(real, "C:\\Karnowex")), "C:\\Karnowex");
}
#endif
