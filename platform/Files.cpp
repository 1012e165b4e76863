/*
 * Carries out file operations on Windows-form paths: each function maps its path through
 * nativePath, then calls the Win32 API or the POSIX functions. Errors take two routes. Deleting,
 * creating a folder and moving are noexcept and map through tryNativePath, so a bad path ends like
 * a failed system call. Reading and writing let the mapping's Exception through and raise their
 * own. On Windows, SystemName settles whether the ANSI or the wide function gets the name.
 */
#include "platform/Files.h"

#include "platform/Environment.h"
#include "platform/Exception.h"
#include "platform/Paths.h"

#include <cerrno>
#include <string>

#ifdef _WIN32
#include "platform/SystemName.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace karnowex::platform {

namespace {

// Maps a path for an operation that reports nothing: a path that cannot be mapped is just
// another failure.
bool tryNativePath(const Environment& env, std::string_view windowsPath,
                   std::filesystem::path& out) noexcept {
    // The callers are noexcept, so an exception that got past this point would end the program.
    try {
        out = nativePath(env, windowsPath);
        return true;
    } catch (...) {
        return false;
    }
}

#ifndef _WIN32
// Owns one POSIX file descriptor and closes it at the end of the scope, also when an exception
// leaves it. A negative value stands for a failed open and is not closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes early so that the caller sees the result, which the destructor drops. fd_ is cleared
    // first; otherwise the destructor would close the same number again, which may by then belong
    // to another file.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool renameNoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
    // Checks for the target and renames in one atomic step, so no other process can create the
    // target in between. A taken target gives EEXIST, which ends the attempt below.
    if (::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    // Only a file system without the flag gets the fallback; any other error is final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // link() refuses an existing target, so the move still never replaces a file.
    if (::link(from, to) != 0)
        return false;
    ::unlink(from);
    return true;
}
#endif

} // namespace

void deleteFile(const Environment& env, std::string_view windowsPath) noexcept {
    std::filesystem::path path;
    if (!tryNativePath(env, windowsPath, path))
        return;
#ifdef _WIN32
    const SystemName name(path);
    name.ansi() ? DeleteFileA(name.bytes()) : DeleteFileW(name.wide());
#else
    ::unlink(path.c_str());
#endif
}

void createDirectory(const Environment& env, std::string_view windowsPath) noexcept {
    std::filesystem::path path;
    if (!tryNativePath(env, windowsPath, path))
        return;
#ifdef _WIN32
    const SystemName name(path);
    name.ansi() ? CreateDirectoryA(name.bytes(), nullptr) : CreateDirectoryW(name.wide(), nullptr);
#else
    ::mkdir(path.c_str(), 0777);
#endif
}

bool moveFileNoReplace(const Environment& env, std::string_view fromWindowsPath,
                       std::string_view toWindowsPath) noexcept {
    std::filesystem::path from, to;
    if (!tryNativePath(env, fromWindowsPath, from) || !tryNativePath(env, toWindowsPath, to))
        return false;
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    const SystemName source(from), target(to);
    // One call cannot mix the two forms, so a single name that needs the wide form takes both
    // through the wide function.
    if (source.ansi() && target.ansi())
        return MoveFileA(source.bytes(), target.bytes()) != 0;
    return MoveFileExW(source.wide(), target.wide(), 0) != 0;
#else
    return renameNoReplace(from.c_str(), to.c_str());
#endif
}

void writeFile(const Environment& env, std::string_view windowsPath,
               std::span<const std::byte> bytes) {
    const std::filesystem::path path = nativePath(env, windowsPath);
    const std::string cannotCreate = "Cannot create file " + displayPath(path);
#ifdef _WIN32
    const SystemName name(path);
    // Share mode 0 keeps others from opening the file until it is closed.
    HANDLE file = name.ansi() ? CreateFileA(name.bytes(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                              : CreateFileW(name.wide(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw Exception(cannotCreate);
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        // WriteFile takes a 32-bit count, so the data goes out in pieces of at most 1 GiB: 2.5 GiB
        // takes three calls, of 1, 1 and 0.5 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
        done += written;
    }
    // CloseHandle stands first so that it runs even after a failed write. The file must also be
    // closed before the deletion below, which the share mode would otherwise block.
    ok = CloseHandle(file) && ok;
    if (!ok) {
        name.ansi() ? DeleteFileA(name.bytes()) : DeleteFileW(name.wide());
        throw Exception("Stream write error");
    }
#else
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0)
        throw Exception(cannotCreate);
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        // write() may take fewer bytes than offered: if 4096 of 10000 go through, the next round
        // offers the remaining 5904. An interrupted call is repeated with done unchanged, and a
        // result of zero counts as failure, so the loop cannot spin.
        const ssize_t written = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<size_t>(written);
        else if (written < 0 && errno == EINTR)
            continue;
        else
            ok = false;
    }
    // A full disk may only show when the data is flushed at close.
    ok = file.close() && ok;
    if (!ok) {
        ::unlink(path.c_str());
        throw Exception("Stream write error");
    }
#endif
}

QByteArray readFile(const Environment& env, std::string_view windowsPath) {
    const std::filesystem::path path = nativePath(env, windowsPath);
    const std::string cannotOpen = "Cannot open file " + displayPath(path);
#ifdef _WIN32
    // Other readers are allowed, writers denied while the file is read.
    const SystemName name(path);
    HANDLE file = name.ansi() ? CreateFileA(name.bytes(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                              : CreateFileW(name.wide(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw Exception(cannotOpen);
    LARGE_INTEGER size{};
    QByteArray data;
    bool ok = GetFileSizeEx(file, &size) != 0;
    if (ok) {
        data.resize(static_cast<qsizetype>(size.QuadPart));
        qsizetype done = 0;
        while (ok && done < data.size()) {
            DWORD got = 0;
            const DWORD chunk =
                static_cast<DWORD>(std::min<qsizetype>(data.size() - done, 1 << 30));
            // Reading nothing before the expected size is reached is a failure; without that test
            // the loop would never end.
            ok = ReadFile(file, data.data() + done, chunk, &got, nullptr) && got > 0;
            done += got;
        }
    }
    // Closed before the check, since no destructor would do it once the exception is thrown.
    CloseHandle(file);
    if (!ok)
        throw Exception(cannotOpen);
    return data;
#else
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    // POSIX lets a folder be opened for reading, so the type is checked too. Asking the descriptor
    // rather than the path makes the answer describe the very file that was opened.
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw Exception(cannotOpen);
    QByteArray data;
    // One byte more than the file holds, so the end shows without growing the buffer.
    data.resize(static_cast<qsizetype>(info.st_size) + 1);
    qsizetype done = 0;
    // The loop runs until read() returns 0. For a 100-byte file the buffer has 101 bytes: the
    // first read usually brings 100, the second finds the end with one byte of room left.
    for (;;) {
        // The buffer must have room before each read: a request for zero bytes returns 0, which
        // would pass for the end and cut the file short.
        if (done == data.size())
            data.resize(data.size() + 65536); // the file grew while it was read
        const ssize_t got =
            ::read(file.get(), data.data() + done, static_cast<size_t>(data.size() - done));
        if (got > 0)
            done += got;
        else if (got == 0)
            break;
        else if (errno != EINTR)
            throw Exception(cannotOpen);
    }
    // Drops the spare byte and any unused growth, so the size is what was really read, even if the
    // file shrank meanwhile.
    data.resize(done);
    return data;
#endif
}

} // namespace karnowex::platform
