#include "printing/pdf_printer.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <winerror.h>

namespace printing {

namespace {

constexpr int kA4WidthHundredthsMm = 21000;
constexpr int kA4LengthHundredthsMm = 29700;
constexpr int kDpi = 600;
// Room for " (n).pdf" within a file name's 255 bytes.
constexpr std::size_t kMaxBaseBytes = 200;

std::uint32_t errorFromErrno(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// The document name as one file name: a slash would lead into another folder, so it
// becomes an underscore, as does a name made of dots alone.
std::string baseName(const std::string& documentName) {
    std::string base;
    for (char c : documentName) base += (c == '/' || c == '\0') ? '_' : c;
    if (base.empty()) base = "Untitled";
    if (base.find_first_not_of('.') == std::string::npos) base.assign(base.size(), '_');
    if (base.size() > kMaxBaseBytes) {
        std::size_t cut = kMaxBaseBytes;
        // Do not split a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
    }
    return base;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

PageSetup PdfPrinter::pageSetup() const {
    return pageSetupFromHundredthsMm(kA4WidthHundredthsMm, kA4LengthHundredthsMm, 0, 0, 0, 0,
                                     kDpi, kDpi);
}

std::optional<PageSetup> PdfPrinter::pageSetupFor(const Paper& paper) const {
    if (paper.widthHundredthsMm <= 0 || paper.lengthHundredthsMm <= 0) return std::nullopt;
    return pageSetupFromHundredthsMm(paper.widthHundredthsMm, paper.lengthHundredthsMm, 0, 0, 0,
                                     0, kDpi, kDpi);
}

std::string PdfPrinter::folder() {
    if (const char* dir = std::getenv("PDF_PRINTER_DIR"); dir && *dir) return dir;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : "/";
    }
    return std::string(home) + "/PDF";
}

std::uint32_t PdfPrinter::print(const Document& document) {
    if (document.pages.empty()) return 0;
    const std::string dir = folder();
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return errorFromErrno(errno);

    const std::string base = dir + "/" + baseName(document.name);
    for (unsigned n = 1;; ++n) {
        const std::string path =
            n == 1 ? base + ".pdf" : base + " (" + std::to_string(n) + ").pdf";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return errorFromErrno(errno);
        }
        const bool written = writeAll(fd, document.pdf);
        const int writeError = errno;
        const bool closed = ::close(fd) == 0;
        if (written && closed) return 0;
        // A half-written file is no print: take it away again.
        ::unlink(path.c_str());
        return errorFromErrno(written ? errno : writeError);
    }
}

}  // namespace printing
