/*
 * Converts four chapters to plain text with LibreOffice in a child process and reads the results
 * back, checking their length and, for the sample book, their titles. The test is skipped when
 * `soffice` is not on the PATH, and it keeps its output and LibreOffice's profile under HOME.
 */
#include "BookFixture.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace karnowex::testing;
namespace fs = std::filesystem;

namespace {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // Empty entries are passed over, and an unset PATH gives no entries at all, so the answer
        // is then false.
        if (!dir.empty() && fs::exists(fs::path(dir) / program))
            return true;
    }
    return false;
}

} // namespace

// A check of the generated book against a word processor's own reader.
TEST(LibreOffice, ReadsChaptersAsTextWithTheirTitles) {
    if (!onPath("soffice"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; install libreoffice-writer-nogui "
                        "to read the chapters with it";
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const fs::path out = fs::path(home) / "libreoffice-text";
    // Text left by an earlier run could otherwise pass for this run's output.
    fs::remove_all(out);
    const int chapters[] = {1, 2, 7, 25};
    // A profile of its own keeps the conversion apart from a LibreOffice the user has open.
    std::string command = "soffice -env:UserInstallation=file://" + std::string(home) +
                          "/libreoffice-profile --headless --norestore --convert-to "
                          "'txt:Text (encoded):UTF8' --outdir '" +
                          out.string() + "'";
    for (int n : chapters)
        command += " '" + chapterPath(n) + "'";
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
    for (int n : chapters) {
        const std::string text = fileBytes((out / ("DOC_" + std::to_string(n) + ".txt")).string());
        EXPECT_GT(text.size(), 1000u) << "DOC_" << n;
#ifdef KARNOWEX_SAMPLE_BOOK
        EXPECT_NE(text.find(captionOfChapter(n).toStdString()), std::string::npos)
            << "DOC_" << n << " as LibreOffice reads it lacks its title";
#endif
    }
    fs::remove_all(out);
}
