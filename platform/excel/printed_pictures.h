// The pictures placed on a worksheet (its drawing's pictures, anchored to cells or to the
// sheet) as the print-out draws them over a block of the sheet's rows and columns.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "printing/sheet_cells.h"
#include "workbook/workbook.h"

namespace excel_server {

// The sizes (points) of a sheet's rows or columns: those of a block as it prints them, and any
// other; a hidden one has none.
struct SheetLines {
    int32_t first = 1;               // the block's first row or column
    std::vector<double> inBlock;     // by row or column from `first`
    std::function<double(int32_t)> size;  // of one outside the block

    // Where a row or column starts, from the block's first one (before it: negative).
    double start(int32_t line) const;
};

// The pictures that reach into the block, at their place and size from its top-left corner.
// A picture whose file is missing, too large or not one that prints is left out.
std::vector<printing::SheetPicture> printedPictures(const excel_model::Workbook& workbook,
                                                    const excel_model::Worksheet& sheet, const SheetLines& columns,
                                                    const SheetLines& rows);

}  // namespace excel_server
