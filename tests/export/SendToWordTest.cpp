/*
 * Checks that sending the selected contents entry names the chapter's working file after its
 * caption and hands that file to an opener program. Each test builds a small contents tree and a
 * temporary drive root, writes the working file, selects an entry and sends. The opener is a shell
 * script that runs as a separate process and logs its arguments, so a test polls the log before it
 * compares paths and file contents. SetUp has to run first, since the paths all derive from the
 * root it sets.
 */
#include "export/SendToWord.h"

#include "export/NoApplicationBox.h"
#include "platform/Environment.h"

#include "tests/support/TestFiles.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using karnowex::platform::Environment;
using karnowex::send::sendSelectedEntry;

namespace {

// Entry 7, IAS 2, and a section heading, as the contents show them.
const QString kIas2 = QStringLiteral("МСФО (IAS) 2 «Запасы»");
const QString kSection2 = QStringLiteral("Раздел 2. Международные стандарты финансовой отчетности");

using karnowex::test::readBytes;
using karnowex::test::writeBytes;

// Runs the event loop until `done` holds or five seconds have passed.
template <typename F> bool waitFor(F&& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Asks once more after the loop, so a condition that came true during the last sleep still
    // counts. `done` is therefore called again after it first holds and must be repeatable.
    return done();
}

// The first visible message box among the top-level windows, or null. Boxes that are closed but
// not yet destroyed are passed over, which lets a caller wait for one to go away.
QMessageBox* openMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

class SendToWord : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        // Set before anything else: folder(), recorder() and log() build their paths from root_.
        root_ = fs::path(temp_.path().toStdString());
        fs::create_directories(folder());
        env_.driveRoot = root_;
        env_.opener = {recorder("opener", 0).string()};
        buildTree();
        viewer_.setPlainText(QStringLiteral("IAS 2 as shown"));
    }

    // The contents' shape: three sections of 4, 18 and 6 chapters, 31 entries in all.
    void buildTree() {
        const int chapters[] = {4, 18, 6};
        for (int section = 0; section < 3; ++section) {
            auto* heading =
                new QTreeWidgetItem(&tree_, {QStringLiteral("Section %1").arg(section)});
            for (int i = 0; i < chapters[section]; ++i)
                new QTreeWidgetItem(heading, {QStringLiteral("Chapter %1.%2").arg(section).arg(i)});
        }
        // Captions are replaced only after the tree is complete. Counting from 0 in tree order,
        // the first section and its chapters take 0 to 4, the second heading 5, its first chapter
        // 6, so child(1) is entry 7.
        tree_.topLevelItem(1)->setText(0, kSection2);
        tree_.topLevelItem(1)->child(1)->setText(0, kIas2);
    }

    // A stand-in for the opener that appends its arguments to a log, one a line, then exits
    // with `status`.
    fs::path recorder(const std::string& name, int status) {
        const fs::path script = root_ / "bin" / name;
        fs::create_directories(script.parent_path());
        // The log line is written before the exit, so an opener that reports failure leaves its
        // argument in the log too. Quoting "$@" keeps a path with spaces on one line.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log().string()
                              << "'\nexit " << status << "\n";
        // The script is started as a program, which needs the execute permission a newly written
        // file lacks.
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }

    fs::path folder() const { return root_ / "Karnowex"; }
    fs::path workingFile() const { return folder() / "r.rtf"; }
    fs::path sent(const QString& caption) const {
        return folder() / (caption + QStringLiteral(".rtf")).toStdString();
    }
    fs::path log() const { return root_ / "opened.log"; }

    // A log that does not exist yet reads as an empty list, so this can be polled before the
    // opener has run.
    std::vector<std::string> opened() const {
        std::vector<std::string> lines;
        std::ifstream in(log());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Returns as soon as enough lines are there; the tests then compare the whole list, which
    // catches an extra or wrong path logged by that time.
    bool waitForOpened(size_t count) {
        return waitFor([&] { return opened().size() >= count; });
    }

    // Without a chapter the section heading itself becomes current.
    void select(int section, int chapter = -1) {
        QTreeWidgetItem* item = tree_.topLevelItem(section);
        tree_.setCurrentItem(chapter < 0 ? item : item->child(chapter));
    }
    void send() { sendSelectedEntry(env_, tree_, nullptr); }

    QTemporaryDir temp_;
    fs::path root_;
    Environment env_;
    QTreeWidget tree_;
    QTextEdit viewer_;
};

TEST_F(SendToWord, FirstSendMovesTheWorkingFileToTheCaptionAndOpensIt) {
    writeBytes(workingFile(), "{\\rtf1 IAS 2}");
    select(1, 1);

    send();

    ASSERT_TRUE(waitForOpened(1));
    // The Cyrillic caption is the file's name on disk, in UTF-8, punctuation and all.
    const fs::path target = folder() / "МСФО (IAS) 2 «Запасы».rtf";
    EXPECT_EQ(opened(), std::vector<std::string>{target.string()});
    EXPECT_FALSE(fs::exists(workingFile()));
    EXPECT_EQ(readBytes(target), "{\\rtf1 IAS 2}");
    EXPECT_EQ(tree_.currentItem()->text(0), kIas2);
    EXPECT_EQ(viewer_.toPlainText(), QStringLiteral("IAS 2 as shown"));
}

// The first send moves the working file away, so the second has nothing to move and must open the
// file already named after the caption.
TEST_F(SendToWord, SameEntryTwiceOpensTheFileOfTheFirstSend) {
    writeBytes(workingFile(), "first");
    select(0, 2);

    send();
    send();

    ASSERT_TRUE(waitForOpened(2));
    const fs::path target = sent(QStringLiteral("Chapter 0.2"));
    EXPECT_EQ(opened(), std::vector<std::string>(2, target.string()));
    EXPECT_EQ(readBytes(target), "first");
    EXPECT_FALSE(fs::exists(workingFile()));
}

// With the target already present, the send opens it as it is and leaves the working file where it
// was, both contents unchanged.
TEST_F(SendToWord, FileLeftByAnEarlierRunIsNeverReplaced) {
    const fs::path target = sent(QStringLiteral("Chapter 2.5"));
    writeBytes(target, "earlier run");
    writeBytes(workingFile(), "this run");
    select(2, 5);

    send();

    ASSERT_TRUE(waitForOpened(1));
    EXPECT_EQ(opened(), std::vector<std::string>{target.string()});
    EXPECT_EQ(readBytes(target), "earlier run");
    EXPECT_EQ(readBytes(workingFile()), "this run");
}

TEST_F(SendToWord, HeadingOrNoSelectionSendsNothing) {
    writeBytes(workingFile(), "last chapter chosen");
    struct Case {
        const char* name;
        int section; // -1: nothing selected
    };
    for (const Case& c : {Case{"nothing selected", -1}, Case{"first heading", 0},
                          Case{"second heading", 1}, Case{"third heading", 2}}) {
        SCOPED_TRACE(c.name);
        if (c.section < 0)
            tree_.setCurrentItem(nullptr);
        else
            select(c.section);
        send();
        EXPECT_EQ(readBytes(workingFile()), "last chapter chosen");
    }
    EXPECT_FALSE(fs::exists(sent(kSection2)));

    // A send that does happen goes through the same opener; had any of the above asked it to
    // open a file, the log would show that as well.
    select(0, 0);
    send();
    ASSERT_TRUE(waitForOpened(1));
    EXPECT_EQ(opened(), std::vector<std::string>{sent(QStringLiteral("Chapter 0.0")).string()});
    // The working file was moved, not copied, so the one entry left in the folder is the sent
    // chapter.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
}

TEST_F(SendToWord, RealProcessPathStartsTheOpenerFoundOnPath) {
    recorder("xdg-open", 0);
    // Copied into a string because setenv may invalidate the pointer getenv returned; an unset
    // PATH becomes empty.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((root_ / "bin").string() + ":" + oldPath).c_str(), 1);
    // Drops the opener chosen in SetUp so that the default one is used. This clears the drive root
    // as well, so it is set again.
    env_ = Environment{};
    env_.driveRoot = root_;
    writeBytes(workingFile(), "chapter");
    select(1, 1);

    send();

    // The result is kept and PATH restored before the assertion, which would otherwise leave the
    // test early with the changed PATH in place for later tests.
    const bool opened1 = waitForOpened(1);
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(opened1);
    EXPECT_EQ(opened(), std::vector<std::string>{sent(kIas2).string()});
}

TEST_F(SendToWord, FailingOpenerIsReportedAndTheProgramGoesOn) {
    env_.onOpenFailed = karnowex::send::showNoApplicationMessage;
    struct Case {
        const char* name;
        std::string opener;
        QString says;
    };
    const QString noApplication = QStringLiteral("\".rtf\"");
    // Exit status 3 and an opener that cannot be started must both give the message about the file
    // type; status 2 must give the one about a missing file.
    for (const Case& c :
         {Case{"no application for the type", recorder("xdg-open", 3).string(), noApplication},
          Case{"opener missing", (root_ / "bin" / "no-such-opener").string(), noApplication},
          Case{"file not there", recorder("opener-finds-no-file", 2).string(),
               QStringLiteral("not exist")}}) {
        SCOPED_TRACE(c.name);
        env_.opener = {c.opener};
        // Only the first case moves this file to "Chapter 0.1.rtf". In the later cases that target
        // exists, so the working file stays and is there for the final send of chapter 0.3.
        writeBytes(workingFile(), "chapter");
        select(0, 1);

        send();

        ASSERT_TRUE(waitFor([] { return openMessageBox() != nullptr; }));
        QMessageBox* box = openMessageBox();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Karnowex"));
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_TRUE(box->text().contains(c.says)) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains(QString::fromStdString(sent("Chapter 0.1").string())));
        EXPECT_FALSE(box->isModal());
        box->close();
        // The box must be gone before the next case, or its search could find this one and check
        // the wrong text.
        EXPECT_TRUE(waitFor([] { return openMessageBox() == nullptr; }));
    }
    // Still running: the next send goes ahead as usual.
    env_.opener = {recorder("opener", 0).string()};
    // The failing recorders logged their paths as well; without this the wait below would be met
    // by old lines.
    fs::remove(log());
    select(0, 3);
    send();
    ASSERT_TRUE(waitForOpened(1));
    EXPECT_EQ(opened(), std::vector<std::string>{sent(QStringLiteral("Chapter 0.3")).string()});
}

} // namespace
