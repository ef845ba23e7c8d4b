// Prints sheets of text cells as grids: the spreadsheet's print-out. Each sheet starts a
// page; a sheet wider or longer than the page goes on as many pages as it needs, down its
// rows first, then over its columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printing {

struct TextCell {
    std::string text;  // as displayed (UTF-8)
    bool alignRight = false;
};

// Rows of cells from the sheet's first used cell; an empty text is a blank cell.
struct TextSheet {
    std::vector<std::vector<TextCell>> rows;
};

struct TextPrintout {
    std::uint32_t error = 0;  // a Win32 error code, 0 when printed
    std::string printer;      // the printer it went to
    int pages = 0;            // 0 when there was nothing to print
};

// Prints on the default printer, as one job named documentName. With no default printer
// the result is ERROR_INVALID_PRINTER_NAME. Sheets without any text print no page.
TextPrintout printTextSheets(const std::string& documentName, const std::vector<TextSheet>& sheets);

}  // namespace printing
