#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <QAbstractEventDispatcher>
#include <windows.h>
#else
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

    // The later start is another process, blocked while the first one's event loop runs: a
    // thread stands in for it, and the first one's loop goes on running, as the program's does.
    bool laterStartBringsFirstForward() {
        auto later = std::async(std::launch::async, [this] {
            SingleInstance second(folder("Karnowex"));
            return !second.claim() && second.bringFirstForward();
        });
        while (later.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return later.get();
    }

    QTemporaryDir runtime_;
    QTemporaryDir home_;
};

#ifdef _WIN32
// The first one's window, message-only so that it needs no display. `answering` hands its
// messages to the application's native event filters first, as Qt's own windows do; otherwise
// it is a window that knows nothing of a later start.
class FirstWindow {
public:
    explicit FirstWindow(bool answering) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = answering ? &filtered : &DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = answering ? L"KarnowexTestAnswering" : L"KarnowexTestSilent";
        RegisterClassW(&windowClass);
        handle = CreateWindowExW(0, windowClass.lpszClassName, L"Karnowex", 0, 0, 0, 0, 0,
                                 HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    }
    ~FirstWindow() { DestroyWindow(handle); }
    quintptr id() const { return reinterpret_cast<quintptr>(handle); }

    HWND handle;

private:
    static LRESULT CALLBACK filtered(HWND window, UINT message, WPARAM w, LPARAM l) {
        MSG msg{window, message, w, l, 0, {}};
        qintptr result = 0;
        if (QAbstractEventDispatcher::instance()->filterNativeEvent("windows_generic_MSG", &msg,
                                                                   &result))
            return result;
        return DefWindowProcW(window, message, w, l);
    }
};
#endif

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

TEST_F(SingleInstanceTest, ALaterStartAsksTheFirstToComeForward) {
    SingleInstance first(folder("Karnowex"));
    ASSERT_TRUE(first.claim());
#ifdef _WIN32
    // Minimised: the first brings it back itself once asked (the program does, on the signal),
    // so the later start, having been answered, leaves it alone.
    FirstWindow window(true);
    ASSERT_TRUE(window.handle);
    ShowWindow(window.handle, SW_MINIMIZE);
    first.publishWindow(window.id());
#endif
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    EXPECT_TRUE(laterStartBringsFirstForward());
    EXPECT_EQ(asked.count(), 1);
#ifdef _WIN32
    EXPECT_TRUE(IsIconic(window.handle)) << "the later start did not hear the first answer";
#endif
}

#ifdef _WIN32

TEST_F(SingleInstanceTest, AFirstThatDoesNotAnswerIsRestoredByTheLaterStart) {
    SingleInstance first(folder("Karnowex"));
    ASSERT_TRUE(first.claim());
    FirstWindow window(false);
    ASSERT_TRUE(window.handle);
    ShowWindow(window.handle, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window.handle));
    first.publishWindow(window.id());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    EXPECT_TRUE(laterStartBringsFirstForward());
    EXPECT_FALSE(IsIconic(window.handle));
    EXPECT_EQ(asked.count(), 0);
}

#else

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
