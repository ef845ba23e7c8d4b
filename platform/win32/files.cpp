// Files opened for reading, with the platform's share modes: an opener that
// shares nothing holds an exclusive advisory lock on the file, an opener that
// shares a shared one, so a second opener that conflicts fails with
// ERROR_SHARING_VIOLATION as long as the first holds the file.
// Names that are no files answer at once, as on the platform: a directory
// cannot be opened; a pipe or a device opens without waiting for the other
// end, but has no size.
// On the platform no other process writes to a file opened without sharing;
// here one can still cut it short, so a read that then ends early fails
// instead of passing off what it got as the whole.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "win32/injected_failures.h"
#include "win32/kernel_objects.h"
#include "win32/testing_kernel.h"

namespace {

struct OpenFile {
    int descriptor;
    off_t openedSize;  // of a regular file when it was opened; -1 for a pipe or a device
};

std::mutex filesMutex;
std::unordered_map<HANDLE, OpenFile> files;
std::uintptr_t nextFileToken = 0;

// The descriptor -1 for a handle that names no open file.
OpenFile openFile(HANDLE handle) {
    std::lock_guard<std::mutex> lock(filesMutex);
    auto it = files.find(handle);
    return it == files.end() ? OpenFile{-1, -1} : it->second;
}

int descriptorOf(HANDLE handle) { return openFile(handle).descriptor; }

// A test's interruption of the next read (testing_kernel.h).
std::mutex interruptionMutex;
std::optional<std::pair<DWORD, std::function<void()>>> readInterruption;

// The interruption of this read, once: the bytes to read before it, and what it does.
std::optional<std::pair<DWORD, std::function<void()>>> takeReadInterruption() {
    std::lock_guard<std::mutex> lock(interruptionMutex);
    auto taken = std::move(readInterruption);
    readInterruption.reset();
    return taken;
}

// Whether the regular file is now smaller than it was when opened.
bool cutShort(const OpenFile& file) {
    struct stat status;
    return file.openedSize >= 0 && fstat(file.descriptor, &status) == 0 && status.st_size < file.openedSize;
}

}  // namespace

namespace win32_detail {

DWORD Win32ErrorFromErrno(int error) {
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL:
    case EFAULT: return ERROR_INVALID_PARAMETER;
    case ENOSPC: return ERROR_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EIO: return ERROR_READ_FAULT;
    case ENXIO: return ERROR_FILE_NOT_FOUND;  // a socket, or a device that is not there
    default: return ERROR_GEN_FAILURE;
    }
}

void countFiles(win32_testing::KernelObjectCounts& counts) {
    std::lock_guard<std::mutex> lock(filesMutex);
    counts.fileHandles += static_cast<int>(files.size());
}

}  // namespace win32_detail

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD, HANDLE) {
    if (win32_detail::CallFails("CreateFileA")) return INVALID_HANDLE_VALUE;
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Only opening an existing file for reading is provided.
    if (dwCreationDisposition != OPEN_EXISTING || dwDesiredAccess != GENERIC_READ) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    // Without O_NONBLOCK a FIFO would wait here for a writer.
    const int fd = open(lpFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        SetLastError(win32_detail::Win32ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Reads then wait for data, as reads of a pipe do.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int lockMode = dwShareMode == 0 ? LOCK_EX : LOCK_SH;
    if (flock(fd, lockMode | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        SetLastError(error == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : win32_detail::Win32ErrorFromErrno(error));
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> lock(filesMutex);
    HANDLE handle = reinterpret_cast<HANDLE>((++nextFileToken << 4) | 0x8);
    files[handle] = {fd, S_ISREG(status.st_mode) ? status.st_size : -1};
    return handle;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    if (win32_detail::CallFails("GetFileSize")) return INVALID_FILE_SIZE;
    const int fd = descriptorOf(hFile);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        SetLastError(win32_detail::Win32ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    if (!S_ISREG(status.st_mode)) {  // a pipe or a device: nothing to measure
        SetLastError(ERROR_INVALID_FUNCTION);
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    const auto low = static_cast<DWORD>(size);
    // A size whose low part looks like the failure value is told apart by NO_ERROR.
    if (low == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
    return low;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    if (win32_detail::CallFails("ReadFile")) return FALSE;
    const OpenFile file = openFile(hFile);
    const int fd = file.descriptor;
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (lpOverlapped) {  // files are not opened for overlapped reading
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto interruption = takeReadInterruption();
    auto* out = static_cast<char*>(lpBuffer);
    DWORD total = 0;
    while (total < nNumberOfBytesToRead) {
        if (interruption && total >= interruption->first) {
            interruption->second();
            interruption.reset();
        }
        DWORD wanted = nNumberOfBytesToRead - total;
        if (interruption) wanted = std::min(wanted, interruption->first - total);
        const ssize_t got = read(fd, out + total, wanted);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
            SetLastError(win32_detail::Win32ErrorFromErrno(errno));
            return FALSE;
        }
        if (got == 0) break;  // the end of the file
        total += static_cast<DWORD>(got);
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
    // Fewer bytes at the end of the file are a success, unless the file was cut short meanwhile.
    if (total < nNumberOfBytesToRead && cutShort(file)) {
        SetLastError(ERROR_FILE_INVALID);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(filesMutex);
        auto it = files.find(hObject);
        if (it != files.end()) {
            fd = it->second.descriptor;
            files.erase(it);
        }
    }
    if (fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    close(fd);  // also gives up the share-mode lock
    return TRUE;
}

namespace win32_testing {

ReadInterruption::ReadInterruption(DWORD bytes, std::function<void()> action) {
    std::lock_guard<std::mutex> lock(interruptionMutex);
    readInterruption.emplace(bytes, std::move(action));
}

ReadInterruption::~ReadInterruption() {
    std::lock_guard<std::mutex> lock(interruptionMutex);
    readInterruption.reset();
}

KernelObjectCounts OpenKernelObjects() {
    KernelObjectCounts counts;
    win32_detail::countFiles(counts);
    win32_detail::countBlocks(counts);
    return counts;
}

}  // namespace win32_testing
