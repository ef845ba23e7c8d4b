// Prints worksheets on paper as a spreadsheet lays them out: blocks of cells at their column
// widths and row heights, scaled, from the page margins, on as many pages as they need, down
// the rows first, then over the columns, or the other way round; pages with nothing on them
// are left out. Lengths are in points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "printing/fonts.h"
#include "printing/page_setup.h"
#include "printing/pagination.h"
#include "printing/sheet_cells.h"
#include "printing/printer.h"

namespace printing {

// A header and a footer, each as its codes (see header_footer.h), for odd pages and, where
// asked for, even pages and the first page.
struct HeaderFooterCodes {
    std::string oddHeader;
    std::string oddFooter;
    std::string evenHeader;
    std::string evenFooter;
    std::string firstHeader;
    std::string firstFooter;
    bool differentOddEven = false;
    bool differentFirst = false;
    bool scaleWithDoc = true;      // their fonts scaled as the sheet is
    bool alignWithMargins = true;  // their sides at the page margins, else at the standard ones
};

struct SheetPageSetup {
    // From the paper's edges, in inches.
    double left = 0.7;
    double right = 0.7;
    double top = 0.75;
    double bottom = 0.75;
    double header = 0.3;  // to the header's top
    double footer = 0.3;  // to the footer's bottom
    bool landscape = false;
    std::optional<Paper> paper;  // used where the printer has it, else the printer's own
    bool gridlines = false;
    bool headings = false;  // row numbers and column letters
    int scale = 100;        // percent
    std::optional<FitToPages> fit;  // instead of the scale
    bool overThenDown = false;
    bool centerHorizontally = false;
    bool centerVertically = false;
    // Pages are numbered on from the sheet before unless the sheet starts at a number of its own.
    std::optional<int> firstPageNumber;
    HeaderFooterCodes headerFooter;
};

struct PrintedSheet {
    std::string name;  // for headers and footers
    SheetPageSetup setup;
    std::vector<Font> fonts;  // the first one sets the headings, headers and footers
    double headingWidth = 0.0;   // of the row numbers' column
    double headingHeight = 0.0;  // of the column letters' row
    std::vector<SheetBlock> blocks;  // each starts a page of its own
};

struct SheetPrintout {
    std::uint32_t error = 0;  // a Win32 error code, 0 when printed
    std::string printer;      // the printer it went to
    int pages = 0;            // 0 when there was nothing to print
};

// Prints on the default printer, as one job named documentName (the file name that headers
// and footers show). With no default printer the result is ERROR_INVALID_PRINTER_NAME. A page
// on which nothing of its own rows and columns prints (titles aside) is left out.
SheetPrintout printSheets(const std::string& documentName, const std::vector<PrintedSheet>& sheets);
// The same on `printer`.
SheetPrintout printSheets(Printer& printer, const std::string& documentName,
                          const std::vector<PrintedSheet>& sheets);

}  // namespace printing
