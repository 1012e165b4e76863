#include "contents/DocumentStore.h"

#include "contents/Viewer.h"
#include "platform/Environment.h"
#include "platform/Exception.h"
#include "rtf/Loader.h"

#include "tests/support/TestFiles.h"
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <string>

using namespace karnowex;
using namespace karnowex::contents;
namespace fs = std::filesystem;

namespace {

std::span<const std::byte> bytesOf(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// Not RTF, so both the plain reader and the RTF reader show it as it stands.
const std::string chapterSix = "Chapter six\nwith a second line \xC0\xC1\xC2";
const platform::Resource table[] = {
    {"DOC_6", "FILE", bytesOf(chapterSix)},
    {"DOC_7", "OTHER", bytesOf("of another type")},
};

class DocumentStore : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = karnowex::test::freshTestFolder("store");
        fs::create_directories(folder());
        env_.driveRoot = root_;
        env_.resources = table;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path folder() const { return root_ / "Karnowex"; }
    fs::path workingFile() const { return folder() / "r.rtf"; }
    std::string workingFileBytes() const { return karnowex::test::readBytes(workingFile()); }
    template <typename F> static std::string messageOf(F&& f) {
        try {
            f();
        } catch (const platform::Exception& e) {
            return e.what();
        }
        return "(nothing raised)";
    }
    // Shows `text` in the viewer the way a chapter gets there.
    void show(const std::string& text) {
        karnowex::test::writeBytes(workingFile(), text);
        LoadWorkingFile(env_, viewer_);
    }

    fs::path root_;
    platform::Environment env_;
    Viewer viewer_;
};

} // namespace

TEST_F(DocumentStore, ExtractWritesTheResourceByteForByteOverAnyEarlierFile) {
    std::ofstream(workingFile(), std::ios::binary) << std::string(100000, 'x');
    ExtractDocument(env_, "DOC_6");
    EXPECT_EQ(workingFileBytes(), chapterSix);
}

TEST_F(DocumentStore, LoadShowsTheWorkingFileAndReplacesWhatWasShown) {
    show("the chapter before");
    ExtractDocument(env_, "DOC_6");
    LoadWorkingFile(env_, viewer_);
    EXPECT_EQ(viewer_.document()->toPlainText(),
              QString::fromUtf8("Chapter six\nwith a second line АБВ"));
}

TEST_F(DocumentStore, ClearEmptiesTheViewerAndKeepsTheWorkingFile) {
    ExtractDocument(env_, "DOC_6");
    LoadWorkingFile(env_, viewer_);
    ClearViewer(viewer_);
    EXPECT_TRUE(viewer_.document()->isEmpty());
    EXPECT_EQ(workingFileBytes(), chapterSix);
}

TEST_F(DocumentStore, EveryFailureHasItsMessageAndLeavesTheViewerAlone) {
    show("shown before");
    const std::string file = workingFile().string();

    EXPECT_EQ(messageOf([&] { ExtractDocument(env_, "DOC_9"); }), "Resource DOC_9 not found");
    EXPECT_EQ(messageOf([&] { ExtractDocument(env_, "DOC_7"); }), "Resource DOC_7 not found");

    fs::remove(workingFile());
    EXPECT_EQ(messageOf([&] { LoadWorkingFile(env_, viewer_); }), "Cannot open file " + file);

    // The working folder is a regular file: nothing can be made inside it.
    fs::remove_all(folder());
    std::ofstream(folder()) << "not a folder";
    EXPECT_EQ(messageOf([&] { ExtractDocument(env_, "DOC_6"); }), "Cannot create file " + file);

    EXPECT_EQ(viewer_.document()->toPlainText(), "shown before");
}

#ifndef _WIN32 // /dev/full
TEST_F(DocumentStore, AWriteThatStopsShortLeavesNoWorkingFile) {
    // Every write to /dev/full fails with "no space left on device".
    fs::create_symlink("/dev/full", workingFile());
    EXPECT_EQ(messageOf([&] { ExtractDocument(env_, "DOC_6"); }), "Stream write error");
    EXPECT_FALSE(fs::exists(fs::symlink_status(workingFile())));
    // The next extraction starts afresh.
    ExtractDocument(env_, "DOC_6");
    EXPECT_EQ(workingFileBytes(), chapterSix);
}
#endif

TEST_F(DocumentStore, EachLoadShowsAFreshDocumentAndFreesTheOldOne) {
    show("first");
    QPointer<QTextDocument> first = viewer_.document();
    show("second");
    EXPECT_NE(viewer_.document(), first.data());
    EXPECT_EQ(viewer_.document()->toPlainText(), "second");
    // The old one goes on the disposal thread; it is gone soon after.
    for (int i = 0; i < 200 && first; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(first.isNull());
}

namespace {

// A chapter long enough that its first screen is shown before the rest is read, and that a
// window of segments still holds whole.
std::string longChapter(const std::string& last, int paragraphs = 8000) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Times;}}\\f0 ";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "\\'f1\\'f2\\'f0\\'ee\\'ea\\'e0 " + std::to_string(i) + "\\par\n";
    return rtf + last + "}";
}

QString wholeText(const std::string& rtf) {
    QTextDocument document;
    rtf::load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), document);
    return document.toPlainText();
}

} // namespace

TEST_F(DocumentStore, ALongChapterShowsItsStartAtOnceAndTheRestFromTheEventLoop) {
    const std::string rtf = longChapter("the end");
    show(rtf);
    ASSERT_TRUE(viewer_.isLoading());
    const QString start = viewer_.document()->toPlainText();
    EXPECT_TRUE(start.startsWith(QString::fromUtf8("строка 0\nстрока 1\n")));
    EXPECT_FALSE(start.contains("the end"));

    QSignalSpy loaded(&viewer_, &Viewer::loaded);
    EXPECT_TRUE(loaded.wait(10000));
    EXPECT_FALSE(viewer_.isLoading());
    EXPECT_EQ(viewer_.document()->toPlainText(), wholeText(rtf));

    // Waiting is not needed where the whole chapter is wanted at once.
    show(rtf);
    ASSERT_TRUE(viewer_.isLoading());
    viewer_.finishLoading();
    EXPECT_FALSE(viewer_.isLoading());
    EXPECT_EQ(viewer_.document()->toPlainText(), wholeText(rtf));
}

TEST_F(DocumentStore, AChapterLongerThanAWindowIsShownInSegmentsFromItsStartOrItsEnd) {
    const std::string rtf = longChapter("the end", 60000);
    show(rtf);
    ASSERT_TRUE(viewer_.chapterWindow());
    EXPECT_FALSE(viewer_.isLoading());
    // Cut at its start at once, and whole on another thread.
    viewer_.completeChapter();
    EXPECT_GT(viewer_.chapterWindow()->model().count(), Viewer::kMostWindowSegments);
    const QString start = viewer_.document()->toPlainText();
    EXPECT_TRUE(start.startsWith(QString::fromUtf8("строка 0\nстрока 1\n")));
    EXPECT_FALSE(start.contains("the end"));
    EXPECT_LT(start.size(), wholeText(rtf).size() / 2);

    viewer_.setFocus();
    QTest::keyClick(&viewer_, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(
        viewer_.document()->toPlainText().endsWith(QString::fromUtf8("строка 59999\nthe end")));
    QTest::keyClick(&viewer_, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(viewer_.document()->toPlainText().startsWith(start.left(100)));
}

TEST_F(DocumentStore, ANewChoiceWhileAChapterLoadsGivesThatLoadingUp) {
    show(longChapter("stale"));
    ASSERT_TRUE(viewer_.isLoading());
    QPointer<QTextDocument> stale = viewer_.document();
    show("second");
    EXPECT_FALSE(viewer_.isLoading());
    QSignalSpy loaded(&viewer_, &Viewer::loaded);
    for (int i = 0; i < 200 && stale; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(stale.isNull());
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(viewer_.document()->toPlainText(), "second");

    // A heading chosen while loading leaves the viewer empty for good.
    show(longChapter("stale"));
    ClearViewer(viewer_);
    QTest::qWait(50);
    EXPECT_FALSE(viewer_.isLoading());
    EXPECT_TRUE(viewer_.document()->isEmpty());

    // A choice that fails to load leaves the chapter shown, still loading, as it was.
    show(longChapter("kept"));
    fs::remove(workingFile());
    EXPECT_NE(messageOf([&] { LoadWorkingFile(env_, viewer_); }), "(nothing raised)");
    EXPECT_TRUE(QSignalSpy(&viewer_, &Viewer::loaded).wait(10000));
    EXPECT_TRUE(viewer_.document()->toPlainText().endsWith("kept"));
}
