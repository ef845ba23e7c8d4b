// Prints worksheets on paper as a spreadsheet lays them out: blocks of cells at their column
// widths and row heights, from the page margins, on as many pages as they need, down the rows
// first, then over the columns. Lengths are in points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "printing/fonts.h"
#include "printing/page_setup.h"
#include "printing/sheet_cells.h"

namespace printing {

struct SheetPageSetup {
    // From the paper's edges, in inches.
    double left = 0.7;
    double right = 0.7;
    double top = 0.75;
    double bottom = 0.75;
    bool landscape = false;
    std::optional<Paper> paper;  // used where the printer has it, else the printer's own
    bool gridlines = false;
    bool headings = false;  // row numbers and column letters
};

struct PrintedSheet {
    SheetPageSetup setup;
    std::vector<Font> fonts;  // the first one sets the headings
    double headingWidth = 0.0;   // of the row numbers' column
    double headingHeight = 0.0;  // of the column letters' row
    std::vector<SheetBlock> blocks;  // each starts a page of its own
};

struct SheetPrintout {
    std::uint32_t error = 0;  // a Win32 error code, 0 when printed
    std::string printer;      // the printer it went to
    int pages = 0;            // 0 when there was nothing to print
};

// Prints on the default printer, as one job named documentName. With no default printer the
// result is ERROR_INVALID_PRINTER_NAME. Blocks without rows or columns print no page.
SheetPrintout printSheets(const std::string& documentName, const std::vector<PrintedSheet>& sheets);

}  // namespace printing
