// The viewer's loading rule: RTF when the stream begins "{\rtf", plain Windows-1251 text
// otherwise, and an RTF stream that breaks shows what was read up to the break.
#include "rtf/Loader.h"

#include <QTextDocument>
#include <gtest/gtest.h>

namespace karnowex::rtf {
namespace {

std::optional<LoadKind> loadInto(QTextDocument& document, std::string_view bytes) {
    return load(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), document);
}

TEST(Loader, RtfStream) {
    QTextDocument document;
    EXPECT_EQ(loadInto(document, R"({\rtf1\ansi\ansicpg1251 \'e0\par})"), LoadKind::Rtf);
    EXPECT_EQ(document.toPlainText(), QString::fromUtf8("а"));
}

TEST(Loader, AnythingElseIsWindows1251Text) {
    QTextDocument document;
    EXPECT_EQ(loadInto(document, "\xcf\xf0\xe8\xe2\xe5\xf2 {\\b x}\r\nline"), LoadKind::PlainText);
    EXPECT_EQ(document.toPlainText(), QString::fromUtf8("Привет {\\b x}\nline"));
}

TEST(Loader, RtfMustStartTheStream) {
    QTextDocument document;
    EXPECT_EQ(loadInto(document, R"( {\rtf1 x})"), LoadKind::PlainText);
    EXPECT_EQ(loadInto(document, R"({\rt x})"), LoadKind::PlainText);
    EXPECT_EQ(loadInto(document, ""), LoadKind::PlainText);
    EXPECT_TRUE(document.isEmpty());
}

TEST(Loader, BrokenRtfShowsWhatWasRead) {
    QTextDocument document;
    EXPECT_EQ(loadInto(document, R"({\rtf1 {\b first\par second {\i thi)"), LoadKind::Rtf);
    EXPECT_EQ(document.toPlainText(), "first\nsecond thi");
}

TEST(Loader, ReplacesTheWholeContent) {
    QTextDocument document;
    loadInto(document, R"({\rtf1 old\par{\pict\emfblip 00}})");
    loadInto(document, R"({\rtf1 new})");
    EXPECT_EQ(document.toPlainText(), "new");
}

} // namespace
} // namespace karnowex::rtf
