// rtfdump as a user runs it: text by default, --html, --stats, and a clear failure.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Result {
    int status = -1;
    std::string out; // stdout and stderr together
};

// A path as one word of the shell's command line.
std::string quoted(const std::string& path) {
    return std::string("'").append(path).append("'");
}

Result rtfdump(const std::string& arguments) {
    Result result;
    const std::string command = quoted(RTFDUMP) + " " + arguments + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.out.append(buffer, n);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

class Rtfdump : public testing::Test {
protected:
    void SetUp() override {
        // CTest runs the cases side by side: each writes a file of its own.
        file_ = std::filesystem::path(testing::TempDir()) /
                (std::string("rtfdump-") +
                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".rtf");
        std::ofstream(file_, std::ios::binary)
            << R"({\rtf1\ansi\ansicpg1251 {\b \'cf\'f0\'e8\'e2\'e5\'f2}\par)"
            << R"(\trowd\cellx1000\cellx2000\pard\intbl a\cell b\cell\row\pard end\par})";
    }
    void TearDown() override { std::filesystem::remove(file_); }
    std::string file() const { return quoted(file_.string()); }

    std::filesystem::path file_;
};

TEST_F(Rtfdump, PrintsPlainText) {
    const Result r = rtfdump(file());
    EXPECT_EQ(r.status, 0);
    // A table's row is a line, its cells separated by tabs, as word processors copy it.
    EXPECT_NE(r.out.find("Привет\na\tb\nend\n"), std::string::npos) << r.out;
}

// The text is written in blocks of 65,536 characters: a character beyond U+FFFF whose two
// halves fall either side of a block's end still comes out whole.
TEST_F(Rtfdump, CharacterBeyondTheBasicPlaneAtABlockEnd) {
    for (size_t before : {size_t{65534}, size_t{65535}, size_t{65536}}) {
        // Short words in short paragraphs, so the text is exactly what the file says.
        std::string rtf = R"({\rtf1\ansi )", text;
        for (size_t i = 0; i < before; ++i) {
            const char c = i % 100 == 99 ? '\n' : i % 10 == 9 ? ' ' : 'a';
            text += c;
            rtf += c == '\n' ? "\\par " : std::string(1, c);
        }
        {
            std::ofstream out(file_, std::ios::binary);
            out << rtf << R"(\u55357 \u56835 ?b})";
        }
        const Result r = rtfdump(file());
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(text.append("\xF0\x9F\x98\x83").append("b\n")), std::string::npos)
            << before;
    }
}

TEST_F(Rtfdump, PrintsHtml) {
    const Result r = rtfdump(file() + " --html");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("<table"), std::string::npos);
    EXPECT_NE(r.out.find("font-weight"), std::string::npos);
}

TEST_F(Rtfdump, PrintsCountsAndPhases) {
    const Result r = rtfdump(file() + " --stats");
    EXPECT_EQ(r.status, 0);
    for (const char* key : {"tables\t1\n", "cells\t2\n", "pictures\t0\n", "read_ms\t", "build_ms\t",
                            "layout_ms\t", "paragraphs\t", "characters\t"})
        EXPECT_NE(r.out.find(key), std::string::npos) << key << "\n" << r.out;
}

TEST(RtfdumpErrors, UnreadableFileExitsWithOneAndSaysWhy) {
    const Result missing = rtfdump("/nonexistent/file.rtf");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("cannot open /nonexistent/file.rtf"), std::string::npos);
    const Result folder = rtfdump(quoted(testing::TempDir()));
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.out.find("cannot read"), std::string::npos);
}

} // namespace
