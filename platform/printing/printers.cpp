// The list of printers: the test environment's recording printers, the built-in PDF
// printer, then CUPS's destinations. A later printer whose name an earlier one already has
// is left out.
#include <strings.h>

#include <fstream>
#include <iterator>

#include "printing/cups_printer.h"
#include "printing/pdf_printer.h"
#include "printing/printer.h"
#include "printing/testing.h"

namespace printing {

namespace {

// The test environment in force, or null outside tests. Each PrinterEnvironment puts itself here
// when made and puts back the one it replaced when destroyed, so environments nest and must end in
// the reverse order of their making.
printing_testing::PrinterEnvironment* environment = nullptr;

// strcasecmp compares byte by byte and ignores the case of letters, so "Pdf" and "PDF" count as
// one name.
bool sameName(const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Keeps the first printer of a name. Because of the order in listPrinters, a recording printer
// named "pdf" hides the built-in printer, and both hide a CUPS destination of that name.
void addUnlessNamed(std::vector<std::shared_ptr<Printer>>& list, std::shared_ptr<Printer> p) {
    const std::string name = p->name();
    for (const auto& q : list)
        if (sameName(q->name(), name)) return;
    list.push_back(std::move(p));
}

// Outside tests CUPS is always asked; inside a test it is asked only when the environment allows
// it.
bool cupsWanted() { return !environment || environment->cupsAllowed(); }

}  // namespace

// A fresh list is built on each call, so CUPS is queried again every time.
std::vector<std::shared_ptr<Printer>> listPrinters() {
    std::vector<std::shared_ptr<Printer>> list;
    if (environment)
        for (const auto& p : environment->printers()) addUnlessNamed(list, p);
    addUnlessNamed(list, std::make_shared<PdfPrinter>());
    if (cupsWanted())
        for (auto& p : cupsDestinations().printers) addUnlessNamed(list, std::move(p));
    return list;
}

// Returns the printer that survived de-duplication, or null when no name matches.
std::shared_ptr<Printer> findPrinter(const std::string& name) {
    for (auto& p : listPrinters())
        if (sameName(p->name(), name)) return p;
    return nullptr;
}

std::optional<std::string> defaultPrinterName() {
    // An override wins even when it holds no name; that is the only way this returns an empty
    // optional.
    if (environment && environment->defaultOverridden()) return environment->defaultPrinter();
    if (cupsWanted()) {
        if (auto name = cupsDestinations().defaultName) return name;
    }
    return std::string(PdfPrinter::kName);
}

}  // namespace printing

namespace printing_testing {

RecordingPrinter::RecordingPrinter(std::string name, printing::PageSetup setup)
    : name_(std::move(name)), setup_(setup) {}

// The code set for that step, or 0 so that the step goes ahead.
std::uint32_t RecordingPrinter::refuse(printing::SpoolStep step) const {
    auto it = failures_.find(step);
    return it == failures_.end() ? 0 : it->second;
}

// The spool file's whole contents. The result is empty when the document has no PDF or the file
// cannot be read.
std::string pdfOf(const printing::Document& document) {
    if (!document.pdf) return {};
    std::ifstream in(document.pdf->path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps a copy of the job and always reports success.
std::uint32_t RecordingPrinter::print(const printing::Document& document) {
    jobs_.push_back(RecordedJob{document.name, document.pages, pdfOf(document)});
    return 0;
}

// US Letter (8.5 × 11 inches) at 600 dpi is 5100 × 6600 pixels. Quarter-inch margins of 150 pixels
// on each side leave 5100 − 300 = 4800 by 6600 − 300 = 6300.
printing::PageSetup letterPage() {
    printing::PageSetup s;
    s.dpiX = s.dpiY = 600;
    s.pageWidth = 5100;
    s.pageHeight = 6600;
    s.printableLeft = s.printableTop = 150;
    s.printableWidth = 4800;
    s.printableHeight = 6300;
    return s;
}

PrinterEnvironment::PrinterEnvironment() : previous_(printing::environment) {
    printing::environment = this;
}

PrinterEnvironment::~PrinterEnvironment() { printing::environment = previous_; }

std::shared_ptr<RecordingPrinter> PrinterEnvironment::addRecordingPrinter(
    const std::string& name, printing::PageSetup setup) {
    auto p = std::make_shared<RecordingPrinter>(name, setup);
    printers_.push_back(p);
    return p;
}

// Passing no name switches the default printer off rather than restoring CUPS's default.
void PrinterEnvironment::setDefaultPrinter(std::optional<std::string> name) {
    defaultOverridden_ = true;
    default_ = std::move(name);
}

}  // namespace printing_testing
