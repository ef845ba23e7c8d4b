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
#include "printing/printer.h"

namespace printing {

enum class HorizontalPlace { Left, Center, Right };
enum class VerticalPlace { Bottom, Top, Center };

struct SheetCell {
    std::size_t row = 0;     // index into the block's rows
    std::size_t column = 0;  // index into the block's columns
    std::string text;        // as shown (UTF-8)
    std::size_t font = 0;    // index into the sheet's fonts
    HorizontalPlace horizontal = HorizontalPlace::Left;
    VerticalPlace vertical = VerticalPlace::Bottom;
    // A text too long for its cell runs on over empty neighbours on the side its alignment
    // leaves open, and is cut off at the first that holds something. Anything else (a number)
    // is cut off at its own cell.
    bool runsOn = true;
};

// A row (its height) or a column (its width), with its heading ("12", "AB").
struct SheetLine {
    double size = 0.0;
    std::string heading;
};

// A rectangle of the sheet as printed: its shown rows and columns, and its cells.
struct SheetBlock {
    std::vector<SheetLine> rows;
    std::vector<SheetLine> columns;
    std::vector<SheetCell> cells;
};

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
// The same on `printer`.
SheetPrintout printSheets(Printer& printer, const std::string& documentName,
                          const std::vector<PrintedSheet>& sheets);

}  // namespace printing
