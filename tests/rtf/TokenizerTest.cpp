#include "rtf/read/Tokenizer.h"

#include <gtest/gtest.h>
#include <string>

namespace karnowex::rtf {
namespace {

// Writes every event as a short token so a whole stream's events compare as one string.
struct Recorder {
    std::string out;
    std::string skipAfter; // a control word whose group is skipped

    void groupOpen() { out += "{"; }
    void groupClose() { out += "}"; }
    Flow controlWord(std::string_view name, bool hasParameter, int32_t parameter) {
        out.append("\\").append(name);
        if (hasParameter)
            out += std::to_string(parameter);
        out += " ";
        return name == skipAfter ? Flow::SkipGroup : Flow::Continue;
    }
    Flow controlSymbol(char symbol) {
        out += "\\";
        out += symbol;
        return Flow::Continue;
    }
    void text(std::string_view bytes) { out.append("[").append(bytes).append("]"); }
    void hexByte(uint8_t byte) { out.append("<").append(std::to_string(byte)).append(">"); }
    void unicode(char32_t code) { out.append("U").append(std::to_string(code)).append(" "); }
    void binary(std::string_view bytes) {
        out.append("B").append(std::to_string(bytes.size())).append(" ");
    }
};

std::string scan(std::string_view rtf, std::string skipAfter = {}) {
    Recorder recorder;
    recorder.skipAfter = std::move(skipAfter);
    tokenize(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), recorder);
    return recorder.out;
}

struct Case {
    const char* name;
    std::string_view rtf;
    std::string_view events;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class TokenizerCases : public testing::TestWithParam<Case> {};

TEST_P(TokenizerCases, Events) {
    EXPECT_EQ(scan(GetParam().rtf), GetParam().events);
}

// A listener that takes runs of \'hh must see exactly the bytes one that takes them singly does.
struct RunRecorder : Recorder {
    int runs = 0;
    void hexBytes(std::string_view bytes) {
        ++runs;
        for (const char c : bytes)
            hexByte(static_cast<uint8_t>(c));
    }
};

RunRecorder scanRuns(std::string_view rtf) {
    RunRecorder recorder;
    tokenize(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), recorder);
    return recorder;
}

TEST_P(TokenizerCases, HexRunsCarryTheSameEvents) {
    EXPECT_EQ(scanRuns(GetParam().rtf).out, GetParam().events);
}

TEST(TokenizerHexRuns, AdjacentEscapesArriveTogether) {
    const RunRecorder r = scanRuns("\\'cf\\'F0\\'e8 x\\'e\\'e2\\'zz\\u1055\\'f0\\'e8\\'e0");
    EXPECT_EQ(r.out, "<207><240><232>[ x]<14><226>[zz]U1055 <232><224>");
    EXPECT_EQ(r.runs, 3);

    std::string escapes;
    for (int i = 0; i < 1000; ++i)
        escapes += "\\'e0";
    const RunRecorder many = scanRuns(escapes);
    EXPECT_EQ(many.out.size(), std::string("<224>").size() * 1000);
    EXPECT_EQ(many.runs, 4); // in pieces of 256 bytes
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenizerCases,
    testing::Values(
        Case{"words", "{\\rtf1\\b bold\\b0 x}", "{\\rtf1 \\b [bold]\\b0 [x]}"},
        Case{"negative_parameter", "\\li-360 x", "\\li-360 [x]"},
        Case{"delimiter_not_space", "\\b\\i;x", "\\b \\i [;x]"},
        Case{"symbols", "a\\~b\\-c\\_d\\{\\}\\\\", "[a]\\~[b]\\-[c]\\_[d]\\{\\}\\\\"},
        Case{"line_ends_ignored", "a\r\nb\nc", "[a][b][c]"},
        Case{"backslash_newline_is_par", "a\\\nb", "[a]\\par [b]"},
        Case{"hex", "\\'e0\\'E1x", "<224><225>[x]"}, Case{"hex_half", "\\'e", "<14>"},
        Case{"hex_bad", "\\'zz", "[zz]"}, Case{"unicode_skips_one", "\\u1072?b", "U1072 [b]"},
        Case{"unicode_negative", "\\u-3913 ?x", "U61623 [x]"},
        Case{"unicode_skips_hex", "\\u1072\\'e0b", "U1072 [b]"},
        Case{"uc0", "\\uc0\\u1072 b", "\\uc0 U1072 [b]"},
        Case{"uc2", "\\uc2\\u1072 abc", "\\uc2 U1072 [c]"},
        Case{"uc_is_group_scoped", "{\\uc2 x}\\u1072 ab", "{\\uc2 [x]}U1072 [b]"},
        Case{"skip_stops_at_brace", "\\u1072{b}", "U1072 {[b]}"},
        Case{"control_word_ends_fallback", "\\u8226\\tab x", "U8226 \\tab [x]"},
        Case{"surrogate_pair", "\\u55357 \\u56835 ?x", "U55357 U56835 [x]"},
        Case{"bin", "\\bin3 {}\\x", "B3 [x]"}, Case{"bin_claim_past_end", "\\bin999999 ab", "B2 "},
        Case{"huge_parameter", "\\fs99999999999999999999 x", "\\fs2000000000 [x]"},
        Case{"escapesword_cut", "\\abcdefghijklmnopqrstuvwxyzabcdefghijk x",
             "\\abcdefghijklmnopqrstuvwxyzabcdef [x]"},
        Case{"unclosed_groups_close", "{{a", "{{[a]}}"}, Case{"stray_close", "}a", "}[a]"},
        Case{"trailing_backslash", "a\\", "[a]"},
        Case{"nul_is_text", std::string_view("a\0b", 3), std::string_view("[a\0b]", 5)}),
    [](const auto& info) { return std::string(info.param.name); });

// Plain text is scanned in blocks of several bytes: a delimiter is found at every offset of a
// block, in runs longer than a block, and right at the stream's end.
TEST(Tokenizer, TextRunEndsAtEachDelimiterWhereverItFalls) {
    struct Delimiter {
        std::string_view rtf;
        std::string_view event;
    };
    const Delimiter delimiters[] = {
        {"\\b ", "\\b "}, {"{", "{"}, {"}", "}"}, {"\r", ""}, {"\n", ""}};
    for (const Delimiter& d : delimiters) {
        for (size_t before = 0; before <= 40; ++before) {
            for (size_t after : {size_t{0}, size_t{1}, size_t{33}}) {
                const std::string x(before, 'x'), y(after, 'y');
                const std::string rtf = std::string(x).append(d.rtf).append(y);
                std::string expected;
                if (before)
                    expected.append("[").append(x).append("]");
                expected.append(d.event);
                if (after)
                    expected.append("[").append(y).append("]");
                if (d.rtf == "{")
                    expected += "}";
                EXPECT_EQ(scan(rtf), expected) << "before " << before << ", after " << after;
            }
        }
    }
}

TEST(Tokenizer, SkipGroupJumpsToItsClosingBrace) {
    EXPECT_EQ(scan("{\\*\\x {nested \\} \\{ }\\bin2 }}}after", "x"), "{\\*\\x }[after]");
}

TEST(Tokenizer, SkipGroupWithoutCloseEndsTheStream) {
    EXPECT_EQ(scan("{\\x {{{", "x"), "{\\x }");
}

} // namespace
} // namespace karnowex::rtf
