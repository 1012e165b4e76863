/*
 * Checks the conversion between Windows-1251 bytes and QString in both directions: first for
 * self-consistency over the 256 byte values, then against Qt's own decoder, then against text
 * written out by hand. The middle check is skipped where Qt lacks that decoder, so the other two
 * must stand without it.
 */
#include "platform/Cp1251.h"

#include <QStringDecoder>
#include <gtest/gtest.h>
#include <string>

using namespace karnowex::platform;

TEST(Cp1251, EveryByteRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const QString text = fromCp1251(all);
    ASSERT_EQ(text.size(), 256);
    // Holds only if no two bytes decode to the same character, so even the unassigned 0x98 needs a
    // character of its own.
    EXPECT_EQ(toCp1251(text), all);
}

TEST(Cp1251, AgreesWithQtsDecoderWhereTheBuildHasOne) {
    QStringDecoder qt("windows-1251");
    if (!qt.isValid())
        GTEST_SKIP() << "this Qt build has no Windows-1251 decoder";
    for (int i = 0; i < 256; ++i) {
        if (i == 0x98)
            continue; // unassigned: decoders differ on what stands for it
        const char byte = static_cast<char>(i);
        const QString expected = qt.decode(QByteArrayView(&byte, 1));
        EXPECT_EQ(fromCp1251(std::string(1, byte)), expected) << "byte " << i;
    }
}

TEST(Cp1251, KnownLettersAndUnmappableCharacters) {
    EXPECT_EQ(fromCp1251("\xcc\xd1\xd4\xce \xab\xc7\xe0\xef\xe0\xf1\xfb\xbb"),
              QString::fromUtf8("МСФО «Запасы»"));
    EXPECT_EQ(toCp1251(QString::fromUtf8("Ёё — №")), "\xa8\xb8 \x97 \xb9");
    // One '?' stands for each character the code page lacks, so two characters give two bytes.
    EXPECT_EQ(toCp1251(QString::fromUtf8("日本")), "??");
}
