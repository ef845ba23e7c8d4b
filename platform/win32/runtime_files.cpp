// The runtime's _stat and _unlink. _unlink behaves as the platform's runtime:
// a read-only file, a directory, or a file that another opener holds without
// sharing (see files.cpp) is not deleted, and errno is EACCES.
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

extern "C" int _stat(const char* path, struct _stat* buffer) { return stat(path, buffer); }

namespace {

bool heldByAnotherOpener(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

}  // namespace

extern "C" int _unlink(const char* path) {
    struct stat status;
    if (lstat(path, &status) != 0) return -1;
    // The owner's write bit stands for the platform's read-only attribute.
    const bool readOnly = !S_ISLNK(status.st_mode) && (status.st_mode & S_IWUSR) == 0;
    if (S_ISDIR(status.st_mode) || readOnly || (S_ISREG(status.st_mode) && heldByAnotherOpener(path))) {
        errno = EACCES;
        return -1;
    }
    if (unlink(path) != 0) {
        if (errno == EISDIR || errno == EPERM) errno = EACCES;
        return -1;
    }
    return 0;
}
