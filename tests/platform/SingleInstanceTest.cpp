#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using karnowex::platform::SingleInstance;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        // A runtime folder of the test's own, so no program the user runs is ever asked.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }

    std::filesystem::path folder(const char* name) const {
        return std::filesystem::path(home_.path().toStdString()) / name;
    }

    QTemporaryDir runtime_;
    QTemporaryDir home_;
};

TEST_F(SingleInstanceTest, OneClaimPerWorkingFolderUntilItsHolderEnds) {
    auto first = std::make_unique<SingleInstance>(folder("Karnowex"));
    ASSERT_TRUE(first->claim());
    SingleInstance second(folder("Karnowex"));
    EXPECT_FALSE(second.claim()) << "a second start for the same folder";
    SingleInstance elsewhere(folder("Other"));
    EXPECT_TRUE(elsewhere.claim()) << "another folder is another instance";
    EXPECT_EQ(first->name(), second.name());
    EXPECT_NE(first->name(), elsewhere.name());

    first.reset(); // the first program ends
    SingleInstance third(folder("Karnowex"));
    EXPECT_TRUE(third.claim()) << "after the first has ended";
}

#ifndef _WIN32

TEST_F(SingleInstanceTest, ALaterStartAsksTheFirstToComeForward) {
    SingleInstance first(folder("Karnowex"));
    ASSERT_TRUE(first.claim());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    // The later start is another process, blocked on its socket while the first one's event
    // loop runs: a thread stands in for it.
    auto later = std::async(std::launch::async, [this] {
        SingleInstance second(folder("Karnowex"));
        return !second.claim() && second.bringFirstForward();
    });
    // The first one's event loop goes on running, as the program's does.
    while (later.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_TRUE(later.get());
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashIsTakenOver) {
    SingleInstance probe(folder("Karnowex"));
    const QByteArray path = QFile::encodeName(probe.name());
    // A socket file that no process listens on any more, as a crashed run leaves it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    memcpy(address.sun_path, path.constData(), path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    ASSERT_TRUE(QFile::exists(probe.name()));

    SingleInstance first(folder("Karnowex"));
    EXPECT_TRUE(first.claim());
    SingleInstance second(folder("Karnowex"));
    EXPECT_FALSE(second.claim());
}

#endif

TEST_F(SingleInstanceTest, NoFirstToBringForward) {
    SingleInstance alone(folder("Karnowex"));
    EXPECT_FALSE(alone.bringFirstForward());
}

} // namespace
