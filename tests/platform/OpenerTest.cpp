/*
 * Checks how a document is handed to an external opener program and how a failure comes back. A
 * small shell script takes the opener's place: it logs its arguments and exits with a chosen
 * status. The opener's result arrives later through onOpenFailed, so the tests run the Qt event
 * loop until the log or the failure appears.
 */
#include "platform/Opener.h"

#include "platform/Environment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>

using namespace karnowex::platform;
namespace fs = std::filesystem;

namespace {

class Opener : public ::testing::Test {
protected:
    void SetUp() override {
        // QCoreApplication keeps referring to argc and argv, so they are static. The application
        // is created once and left for the later tests, as a process may have only one.
        static int argc = 1;
        static char name[] = "opener-test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("karnowex-opener-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Karnowex");
        env_.driveRoot = root_;
        env_.onOpenFailed = [this](const OpenFailure& f) { failed_ = f; };
    }
    void TearDown() override { fs::remove_all(root_); }

    // A stand-in opener that records its arguments, one per line, then exits with `status`.
    void recordingOpener(int status) {
        const fs::path script = root_ / "opener";
        // The arguments go to log.tmp, which is then renamed to log. A test that sees log
        // therefore finds it complete, never half written.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << (root_ / "log.tmp").string() << "'\nmv '"
                              << (root_ / "log.tmp").string() << "' '" << log().string()
                              << "'\nexit " << status << "\n";
        fs::permissions(script, fs::perms::owner_all);
        env_.opener = {script.string()};
    }
    fs::path log() const { return root_ / "log"; }

    // Runs the event loop until `done` holds or five seconds have passed.
    template <typename F> static bool waitFor(F&& done) {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        // The condition is asked once more, so something that came true just as time ran out still
        // counts.
        return done();
    }

    fs::path root_;
    Environment env_;
    std::optional<OpenFailure> failed_;
};

} // namespace

TEST_F(Opener, HostileNameReachesTheOpenerAsOneArgument) {
    recordingOpener(0);
    // ; $( ) quotes, spaces and Cyrillic letters: none may split the name or run anything.
    const std::string windowsName =
        "c:\\Karnowex\\a 'b' \"c\"; $(touch pwned) `x` \xcc\xd1\xd4\xce.rtf";
    openWithAssociatedApplication(env_, windowsName);
    ASSERT_TRUE(waitFor([&] { return fs::exists(log()); }));
    std::ifstream in(log());
    const std::string logged{std::istreambuf_iterator<char>(in), {}};
    // One line holding the whole name shows that it came as one argument; a name split at its
    // spaces would give several lines.
    EXPECT_EQ(logged,
              (root_ / "Karnowex" / "a 'b' \"c\"; $(touch pwned) `x` МСФО.rtf").string() + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
    // Gives a failure report that is already queued the chance to arrive before its absence is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(failed_);
}

TEST_F(Opener, FailureIsToldWithThePathAndWhy) {
    using Reason = OpenFailure::Reason;
    struct Case {
        const char* name;
        int status; // of the opener; -1: there is no opener program
        Reason reason;
    };
    // T.rtf is never created, yet statuses 3 and 4 must give NoApplication, so the reason has to
    // follow the opener's exit status and not a look at the disk.
    for (const Case& c : {Case{"no tool could open it", 3, Reason::NoApplication},
                          Case{"the action failed", 4, Reason::NoApplication},
                          Case{"no such file", 2, Reason::NoSuchFile},
                          Case{"no opener at all", -1, Reason::NoApplication}}) {
        // Without this, the previous case's failure would end the wait at once and be compared
        // with this case.
        failed_.reset();
        if (c.status >= 0)
            recordingOpener(c.status);
        else
            env_.opener = {(root_ / "no-such-opener").string()};
        openWithAssociatedApplication(env_, "c:\\Karnowex\\T.rtf");
        ASSERT_TRUE(waitFor([&] { return failed_.has_value(); })) << c.name;
        EXPECT_EQ(failed_->path, (root_ / "Karnowex" / "T.rtf").string()) << c.name;
        EXPECT_EQ(failed_->reason, c.reason) << c.name;
    }
}
