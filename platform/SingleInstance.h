#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>

class QLocalSocket;

namespace karnowex::platform {

// One running program per working folder, and so per user: the first start claims the folder
// for as long as it runs; a later start finds the claim, has the first one's window brought
// forward and ends, leaving the folder to the program that uses it.
//
// On Windows the claim is a named object of the user's session that also holds the first
// window's handle; a later start hands the first its right to the foreground (Windows gives it
// to the program the user has just started) and asks at that window. Elsewhere it is a local
// socket in the user's runtime folder, where a later start connects. Either way the first one
// hears activationRequested.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The claim's name is made from `workingFolder` as the system knows it.
    explicit SingleInstance(const std::filesystem::path& workingFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the working folder for this process. False when another running program holds it.
    // When the claim cannot be made at all (no runtime folder), this process goes on as the
    // first: a program that runs twice is better than one that does not start.
    bool claim();

    // Only for the first: the native id of the window that a later start brings forward (on
    // Windows, where that start asks; it needs the application object by then).
    void publishWindow(quintptr nativeWindow);

    // Only for a later start: asks the first to come forward. False when no running program
    // answered (it may be ending at this very moment).
    bool bringFirstForward();

    // The socket's path (or the object's name on Windows), for tests and messages.
    QString name() const { return name_; }

signals:
    // A later start asked for the window; emitted from the event loop.
    void activationRequested();

private:
    struct Claim;
    void answer(QLocalSocket* later); // not on Windows
    QString name_;
    std::unique_ptr<Claim> claim_;
};

} // namespace karnowex::platform
