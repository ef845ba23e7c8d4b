// The printers behind the spooler: the built-in PDF printer, CUPS destinations and, in
// tests, recording printers. Status codes are Win32 error codes (0 for success).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printing/document.h"
#include "printing/page_setup.h"

namespace printing {

// The spooling steps of a job, in the order a program calls them.
enum class SpoolStep { StartDoc, StartPage, EndPage, EndDoc };

class Printer {
public:
    virtual ~Printer() = default;

    virtual std::string name() const = 0;
    // The printer's own page in portrait orientation.
    virtual PageSetup pageSetup() const = 0;
    // Whether the printer takes stretched device-independent bitmaps.
    virtual bool stretchesBitmaps() const { return true; }
    // Called before a spooling step does its work: a nonzero code makes that step fail.
    virtual std::uint32_t refuse(SpoolStep) const { return 0; }
    // The folder where a job's PDF is written while the job runs; made if need be.
    virtual std::string spoolFolder() const { return temporaryFolder(); }
    // Hands a finished job over. A document without pages prints nothing.
    virtual std::uint32_t print(const Document& document) = 0;
};

// Every printer there is now: the built-in "PDF" printer and the CUPS destinations of a
// server that answers. Names are compared without regard to case, as the spooler does.
std::vector<std::shared_ptr<Printer>> listPrinters();
std::shared_ptr<Printer> findPrinter(const std::string& name);

// CUPS's default destination when a server answers and names one, else "PDF". Empty only
// when tests switch the default printer off.
std::optional<std::string> defaultPrinterName();

}  // namespace printing
