#include "print_out.h"

#include <filesystem>
#include <string>
#include <vector>

#include "failures.h"
#include "printed_sheet.h"

namespace excel_server {

void printWorkbook(const excel_model::Workbook& workbook) {
    std::vector<printing::PrintedSheet> sheets;
    for (std::size_t i = 0; i < workbook.sheetCount(); ++i) {
        const excel_model::Sheet& sheet = workbook.sheet(i);
        if (!sheet.worksheet() || sheet.visibility() != excel_model::SheetVisibility::Visible) continue;
        sheets.push_back(printedSheet(workbook, *sheet.worksheet()));
        sheets.back().name = sheet.name();
    }
    std::string name = std::filesystem::path(workbook.path()).filename().string();
    printing::SheetPrintout result = printing::printSheets(name, sheets);
    if (result.error != 0) {
        std::string printer = result.printer.empty() ? "no default printer" : "printer '" + result.printer + "'";
        throw ExcelException("Cannot print the workbook '" + workbook.path() + "' (" + printer + ", error " +
                             std::to_string(result.error) + ").");
    }
}

}  // namespace excel_server
