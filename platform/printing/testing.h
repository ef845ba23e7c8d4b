// Test hooks of the printing back ends. Only tests include this.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printing/printer.h"

namespace printing_testing {

// A job as a recording printer received it, with the whole PDF file.
struct RecordedJob {
    std::string name;
    std::vector<printing::Page> pages;
    std::string pdf;
};

// The PDF file of a finished document, read whole.
std::string pdfOf(const printing::Document& document);

// A printer that keeps every job handed to it.
class RecordingPrinter : public printing::Printer {
public:
    explicit RecordingPrinter(std::string name, printing::PageSetup setup);

    std::string name() const override { return name_; }
    printing::PageSetup pageSetup() const override { return setup_; }
    bool stretchesBitmaps() const override { return stretchesBitmaps_; }
    std::uint32_t refuse(printing::SpoolStep step) const override;
    std::uint32_t print(const printing::Document& document) override;

    void setStretchesBitmaps(bool on) { stretchesBitmaps_ = on; }
    // Makes the given spooling step fail with the error code (0 lets it pass again).
    void failAt(printing::SpoolStep step, std::uint32_t error) { failures_[step] = error; }

    const std::vector<RecordedJob>& jobs() const { return jobs_; }

private:
    std::string name_;
    printing::PageSetup setup_;
    bool stretchesBitmaps_ = true;
    std::map<printing::SpoolStep, std::uint32_t> failures_;
    std::vector<RecordedJob> jobs_;
};

// A letter-sized page at 600 pixels per inch with quarter-inch margins: 4800 x 6300 printable.
printing::PageSetup letterPage();

// While one exists, the printers are the built-in "PDF" printer and the ones added here;
// CUPS is not asked unless allowed. Environments nest; the newest one holds.
class PrinterEnvironment {
public:
    PrinterEnvironment();
    ~PrinterEnvironment();
    PrinterEnvironment(const PrinterEnvironment&) = delete;
    PrinterEnvironment& operator=(const PrinterEnvironment&) = delete;

    std::shared_ptr<RecordingPrinter> addRecordingPrinter(
        const std::string& name, printing::PageSetup setup = letterPage());
    // The default printer: a name, or none at all (std::nullopt). Without this call the
    // default is the platform's (CUPS's, else "PDF").
    void setDefaultPrinter(std::optional<std::string> name);
    void allowCups(bool on) { cups_ = on; }

    const std::vector<std::shared_ptr<RecordingPrinter>>& printers() const { return printers_; }
    bool cupsAllowed() const { return cups_; }
    bool defaultOverridden() const { return defaultOverridden_; }
    const std::optional<std::string>& defaultPrinter() const { return default_; }

private:
    PrinterEnvironment* previous_;
    std::vector<std::shared_ptr<RecordingPrinter>> printers_;
    bool cups_ = false;
    bool defaultOverridden_ = false;
    std::optional<std::string> default_;
};

}  // namespace printing_testing
