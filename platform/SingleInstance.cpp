#include "platform/SingleInstance.h"

#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QDir>

#ifdef _WIN32
#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <windows.h>
#else
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#endif

namespace karnowex::platform {

namespace {

// The same folder gives the same name in every run and every version of the program.
QString claimName(const std::filesystem::path& workingFolder) {
    const QByteArray folder = QDir::cleanPath(QString::fromStdString(displayPath(workingFolder)))
#ifdef _WIN32
                                  .toLower() // the file system ignores case
#endif
                                  .toUtf8();
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("Karnowex-") + QString::fromLatin1(hash.left(16));
}

} // namespace

#ifdef _WIN32

namespace {

// What a later start sends the first one's window, and what the first answers once it has heard.
UINT bringForwardMessage() {
    static const UINT message = RegisterWindowMessageW(L"Karnowex.BringForward");
    return message;
}
constexpr LRESULT heard = 0x4B52;

// In the first: hears a later start at the window, in the event loop's turn that delivers it,
// and has the window brought forward on the next, as on other systems.
class BringForwardFilter : public QAbstractNativeEventFilter {
public:
    BringForwardFilter(SingleInstance& instance, HWND window)
        : instance_(instance), window_(window) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override {
        const MSG* msg = static_cast<const MSG*>(message);
        if (type != "windows_generic_MSG" || msg->hwnd != window_ ||
            msg->message != bringForwardMessage())
            return false;
        QMetaObject::invokeMethod(
            &instance_, [this] { emit instance_.activationRequested(); }, Qt::QueuedConnection);
        *result = heard;
        return true;
    }

private:
    SingleInstance& instance_;
    HWND window_;
};

} // namespace

// A small shared section named after the claim; it holds the first window's handle. Whoever
// creates it is the first; it goes when the last process that opened it ends.
struct SingleInstance::Claim {
    HANDLE section = nullptr;
    void* view = nullptr;
    std::unique_ptr<BringForwardFilter> filter;

    ~Claim() {
        if (filter && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(filter.get());
        if (view)
            UnmapViewOfFile(view);
        if (section)
            CloseHandle(section);
    }
};

SingleInstance::SingleInstance(const std::filesystem::path& workingFolder, QObject* parent)
    : QObject(parent), name_(QStringLiteral("Local\\") + claimName(workingFolder)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    const std::wstring name = name_.toStdWString();
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(quint64), name.c_str());
    if (!section)
        return true;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(section);
        return false;
    }
    claim_ = std::make_unique<Claim>();
    claim_->section = section;
    claim_->view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, sizeof(quint64));
    return true;
}

void SingleInstance::publishWindow(quintptr nativeWindow) {
    if (!claim_ || !claim_->view)
        return;
    if (QCoreApplication::instance() && !claim_->filter) {
        claim_->filter =
            std::make_unique<BringForwardFilter>(*this, reinterpret_cast<HWND>(nativeWindow));
        QCoreApplication::instance()->installNativeEventFilter(claim_->filter.get());
    }
    InterlockedExchange64(static_cast<volatile LONG64*>(claim_->view),
                          static_cast<LONG64>(nativeWindow));
}

bool SingleInstance::bringFirstForward() {
    const std::wstring name = name_.toStdWString();
    Claim first;
    first.section = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (!first.section)
        return false;
    first.view = MapViewOfFile(first.section, FILE_MAP_READ, 0, 0, sizeof(quint64));
    if (!first.view)
        return false;
    // The first start may still be building its window: give it a few seconds to show it.
    HWND window = nullptr;
    for (int attempt = 0; attempt < 50 && !window; ++attempt) {
        // A plain load: the view is read-only, and an aligned 64-bit load is whole on x64.
        window = reinterpret_cast<HWND>(
            static_cast<quintptr>(*static_cast<const volatile LONG64*>(first.view)));
        if (!window)
            Sleep(100);
    }
    if (!window || !IsWindow(window))
        return false;
    // Windows lets the program the user has just started, this one, take the foreground, and
    // not the first one, which sits behind another program's window: this start hands its right
    // on to the first and asks it to come forward.
    DWORD firstProcess = 0;
    GetWindowThreadProcessId(window, &firstProcess);
    AllowSetForegroundWindow(firstProcess);
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, bringForwardMessage(), 0, 0, SMTO_ABORTIFHUNG, 5000,
                            &answer) &&
        answer == heard)
        return true;
    // A first that does not answer (a build from before it did): restored and raised from here.
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    return true;
}

#else

struct SingleInstance::Claim {
    QLocalServer server;
};

SingleInstance::SingleInstance(const std::filesystem::path& workingFolder, QObject* parent)
    : QObject(parent) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        name_ = QDir(runtime).filePath(claimName(workingFolder));
}

SingleInstance::~SingleInstance() = default;

namespace {
// A later start says "raise" and waits for the answer; another start's look at whether the
// socket is alive says nothing and hangs up.
constexpr char request[] = "raise\n";
} // namespace

void SingleInstance::answer(QLocalSocket* later) {
    connect(later, &QLocalSocket::disconnected, later, &QObject::deleteLater);
    connect(later, &QLocalSocket::readyRead, this, [this, later] {
        if (!later->canReadLine())
            return;
        if (later->readLine() == request)
            emit activationRequested();
        later->write("\n", 1);
        later->flush();
        later->disconnectFromServer();
    });
}

bool SingleInstance::claim() {
    if (name_.isEmpty())
        return true;
    // No socket options: with any, Qt binds elsewhere and renames the socket into place, over
    // a running program's. The runtime folder is the user's alone anyway.
    auto claim = std::make_unique<Claim>();
    // A socket file that nobody answers on is left by a run that crashed: it is taken over.
    // One that answers belongs to the running program, perhaps one started a moment ago.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (claim->server.listen(name_)) {
            connect(&claim->server, &QLocalServer::newConnection, this, [this] {
                while (QLocalSocket* later = claim_->server.nextPendingConnection())
                    answer(later);
            });
            claim_ = std::move(claim);
            return true;
        }
        if (claim->server.serverError() != QAbstractSocket::AddressInUseError)
            return true;
        QLocalSocket probe;
        probe.connectToServer(name_);
        if (probe.waitForConnected(1000))
            return false;
        if (probe.error() == QLocalSocket::ConnectionRefusedError ||
            probe.error() == QLocalSocket::ServerNotFoundError) {
            QLocalServer::removeServer(name_);
        } else {
            QThread::msleep(100);
        }
    }
    return true;
}

void SingleInstance::publishWindow(quintptr) {}

bool SingleInstance::bringFirstForward() {
    if (name_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write(request);
    // The first answers once it has heard it.
    return socket.waitForBytesWritten(2000) && socket.waitForReadyRead(5000);
}

#endif

} // namespace karnowex::platform
