/*
 * Runs the file operations on real files in a fresh folder that stands for drive C:, so that
 * "c:\Karnowex\r.rtf" and at("r.rtf") are the same file. Tests set up and inspect the disk through
 * the fixture's helpers, and call the code under test with Windows paths. Moving reports failure
 * by its result, deleting and creating folders stay silent, and reading and writing throw an
 * Exception whose exact message is compared. The sharing tests need Windows; the full disk test
 * needs /dev/full.
 */
#include "platform/Files.h"

#include "platform/Environment.h"
#include "platform/Exception.h"
#include "platform/Paths.h"

#include "tests/support/TestFiles.h"
#include <filesystem>

#include <gtest/gtest.h>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace karnowex::platform;
namespace fs = std::filesystem;

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = karnowex::test::freshTestFolder("files");
        fs::create_directories(root_ / "Karnowex");
        env_.driveRoot = root_;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path at(const char* relative) const { return root_ / "Karnowex" / relative; }

    static void put(const fs::path& path, const std::string& bytes) {
        karnowex::test::writeBytes(path, bytes);
    }
    static std::string bytesOf(const fs::path& path) { return karnowex::test::readBytes(path); }
    // The view borrows the string's bytes. A call such as span("abc") makes a temporary string
    // that lives until the end of the full expression, long enough for the writeFile call around
    // it but not for a stored span.
    static std::span<const std::byte> span(const std::string& s) {
        return std::as_bytes(std::span(s.data(), s.size()));
    }
    // The message a failure carries, or "" when there was none.
    template <typename F> static std::string messageOf(F&& f) {
        // Only the platform's Exception is caught; another type escapes and fails the test.
        try {
            f();
        } catch (const Exception& e) {
            return e.what();
        }
        return {};
    }

    fs::path root_;
    Environment env_;
};

} // namespace

TEST_F(Files, MoveNeverReplacesAnExistingTarget) {
    put(at("r.rtf"), "new chapter");
    put(at("T.rtf"), "the user's edited file");
    // Both files are read back afterwards, because a false result alone would not show that the
    // source survived and the target kept its contents.
    EXPECT_FALSE(moveFileNoReplace(env_, "c:\\Karnowex\\r.rtf", "c:\\Karnowex\\T.rtf"));
    EXPECT_EQ(bytesOf(at("r.rtf")), "new chapter");
    EXPECT_EQ(bytesOf(at("T.rtf")), "the user's edited file");
}

TEST_F(Files, MoveRenamesAndReportsMissingSource) {
    put(at("r.rtf"), "chapter");
    EXPECT_TRUE(moveFileNoReplace(env_, "c:\\Karnowex\\r.rtf", "c:\\Karnowex\\T.rtf"));
    EXPECT_FALSE(fs::exists(at("r.rtf")));
    EXPECT_EQ(bytesOf(at("T.rtf")), "chapter");
    // Second time there is nothing to move, and the first target stays as it is.
    EXPECT_FALSE(moveFileNoReplace(env_, "c:\\Karnowex\\r.rtf", "c:\\Karnowex\\T.rtf"));
    EXPECT_EQ(bytesOf(at("T.rtf")), "chapter");
    EXPECT_FALSE(moveFileNoReplace(env_, "c:\\Karnowex\\none.rtf", "c:\\Karnowex\\U.rtf"));
    EXPECT_FALSE(fs::exists(at("U.rtf")));
}

TEST_F(Files, CyrillicNameIsTheSameName) {
    // "c:\Karnowex\МСФО (IAS) 2.rtf" in Windows-1251, as "Send to Word" builds it.
    const char* target = "c:\\Karnowex\\\xcc\xd1\xd4\xce (IAS) 2.rtf";
    put(at("r.rtf"), "chapter");
    EXPECT_TRUE(moveFileNoReplace(env_, "c:\\Karnowex\\r.rtf", target));
    // The file is looked up by its Unicode name, so a move that took the Windows-1251 bytes for
    // the name itself would fail here even if reading it back through the same path worked.
    EXPECT_EQ(bytesOf(root_ / "Karnowex" / fs::path(u8"МСФО (IAS) 2.rtf")), "chapter");
    EXPECT_EQ(readFile(env_, target), QByteArray("chapter"));
}

TEST_F(Files, DeleteAndCreateDirectoryIgnoreFailures) {
    put(at("r.rtf"), "x");
    deleteFile(env_, "c:\\Karnowex\\r.rtf");
    EXPECT_FALSE(fs::exists(at("r.rtf")));
    deleteFile(env_, "c:\\Karnowex\\r.rtf"); // missing file
    deleteFile(env_, "c:\\Nowhere\\r.rtf");  // missing folder
    deleteFile(env_, "d:\\Karnowex\\r.rtf"); // a path that does not map
    createDirectory(env_, "C:\\Karnowex");   // already there
    createDirectory(env_, "C:\\Made");
    EXPECT_TRUE(fs::is_directory(root_ / "Made"));
    // The parent "No" does not exist, and it must not be created on the way: one call makes one
    // folder at most.
    createDirectory(env_, "C:\\No\\Parent"); // fails quietly
    EXPECT_FALSE(fs::exists(root_ / "No"));
}

TEST_F(Files, WriteCreatesTruncatesAndReadsBack) {
    // The old file is far longer than the new contents, so leftovers would show if the write did
    // not truncate it.
    put(at("r.rtf"), std::string(1000, 'o'));
    // The explicit length keeps the zero byte in the middle, where a plain C string would end
    // after 7 bytes. The 11 bytes are the ten written characters and the literal's own terminating
    // zero, so the data also ends in a zero.
    const std::string bytes("{\\rtf1 \0\xff}", 11);
    writeFile(env_, "c:\\Karnowex\\r.rtf", span(bytes));
    EXPECT_EQ(bytesOf(at("r.rtf")), bytes);
    const QByteArray read = readFile(env_, "c:\\Karnowex\\r.rtf");
    EXPECT_EQ(std::string(read.constData(), static_cast<size_t>(read.size())), bytes);
}

TEST_F(Files, WriteFailuresCarryTheirMessages) {
    // Drive C: that is a regular file: nothing can be created below it.
    Environment fileAsDrive = env_;
    fileAsDrive.driveRoot = root_ / "plain-file";
    put(fileAsDrive.driveRoot, "x");
    EXPECT_EQ(messageOf([&] { writeFile(fileAsDrive, "c:\\Karnowex\\r.rtf", span("abc")); }),
              "Cannot create file " + displayPath(fileAsDrive.driveRoot / "Karnowex" / "r.rtf"));

#ifdef _WIN32
    // A working file that another program holds open without sharing it.
    put(at("r.rtf"), "held");
    // A share mode of 0 refuses any other open while this handle lives, so writeFile fails at
    // opening and must leave the contents alone.
    HANDLE held = CreateFileW(at("r.rtf").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(messageOf([&] { writeFile(env_, "c:\\Karnowex\\r.rtf", span("abc")); }),
              "Cannot create file " + displayPath(at("r.rtf")));
    // The handle has to go before the contents are checked, since it would refuse that read too.
    CloseHandle(held);
    EXPECT_EQ(bytesOf(at("r.rtf")), "held");
#else
    // A working file that leads to a full disk: the write stops short and leaves nothing.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    // Opening /dev/full succeeds and writing to it fails for lack of space, which reaches the
    // write error instead of the create error.
    fs::create_symlink("/dev/full", at("r.rtf"));
    EXPECT_EQ(messageOf([&] { writeFile(env_, "c:\\Karnowex\\r.rtf", span("abc")); }),
              "Stream write error");
    // symlink_status looks at the link itself; following it would find /dev/full, which still
    // exists.
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("r.rtf"))));
#endif
}

TEST_F(Files, ReadFailureCarriesItsMessage) {
    EXPECT_EQ(messageOf([&] { readFile(env_, "c:\\Karnowex\\r.rtf"); }),
              "Cannot open file " + displayPath(at("r.rtf")));
    // A folder exists under this name but cannot be read as a file, and it gives the same message
    // as a missing one.
    fs::create_directory(at("dir.rtf"));
    EXPECT_EQ(messageOf([&] { readFile(env_, "c:\\Karnowex\\dir.rtf"); }),
              "Cannot open file " + displayPath(at("dir.rtf")));
}

#ifdef _WIN32
// Reading allows other readers and denies writers.
TEST_F(Files, ReadSharesWithReadersOnly) {
    put(at("r.rtf"), "chapter");
    // Both holders below share reading and writing, so they do not themselves stop readFile. What
    // differs is their access: readFile's own share mode admits the reader and clashes with the
    // writer.
    const auto holder = [&](DWORD access, DWORD share) {
        return CreateFileW(at("r.rtf").c_str(), access, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE reader = holder(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(readFile(env_, "c:\\Karnowex\\r.rtf"), QByteArray("chapter"));
    CloseHandle(reader);
    HANDLE writer = holder(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(messageOf([&] { readFile(env_, "c:\\Karnowex\\r.rtf"); }),
              "Cannot open file " + displayPath(at("r.rtf")));
    CloseHandle(writer);
}
#endif
