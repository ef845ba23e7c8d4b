/*
 * Makes, writes and removes the temporary file a job spools into, reporting failures as Win32
 * error codes mapped from errno. The destructor closes the file if it is still open and always
 * unlinks its path.
 */
#include "printing/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <winerror.h>

namespace printing {

std::uint32_t errorFromErrno(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EFBIG:
        return ERROR_FILE_TOO_LARGE;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        // Any errno not listed above becomes ERROR_ACCESS_DENIED.
        return ERROR_ACCESS_DENIED;
    }
}

std::string temporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    return dir && *dir ? dir : "/tmp";
}

std::unique_ptr<SpoolFile> SpoolFile::create(const std::string& folder, std::uint32_t& error) {
    std::string path = folder + "/.spool-XXXXXX";
    // mkostemp fills in the six X's in place with a unique suffix and creates the file. O_CLOEXEC
    // keeps the descriptor out of child processes.
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errorFromErrno(errno);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        error = errorFromErrno(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<SpoolFile>(new SpoolFile(std::move(path), file));
}

SpoolFile::~SpoolFile() {
    if (file_) std::fclose(file_);
    ::unlink(path_.c_str());
}

std::uint32_t SpoolFile::write(const void* data, std::size_t size) {
    if (!file_) return ERROR_INVALID_HANDLE;
    // A short write maps errno. A file-size limit, for example, gives EFBIG and so
    // ERROR_FILE_TOO_LARGE.
    if (std::fwrite(data, 1, size, file_) == size) return 0;
    return errorFromErrno(errno);
}

std::uint32_t SpoolFile::close() {
    if (!file_) return 0;
    std::FILE* file = file_;
    // file_ is cleared before fclose, so a second close returns 0 and a later write returns
    // ERROR_INVALID_HANDLE.
    file_ = nullptr;
    return std::fclose(file) == 0 ? 0 : errorFromErrno(errno);
}

}  // namespace printing
