// Moving a formula to another cell, as the spreadsheet moves a shared formula to each cell of
// its group: relative references follow the move, absolute ones ($A$1) stay.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace excel_model::detail {

// `formula` (as a file stores it, without "=") written `rows` rows down and `columns` columns
// right of where it stands. References in texts, quoted sheet names and structured references
// stay as they are; a reference moved off the grid becomes #REF!.
std::string shiftedFormula(std::string_view formula, int64_t rows, int64_t columns);

}  // namespace excel_model::detail
