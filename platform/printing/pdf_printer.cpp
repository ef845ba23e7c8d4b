#include "printing/pdf_printer.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace printing {

namespace {

constexpr int kA4WidthHundredthsMm = 21000;
constexpr int kA4LengthHundredthsMm = 29700;
constexpr int kDpi = 600;
// Room for " (n).pdf" within a file name's 255 bytes.
constexpr std::size_t kMaxBaseBytes = 200;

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

}  // namespace

PageSetup PdfPrinter::pageSetup() const {
    return pageSetupFromHundredthsMm(kA4WidthHundredthsMm, kA4LengthHundredthsMm, 0, 0, 0, 0,
                                     kDpi, kDpi);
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

std::string PdfPrinter::spoolFolder() const {
    const std::string dir = folder();
    ::mkdir(dir.c_str(), 0777);  // a folder that cannot be made shows when the job is spooled
    return dir;
}

std::uint32_t PdfPrinter::print(const Document& document) {
    if (document.pages.empty()) return 0;
    const std::string base = spoolFolder() + "/" + baseName(document.name);
    for (unsigned n = 1;; ++n) {
        const std::string path =
            n == 1 ? base + ".pdf" : base + " (" + std::to_string(n) + ").pdf";
        // A second name for the spooled file, never one that is taken; the spool file's own
        // name goes when the job does.
        if (::link(document.pdf->path().c_str(), path.c_str()) == 0) return 0;
        if (errno != EEXIST) return errorFromErrno(errno);
    }
}

}  // namespace printing
