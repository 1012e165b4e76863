#include "rtf/Fields.h"

#include <gtest/gtest.h>

namespace karnowex::rtf {
namespace {

TEST(HyperlinkTarget, ReadsWhatWordWrites) {
    const std::pair<const char*, const char*> cases[] = {
        {R"( HYPERLINK "http://example.com/a b" )", "http://example.com/a b"},
        {R"(HYPERLINK http://example.com)", "http://example.com"},
        {R"(hyperlink "x" \o "tip" \t "_blank")", "x"},
        {R"(HYPERLINK \l "_Toc123")", "#_Toc123"},
        {R"(HYPERLINK "doc.rtf" \l "part")", "doc.rtf#part"},
        {R"(HYPERLINK "unclosed)", "unclosed"},
        {"HYPERLINK", "#"},
        {"PAGE", ""},
        {R"( TOC \o "1-3" \h )", ""},
    };
    for (const auto& [instruction, target] : cases)
        EXPECT_EQ(hyperlinkTarget(QString::fromUtf8(instruction)), QString::fromUtf8(target))
            << instruction;
}

} // namespace
} // namespace karnowex::rtf
