// What a worksheet's file says about its pages, as the print-out's layout takes it: the page
// setup, and the range that holds something to print.
#pragma once

#include <optional>

#include "printing/sheet_pages.h"
#include "workbook/workbook.h"

namespace excel_server {

printing::SheetPageSetup printedPageSetup(const excel_model::Worksheet::PageLayout& layout);

// From A1 to the last row and column with something to print: a shown text, a fill, a border,
// a merged area starting at such a cell, a picture. A cell formatted and empty prints nothing
// and stretches nothing. Nothing for a sheet without anything to print.
std::optional<excel_model::Worksheet::Bounds> printedRange(const excel_model::Worksheet& sheet);

}  // namespace excel_server
