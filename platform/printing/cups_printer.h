// CUPS destinations as printers, through libcups. A server that does not answer within a
// short time counts as no server.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printing/printer.h"

namespace printing {

class CupsPrinter : public Printer {
public:
    CupsPrinter(std::string name, PageSetup setup);

    std::string name() const override { return name_; }
    PageSetup pageSetup() const override { return setup_; }
    std::uint32_t print(const Document& document) override;

private:
    std::string name_;
    PageSetup setup_;
};

struct CupsDestinations {
    std::vector<std::shared_ptr<CupsPrinter>> printers;
    std::optional<std::string> defaultName;
};

// The destinations of the server that the CUPS client settings name (CUPS_SERVER and the
// client configuration); none when it does not answer.
CupsDestinations cupsDestinations();

}  // namespace printing
