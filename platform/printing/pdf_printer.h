// The built-in printer "PDF": A4 at 600 pixels per inch, no unprintable margin. Each job
// becomes "<document name>.pdf" in the folder named by PDF_PRINTER_DIR, else ~/PDF; when
// that name is taken, "<document name> (2).pdf" and so on. No file is ever overwritten.
#pragma once

#include <string>

#include "printing/printer.h"

namespace printing {

class PdfPrinter : public Printer {
public:
    static constexpr const char* kName = "PDF";

    std::string name() const override { return kName; }
    PageSetup pageSetup() const override;
    // Jobs are written in the folder itself, and given their name when they are done.
    std::string spoolFolder() const override;
    std::uint32_t print(const Document& document) override;

    // The folder that jobs go to.
    static std::string folder();
};

}  // namespace printing
