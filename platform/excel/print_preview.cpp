/*
 * Shows a print job's pages in a window instead of printing them.
 */
#include "print_preview.h"

#include "desktop/window_program.h"

namespace excel_server {

PreviewPrinter::PreviewPrinter(std::shared_ptr<printing::Printer> paper, std::string title)
    : paper_(std::move(paper)), title_(std::move(title)) {}

std::uint32_t PreviewPrinter::print(const printing::Document& document) {
    // A job without a PDF shows nothing; the result is always zero, so no error.
    if (document.pdf) desktop::runWindowProgram({"preview", title_, document.pdf->path()});
    return 0;
}

}  // namespace excel_server
