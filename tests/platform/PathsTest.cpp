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
    const char* expected; // nullptr: refused
    friend void PrintTo(const Mapping& m, std::ostream* os) { *os << m.windowsPath; }
};

class PathMapping : public ::testing::TestWithParam<Mapping> {};

TEST_P(PathMapping, MapsDriveCOrRefuses) {
    const Mapping& m = GetParam();
    const Environment env = driveAt("/home/u");
    if (m.expected) {
        EXPECT_EQ(nativePath(env, m.windowsPath).native(), m.expected);
    } else {
        EXPECT_THROW(nativePath(env, m.windowsPath), Exception);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathMapping,
    ::testing::Values(
        Mapping{"UpperDrive", "C:\\Karnowex", "/home/u/Karnowex"},
        Mapping{"LowerDrive", "c:\\Karnowex\\r.rtf", "/home/u/Karnowex/r.rtf"},
        Mapping{"Nested", "c:\\a\\b\\c.txt", "/home/u/a/b/c.txt"},
        Mapping{"TrailingSeparator", "c:\\Karnowex\\", "/home/u/Karnowex"},
        Mapping{"CyrillicCaption",
                "c:\\Karnowex\\\xcc\xd1\xd4\xce (IAS) 2 \xab\xc7\xe0\xef\xe0\xf1\xfb\xbb.rtf",
                "/home/u/Karnowex/МСФО (IAS) 2 «Запасы».rtf"},
        Mapping{"NoDrive", "\\Karnowex\\r.rtf", nullptr},
        Mapping{"Relative", "Karnowex\\r.rtf", nullptr},
        Mapping{"OtherDrive", "d:\\Karnowex\\r.rtf", nullptr},
        Mapping{"ClimbsOut", "c:\\Karnowex\\..\\..\\etc\\passwd", nullptr},
        Mapping{"SlashInName", "c:\\Karnowex\\a/b.rtf", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathMapping, RefusalNamesThePath) {
    try {
        nativePath(driveAt("/home/u"), "d:\\x");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("d:\\x"), std::string::npos) << e.what();
    }
}
