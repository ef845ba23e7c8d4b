// Files: reading through handles, share modes, and the runtime's _stat and _unlink.
#include <gtest/gtest.h>

#include <windows.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "win32/testing.h"

namespace {

// Each test gets its own fresh temporary directory; TearDown removes it with everything in it,
// including files made read-only.
class Files : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/win32-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // Writes the bytes in binary mode and returns the full path; writing to an existing name
    // replaces its contents.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The default share mode of 0 shares nothing, so a second opener of the same file meets a
    // sharing violation.
    static HANDLE openForReading(const std::string& path, DWORD share = 0) {
        return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    std::string dir_;
};

TEST_F(Files, ReadsTheWholeFileThroughItsHandle) {
    // The string is built with its length, 11, so the embedded zero byte stays part of the
    // content.
    const std::string path = write("picture.bmp", std::string("BM\0\x01payload", 11));
    const auto before = win32_testing::OpenKernelObjects();
    HANDLE file = openForReading(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(win32_testing::OpenKernelObjects().fileHandles, before.fileHandles + 1);
    EXPECT_EQ(GetFileSize(file, nullptr), 11u);
    char buffer[32] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer, 32, &read, nullptr));  // asking past the end gives what there is
    EXPECT_EQ(read, 11u);
    EXPECT_EQ(std::string(buffer, read), std::string("BM\0\x01payload", 11));
    EXPECT_TRUE(CloseHandle(file));
    // All four counts are back to their values from before the open.
    EXPECT_EQ(win32_testing::OpenKernelObjects(), before);
    // Once closed, the handle is dead: closing it again, asking its size and reading from it all
    // fail.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(ReadFile(file, buffer, 1, &read, nullptr));
}

// Another process may cut a file short while it is open; a read that ends early for that fails.
TEST_F(Files, AReadThatEndsEarlyBecauseTheFileWasCutShortFails) {
    const std::string bytes = "0123456789";
    // Each case reads the same 10 bytes. When the file is cut during the read, 4 bytes are read,
    // the file is cut to 6, two more bytes are read, and the read stops 4 short of the 10 asked,
    // so it fails with 6 read. When 5 bytes are asked after a cut at 2, the 6 that are left
    // suffice and the read succeeds. With cutAfter 20, the 10-byte file ends first, so the cut
    // never happens and reading past the end succeeds.
    struct Case {
        const char* what;
        DWORD cutAfter;  // bytes read before the file is cut to 6
        DWORD asked;
        BOOL result;
        DWORD read;
    } cases[] = {
        {"cut during the read", 4, 10, FALSE, 6},
        {"cut before the read", 0, 10, FALSE, 6},
        {"cut, but all that was asked is there", 2, 5, TRUE, 5},
        {"not cut, asked past the end", 20, 12, TRUE, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is rewritten each round, because the previous round cut it to 6 bytes.
        const std::string path = write("cut.bin", bytes);
        HANDLE file = openForReading(path);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        char buffer[16] = {};
        DWORD read = 0;
        {
            // The hook sits in its own block, so it is disarmed before the checks and before the
            // next round's open.
            win32_testing::ReadInterruption cut(c.cutAfter, [&path] { ASSERT_EQ(truncate(path.c_str(), 6), 0); });
            EXPECT_EQ(ReadFile(file, buffer, c.asked, &read, nullptr), c.result);
        }
        EXPECT_EQ(read, c.read);
        // Whatever was read is the file's first bytes, even when the read failed.
        EXPECT_EQ(std::string(buffer, read), bytes.substr(0, read));
        if (!c.result) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
        }
        EXPECT_TRUE(CloseHandle(file));
    }
}

TEST_F(Files, OpenFailuresLeaveThePlatformsCodes) {
    EXPECT_EQ(openForReading(dir_ + "/missing.bmp"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(openForReading(dir_), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    const std::string path = write("x.bmp", "x");
    // With times 1, only the next open fails; the one after it opens the same path normally.
    win32_testing::FailingCall failing("CreateFileA", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(openForReading(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE file = openForReading(path);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

TEST_F(Files, OpenerThatSharesNothingMeetsASharingViolationWhileTheFileIsHeld) {
    const std::string path = write("held.bmp", "abc");
    HANDLE first = openForReading(path);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The first holder shares nothing, so even an opener willing to share reading is refused.
    EXPECT_EQ(openForReading(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(openForReading(path, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(first);
    HANDLE again = openForReading(path);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);

    // Another program holding the file, reading it and sharing reading.
    const int other = open(path.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // A shared, non-blocking flock stands for another program reading with read sharing: an opener
    // that shares nothing is refused, and one that shares reading gets in.
    ASSERT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
    EXPECT_EQ(openForReading(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    HANDLE sharing = openForReading(path, FILE_SHARE_READ);
    EXPECT_NE(sharing, INVALID_HANDLE_VALUE);
    CloseHandle(sharing);
    close(other);
}

TEST_F(Files, PipesSocketsAndDirectoriesAnswerAtOnce) {
    const std::string fifo = dir_ + "/picture.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir_ + "/picture.sock";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // Opening a FIFO with no writer would normally block; if it does, the default action of
    // SIGALRM ends the process after 10 seconds.
    alarm(10);  // a call that waits for a writer ends the test instead of hanging it
    const auto before = win32_testing::OpenKernelObjects();
    HANDLE pipe = openForReading(fifo);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);  // no writer, yet no waiting
    EXPECT_EQ(GetFileSize(pipe, nullptr), INVALID_FILE_SIZE);
    // A pipe has no size, so GetFileSize fails with this code.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    EXPECT_TRUE(CloseHandle(pipe));
    // A socket path opens as if nothing were there.
    EXPECT_EQ(openForReading(socketPath), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(openForReading(dir_), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The refused opens and the closed pipe leave no handle counted.
    EXPECT_EQ(win32_testing::OpenKernelObjects(), before);
    alarm(0);
    close(listener);
}

TEST_F(Files, StatReadsTheStatusAndReportsAMissingFile) {
    const std::string path = write("a.bmp", "12345");
    struct _stat status;
    ASSERT_EQ(_stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 5);
    errno = 0;
    // A missing file gives -1 with errno set to ENOENT.
    EXPECT_EQ(_stat((dir_ + "/none.bmp").c_str(), &status), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_STREQ(strerror(errno), "No such file or directory");
}

TEST_F(Files, UnlinkRefusesReadOnlyHeldAndDirectoryButDeletesAnOrdinaryFile) {
    const std::string readOnly = write("ro.bmp", "r");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    errno = 0;
    // A read-only file is refused with EACCES and stays in place.
    EXPECT_EQ(_unlink(readOnly.c_str()), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(access(readOnly.c_str(), F_OK), 0);

    const std::string held = write("held.bmp", "h");
    HANDLE file = openForReading(held);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    errno = 0;
    // While this process holds an open handle, unlinking is refused; after CloseHandle it
    // succeeds.
    EXPECT_EQ(_unlink(held.c_str()), -1);
    EXPECT_EQ(errno, EACCES);
    CloseHandle(file);
    EXPECT_EQ(_unlink(held.c_str()), 0);
    EXPECT_NE(access(held.c_str(), F_OK), 0);

    errno = 0;
    // A directory is refused with EACCES, and a missing file with ENOENT.
    EXPECT_EQ(_unlink(dir_.c_str()), -1);
    EXPECT_EQ(errno, EACCES);
    errno = 0;
    EXPECT_EQ(_unlink((dir_ + "/none.bmp").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
