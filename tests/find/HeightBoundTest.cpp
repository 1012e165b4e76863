// Documents whose laid-out height Qt cannot hold (past 8,388,607 px its layout never finishes)
// must stay below it in the viewer at any width and zoom the viewer allows: each input here is
// shown, laid out and painted in a narrow and a wide viewer at the smallest, plain and largest
// zoom.
#include "contents/Zoom.h"

#include "contents/Viewer.h"
#include "rtf/Loader.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace karnowex;

namespace {

constexpr double kQtLimit = 8'388'607;

std::string repeated(const std::string& word, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += word;
    return out;
}

struct Input {
    std::string name, rtf;
};

std::vector<Input> inputs() {
    std::vector<Input> out = {
        // A column a pixel wide holding many short words at exact line spacing: a line a letter.
        {"narrow column, short words",
         R"({\rtf1\ansi\trowd\cellx15\cellx3000\pard\intbl\sl-700\slmult0 )" +
             repeated("ab ", 40'000) + R"(\cell b\cell\row})"},
        // The same with long words, and in bands of rows that each stay below any one bound.
        {"narrow columns, long words, many rows",
         R"({\rtf1\ansi)" +
             repeated(R"(\trowd\cellx15\cellx30\cellx3000\pard\intbl\sl-700\slmult0 )" +
                          repeated("abcdefghij", 40) + R"( \cell )" + repeated("x", 300) +
                          R"(\cell c\cell\row)",
                      300) +
             "}"},
        // One paragraph of the body, which no cut between paragraphs can make smaller.
        {"one long paragraph", R"({\rtf1\ansi\sl-700\slmult0 )" + repeated("ab ", 40'000) + "}"},
    };
    const std::filesystem::path dir = KARNOWEX_TEST_DATA_DIR "/rtf/crashers";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".rtf")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out.push_back({entry.path().filename().string(), bytes.str()});
    }
    return out;
}

TEST(HeightBound, NoInputPassesQtsLimitAtAnyWidthOrZoom) {
    for (const Input& input : inputs()) {
        for (const int width : {60, 900}) {
            contents::Viewer viewer;
            contents::Zoom zoom(viewer);
            viewer.resize(width, 300);
            auto document = viewer.newDocument();
            ASSERT_TRUE(rtf::load(QByteArray::fromStdString(input.rtf), *document)) << input.name;
            viewer.showDocument(std::move(document));
            viewer.show();
            for (const int steps : {0, -100, 100}) {
                zoom.zoomBy(steps);
                // Laying out the last block lays out everything above it.
                QTextDocument* shown = viewer.document();
                const QRectF last = shown->documentLayout()->blockBoundingRect(shown->lastBlock());
                const double height = std::max(last.bottom(), shown->size().height());
                EXPECT_LT(height, kQtLimit / 2)
                    << input.name << " at width " << width << ", zoom " << zoom.factor();
                EXPECT_FALSE(viewer.grab().isNull());
            }
            zoom.reset();
        }
    }
}

} // namespace
