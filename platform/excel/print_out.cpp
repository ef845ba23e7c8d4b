/*
 * Turns a workbook into printed pages: each worksheet goes through printedSheet, the list goes as
 * one job named after the file to the default printer or a PreviewPrinter, and a nonzero error
 * from the job becomes the application's exception.
 */
#include "print_out.h"

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/window_program.h"
#include "failures.h"
#include "print_preview.h"
#include "printed_sheet.h"

namespace excel_server {

namespace {

std::vector<printing::PrintedSheet> printedSheets(const excel_model::Workbook& workbook) {
    std::vector<printing::PrintedSheet> sheets;
    for (std::size_t i = 0; i < workbook.worksheetCount(); ++i)
        sheets.push_back(printedSheet(workbook, workbook.worksheetAt(i)));
    return sheets;
}

std::string fileName(const excel_model::Workbook& workbook) {
    return std::filesystem::path(workbook.path()).filename().string();
}

// A zero error is success; otherwise the message names the workbook's path, the printer or its
// absence, and the error number.
void raiseOnError(const printing::SheetPrintout& result, const std::string& what,
                  const excel_model::Workbook& workbook) {
    if (result.error == 0) return;
    std::string printer = result.printer.empty() ? "no default printer" : "printer '" + result.printer + "'";
    throw ExcelException("Cannot " + what + " the workbook '" + workbook.path() + "' (" + printer + ", error " +
                         std::to_string(result.error) + ").");
}

}  // namespace

void printWorkbook(const excel_model::Workbook& workbook) {
    raiseOnError(printing::printSheets(fileName(workbook), printedSheets(workbook)), "print", workbook);
}

void previewWorkbook(const excel_model::Workbook& workbook) {
    // Without a usable window program nothing is shown and nothing is raised.
    if (!desktop::windowProgramUsable()) return;
    const auto name = printing::defaultPrinterName();
    auto paper = name ? printing::findPrinter(*name) : nullptr;
    // A missing or unknown default printer reports as an invalid printer name; raiseOnError
    // throws, so the preview never runs without paper.
    if (!paper) {
        printing::SheetPrintout noPrinter;
        noPrinter.error = ERROR_INVALID_PRINTER_NAME;
        raiseOnError(noPrinter, "preview", workbook);
    }
    PreviewPrinter preview(std::move(paper), fileName(workbook) + " - Print Preview");
    raiseOnError(printing::printSheets(preview, fileName(workbook), printedSheets(workbook)), "preview", workbook);
}

}  // namespace excel_server
