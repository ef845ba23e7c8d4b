// The printer behind the print preview: it lays pages out as the default printer would and,
// instead of printing the job, shows its pages in the platform's window program.
#pragma once

#include <memory>
#include <string>

#include "printing/printer.h"

namespace excel_server {

class PreviewPrinter : public printing::Printer {
public:
    // Pages as on `paper`; the window titled `title`.
    PreviewPrinter(std::shared_ptr<printing::Printer> paper, std::string title);

    std::string name() const override { return paper_->name(); }
    printing::PageSetup pageSetup() const override { return paper_->pageSetup(); }
    std::optional<printing::PageSetup> pageSetupFor(const printing::Paper& paper) const override {
        return paper_->pageSetupFor(paper);
    }
    // The job is a temporary file, gone once it has been shown.
    std::string spoolFolder() const override { return printing::temporaryFolder(); }
    // Shows the pages and returns once the window is closed.
    std::uint32_t print(const printing::Document& document) override;

private:
    std::shared_ptr<printing::Printer> paper_;
    std::string title_;
};

}  // namespace excel_server
