// What a worksheet's file says about its pages, as the print-out's layout takes it: the page
// setup, and the range that holds something to print.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "printing/sheet_pages.h"
#include "workbook/workbook.h"

namespace excel_server {

printing::SheetPageSetup printedPageSetup(const excel_model::Worksheet::PageLayout& layout);

// What rows and columns take on paper, in points (nothing for a hidden one).
struct LineSizes {
    std::function<double(int32_t)> row;
    std::function<double(int32_t)> column;
};

// From A1 to the last row and column with something to print: a shown text, a fill, a border,
// a merged area starting at such a cell, a picture (as far as it reaches, the sizes tell). A cell
// formatted and empty prints nothing and stretches nothing. Nothing for a sheet without anything
// to print.
std::optional<excel_model::Worksheet::Bounds> printedRange(const excel_model::Worksheet& sheet, const LineSizes& sizes);

}  // namespace excel_server
