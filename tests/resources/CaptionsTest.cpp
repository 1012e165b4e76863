/*
 * Checks that the tree's captions can serve as file names: all distinct, short, representable in
 * Windows-1251, and free of the characters and the leading or trailing dots and spaces that are
 * ruled out here.
 */
#include "BookFixture.h"

#include "platform/Cp1251.h"

#include <QSet>
#include <gtest/gtest.h>

using karnowex::platform::fromCp1251;
using karnowex::platform::toCp1251;
using karnowex::testing::treeCaptions;

TEST(Captions, TheTreeHoldsThirtyOneDistinctEntries) {
    const auto captions = treeCaptions();
    ASSERT_EQ(captions.size(), 31u);
    // Sending a chapter names a file after its caption, so two entries must never share one.
    EXPECT_EQ(QSet<QString>(captions.begin(), captions.end()).size(), 31);
}

TEST(Captions, EachIsAShortWindows1251FileName) {
    for (const QString& caption : treeCaptions()) {
        const std::string bytes = toCp1251(caption);
        EXPECT_FALSE(bytes.empty());
        // The code page takes one byte a character, so the limit is 73 characters as well.
        EXPECT_LE(bytes.size(), 73u) << caption.toStdString();
        // A character the code page lacks cannot survive the trip there and back.
        EXPECT_EQ(fromCp1251(bytes), caption) << caption.toStdString() << " is not Windows-1251";
        for (const QChar c : caption) {
            EXPECT_FALSE(QStringView(u"\\/:*?\"<>|").contains(c) || c.unicode() < 0x20)
                << caption.toStdString() << " holds a character a file name cannot";
        }
        EXPECT_FALSE(caption.startsWith(' ') || caption.endsWith(' ') || caption.startsWith('.') ||
                     caption.endsWith('.'))
            << '"' << caption.toStdString() << '"';
    }
}
