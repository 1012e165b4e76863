/*
 * Decodes short samples in four East Asian code pages and compares them with the expected UTF-16
 * text. Code pages outside that set must give an empty optional.
 */
#include "platform/DoubleByte.h"

#include <gtest/gtest.h>

using namespace karnowex::platform;

TEST(DoubleByte, DecodesEachCodePageAndNothingElse) {
    struct Case {
        int codePage;
        const char* bytes;
        const char16_t* text;
    };
    // The 936 and 950 rows spell the same two characters with different bytes, so mixing up those
    // tables shows; "ab" checks that ASCII bytes stay single.
    for (const Case& c : {Case{932, "\x82\xa0\x93\xfa", u"\u3042\u65e5"},  // Shift_JIS
                          Case{936, "\xd6\xd0\xce\xc4", u"\u4e2d\u6587"},  // GBK
                          Case{949, "\xc7\xd1\xb1\xdb", u"\ud55c\uae00"},  // Unified Hangul
                          Case{950, "\xa4\xa4\xa4\xe5", u"\u4e2d\u6587"},  // Big5
                          Case{932, "ab", u"ab"}}) {
        const auto decoded = decodeDoubleByte(c.codePage, c.bytes);
        ASSERT_TRUE(decoded) << c.codePage;
        EXPECT_EQ(*decoded, QString::fromUtf16(c.text)) << c.codePage;
    }
    EXPECT_FALSE(decodeDoubleByte(1251, "\xc0"));
    EXPECT_FALSE(decodeDoubleByte(65001, "a"));
}
