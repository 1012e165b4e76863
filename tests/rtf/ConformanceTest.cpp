// The reader's text against LibreOffice's over the third-party corpus beside the repository
// (or where KARNOWEX_CORPUS points). Each file is read exactly as the viewer reads it, scored by
// the corpus's own textscore.py, and the mean of each folder must stay above its bar. Raise a
// bar when the reader improves; never lower one to make a change pass.
#include "RtfTestSupport.h"

#include <QTextDocument>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace karnowex::rtf::test {
namespace {

namespace fs = std::filesystem;

// The means reached when the bar was last raised, less a hair for rounding.
const std::map<std::string, double> kBars = {{"pandoc", 0.85}, {"rtfjs", 0.99}};

fs::path corpusDir() {
    if (const char* dir = std::getenv("KARNOWEX_CORPUS"); dir && *dir)
        return dir;
    return KARNOWEX_CORPUS_DIR;
}

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string quoted(const fs::path& path) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict) of a copy that cannot happen in
    // "'" + string.
    std::string out = "'";
    out += path.string();
    out += '\'';
    return out;
}

class Conformance : public testing::TestWithParam<std::string> {};

TEST_P(Conformance, MatchesLibreOfficeText) {
    const fs::path corpus = corpusDir();
    const fs::path folder = corpus / GetParam();
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no corpus at " << folder << " (set KARNOWEX_CORPUS to point at one)";
    if (run("python3 -c 'print(1)' 2>/dev/null").rfind("1", 0) != 0)
        GTEST_SKIP() << "python3 is needed to run the corpus's textscore.py";

    const fs::path out = fs::path(testing::TempDir()) / ("karnowex-conformance-" + GetParam());
    fs::remove_all(out);
    fs::create_directories(out);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".rtf")
            continue;
        const std::string stem = entry.path().stem().string();
        if (!fs::exists(folder / (stem + ".lo.txt")))
            continue;
        const QByteArray text = build(readFile(entry.path().string()))->toPlainText().toUtf8();
        std::ofstream(out / (stem + ".txt"), std::ios::binary).write(text.constData(), text.size());
    }

    const std::string report = run("python3 " + quoted(corpus / "textscore.py") + " --dir " +
                                   quoted(out) + " " + quoted(folder) + " 2>&1");
    std::printf("%s/\n%s", GetParam().c_str(), report.c_str());
    const size_t at = report.rfind("mean=");
    ASSERT_NE(at, std::string::npos) << report;
    const double mean = std::strtod(report.c_str() + at + 5, nullptr);
    EXPECT_GE(mean, kBars.at(GetParam())) << "mean similarity of " << GetParam();
    fs::remove_all(out);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Conformance, testing::Values("pandoc", "rtfjs"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace karnowex::rtf::test
