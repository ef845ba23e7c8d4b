// The print area of a sheet as the workbook's defined name _xlnm.Print_Area gives it.
#pragma once

#include <string_view>
#include <vector>

#include "workbook.h"

namespace excel_model::detail {

// The rectangles of "Sheet1!$A$1:$C$9,'Other sheet'!$E:$F" (sheet names are not checked:
// the name belongs to one sheet), cut to the grid. Nothing for a text that is no list of
// ranges, such as a formula or #REF!.
std::vector<Worksheet::Bounds> parsePrintArea(std::string_view text);

}  // namespace excel_model::detail
