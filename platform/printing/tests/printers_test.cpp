/*
 * Tests the printer list and the default printer under printing_testing::PrinterEnvironment, which
 * each test creates first. Without CUPS, only the built-in "PDF" printer exists, and it is the
 * default. Recording printers are listed with it, and findPrinter matches whole names regardless
 * of case. names() keeps the order in which listPrinters returns the printers.
 */
#include "printing/printer.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "printing/testing.h"

namespace {

std::vector<std::string> names() {
    std::vector<std::string> n;
    for (const auto& p : printing::listPrinters()) n.push_back(p->name());
    return n;
}

TEST(Printers, BuiltInPdfPrinterIsAlwaysThereAndIsTheDefaultWithoutCups) {
    printing_testing::PrinterEnvironment env;
    EXPECT_EQ(names(), std::vector<std::string>{"PDF"});
    EXPECT_EQ(printing::defaultPrinterName(), "PDF");
}

TEST(Printers, RecordingPrintersAreFoundByNameWithoutRegardToCase) {
    printing_testing::PrinterEnvironment env;
    auto office = env.addRecordingPrinter("Office Laser");
    EXPECT_EQ(names(), (std::vector<std::string>{"Office Laser", "PDF"}));
    EXPECT_EQ(printing::findPrinter("office LASER"), office);
    EXPECT_NE(printing::findPrinter("pdf"), nullptr);
    EXPECT_EQ(printing::findPrinter("Office"), nullptr);
}

TEST(Printers, TestsChooseTheDefaultOrNone) {
    printing_testing::PrinterEnvironment env;
    env.addRecordingPrinter("Office Laser");
    env.setDefaultPrinter("Office Laser");
    EXPECT_EQ(printing::defaultPrinterName(), "Office Laser");
    {
        // A nested environment overrides the default only while it lives; leaving the block brings
        // "Office Laser" back.
        printing_testing::PrinterEnvironment inner;
        inner.setDefaultPrinter(std::nullopt);
        EXPECT_EQ(printing::defaultPrinterName(), std::nullopt);
    }
    EXPECT_EQ(printing::defaultPrinterName(), "Office Laser");
}

}  // namespace

namespace {

TEST(Printers, WithoutACupsServerThereIsTheBuiltInPrinterAlone) {
    printing_testing::PrinterEnvironment env;
    // CUPS is allowed, but the server setting names a socket that does not exist, so the list
    // falls back to the built-in printer.
    env.allowCups(true);
    ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    cupsSetServer(nullptr);  // read the setting again
    EXPECT_EQ(names(), std::vector<std::string>{"PDF"});
    EXPECT_EQ(printing::defaultPrinterName(), "PDF");
    ::unsetenv("CUPS_SERVER");
    // Read again after the unset, so later tests do not keep pointing at the missing socket.
    cupsSetServer(nullptr);
}

}  // namespace
