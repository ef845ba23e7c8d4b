#include "print_out.h"

#include <filesystem>
#include <string>
#include <vector>

#include "cell_display.h"
#include "failures.h"
#include "printing/text_pages.h"

namespace excel_server {

namespace {

printing::TextSheet textSheet(const excel_model::Worksheet& sheet) {
    printing::TextSheet text;
    auto used = sheet.usedRange();
    if (!used) return text;
    text.rows.resize(static_cast<std::size_t>(used->lastRow - used->firstRow + 1));
    for (int row = used->firstRow; row <= used->lastRow; ++row) {
        auto& cells = text.rows[static_cast<std::size_t>(row - used->firstRow)];
        cells.resize(static_cast<std::size_t>(used->lastColumn - used->firstColumn + 1));
        for (int column = used->firstColumn; column <= used->lastColumn; ++column) {
            excel_model::CellValue cell = sheet.cell(row, column);
            if (cell.kind == excel_model::CellKind::Empty) continue;
            auto& out = cells[static_cast<std::size_t>(column - used->firstColumn)];
            out.text = displayText(cell, sheet.numberFormat(row, column));
            out.alignRight = cell.kind == excel_model::CellKind::Number;
        }
    }
    return text;
}

}  // namespace

void printWorkbook(const excel_model::Workbook& workbook) {
    std::vector<printing::TextSheet> sheets;
    for (std::size_t i = 0; i < workbook.worksheetCount(); ++i) sheets.push_back(textSheet(workbook.worksheetAt(i)));
    std::string name = std::filesystem::path(workbook.path()).filename().string();
    printing::TextPrintout result = printing::printTextSheets(name, sheets);
    if (result.error != 0) {
        std::string printer = result.printer.empty() ? "no default printer" : "printer '" + result.printer + "'";
        throw ExcelException("Cannot print the workbook '" + workbook.path() + "' (" + printer + ", error " +
                             std::to_string(result.error) + ").");
    }
}

}  // namespace excel_server
