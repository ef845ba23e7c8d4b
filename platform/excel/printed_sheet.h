// A worksheet as the application puts it on paper with the sheet's own page setup: its print
// area (else everything from A1 to the last used cell), shown rows and columns at their sizes,
// each cell's shown text in its font and alignment.
#pragma once

#include "printing/sheet_pages.h"
#include "workbook/workbook.h"

namespace excel_server {

// Nothing to print leaves the sheet without blocks.
printing::PrintedSheet printedSheet(const excel_model::Workbook& workbook,
                                    const excel_model::Worksheet& sheet);

}  // namespace excel_server
