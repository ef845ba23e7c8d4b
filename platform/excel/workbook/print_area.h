// The print area and print titles of a sheet as the workbook's defined names _xlnm.Print_Area
// and _xlnm.Print_Titles give them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "workbook.h"

namespace excel_model::detail {

// The rectangles of "Sheet1!$A$1:$C$9,'Other sheet'!$E:$F" (sheet names are not checked:
// the name belongs to one sheet), cut to the grid. Nothing for a text that is no list of
// ranges, such as a formula or #REF!.
std::vector<Worksheet::Bounds> parsePrintArea(std::string_view text);

struct PrintTitles {
    std::optional<std::pair<int32_t, int32_t>> rows;     // first, last
    std::optional<std::pair<int32_t, int32_t>> columns;  // first, last
};
// The rows and columns of "Sheet1!$1:$2,Sheet1!$A:$B" (either may be left out); nothing for a
// text that is no such list.
PrintTitles parsePrintTitles(std::string_view text);

}  // namespace excel_model::detail
