#include "platform/Opener.h"

#include "platform/Environment.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QUrl>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/SystemName.h"

#include <windows.h>
// After <windows.h>, which it builds on.
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace karnowex::platform {

#ifdef _WIN32

void openWithAssociatedApplication(const Environment& env, std::string_view windowsPath,
                                   void* owner) {
    // The shell tells the user itself when nothing is associated with the file's type or the
    // file is not there, so nothing is reported here.
    std::filesystem::path path;
    try {
        path = nativePath(env, windowsPath);
    } catch (...) {
        return;
    }
    const SystemName name(path);
    const HWND window = static_cast<HWND>(owner);
    if (name.ansi())
        ShellExecuteA(window, nullptr, name.bytes(), nullptr, nullptr, SW_RESTORE);
    else
        ShellExecuteW(window, nullptr, name.wide(), nullptr, nullptr, SW_RESTORE);
}

void openAddress(const Environment&, const QString& address, void* owner) {
    if (!isOpenableAddress(address))
        return;
    // QString holds UTF-16, which is what the wide function takes.
    const std::wstring wide = address.toStdWString();
    ShellExecuteW(static_cast<HWND>(owner), nullptr, wide.c_str(), nullptr, nullptr,
                  SW_SHOWNORMAL);
}

#else

namespace {

constexpr unsigned char kCouldNotStart = 127;
constexpr unsigned char kNoSuchFile = 2; // xdg-open's status for a file that is not there

OpenFailure failure(std::string path, unsigned char status) {
    return {std::move(path), status == kNoSuchFile ? OpenFailure::Reason::NoSuchFile
                                                   : OpenFailure::Reason::NoApplication};
}

// Waits, off the event loop, for the one status byte the watcher process writes, then tells
// whoever wants to know that the file could not be opened.
void watchStatus(int readEnd, pid_t watcher, std::function<void(const OpenFailure&)> onFailed,
                 std::string path) {
    auto* notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [=, onFailed = std::move(onFailed), path = std::move(path)] {
                         notifier->setEnabled(false);
                         unsigned char status = kCouldNotStart;
                         const bool got = ::read(readEnd, &status, 1) == 1;
                         ::close(readEnd);
                         ::waitpid(watcher, nullptr, 0); // it exits right after writing
                         notifier->deleteLater();
                         if ((!got || status != 0) && onFailed)
                             onFailed(failure(path, got ? status : kCouldNotStart));
                     });
}

// Starts `opener` with `argument` appended, detached; `onFailed` (if set) is told from the event
// loop when it could not be started or found nothing to open `argument` with.
void startOpener(const std::vector<std::string>& opener, const std::string& argument,
                 const std::function<void(const OpenFailure&)>& onFailed) {
    if (opener.empty())
        return;

    // Everything the child processes need is prepared before fork(): after it they only call
    // functions that are safe there.
    std::vector<std::string> args = opener;
    args.push_back(argument);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0)
        return;

    // A watcher process starts the opener in a session of its own and reports its exit status
    // through the pipe. The opener so outlives this program, is never waited for by it, and
    // leaves no zombie behind.
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        ::setsid();
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::execvp(argv[0], argv.data());
            ::_exit(kCouldNotStart);
        }
        unsigned char code = kCouldNotStart;
        int result = 0;
        if (opener > 0 && ::waitpid(opener, &result, 0) == opener && WIFEXITED(result))
            code = static_cast<unsigned char>(WEXITSTATUS(result));
        (void)!::write(status[1], &code, 1);
        ::_exit(0);
    }
    ::close(status[1]);
    if (watcher < 0) {
        ::close(status[0]);
        if (onFailed)
            onFailed(failure(argument, kCouldNotStart));
        return;
    }
    if (QCoreApplication::instance()) {
        watchStatus(status[0], watcher, onFailed, argument);
    } else {
        ::close(status[0]);
        ::waitpid(watcher, nullptr, WNOHANG);
    }
}

} // namespace

void openWithAssociatedApplication(const Environment& env, std::string_view windowsPath, void*) {
    std::string path;
    try {
        path = displayPath(nativePath(env, windowsPath));
    } catch (...) {
        if (env.onOpenFailed)
            env.onOpenFailed(failure(std::string(windowsPath), kCouldNotStart));
        return;
    }
    startOpener(env.opener, path, env.onOpenFailed);
}

void openAddress(const Environment& env, const QString& address, void*) {
    if (isOpenableAddress(address))
        startOpener(env.opener, address.toStdString(), nullptr);
}

#endif

bool isOpenableAddress(const QString& address) {
    const QUrl url(address);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace karnowex::platform
