// What a cell shows, and how wide a column must be to show it.
//
// Width model for AutoFit: every character of the shown text (a Unicode
// code point) takes the width of one digit of the standard font, which is
// the unit of ColumnWidth. A column fitted to its texts is as many
// characters wide as its longest shown text, at most 255.
#pragma once

#include <string>
#include <string_view>

#include "workbook/workbook.h"

namespace excel_server {

std::string displayText(const excel_model::CellValue& cell, std::string_view format);
double textWidth(std::string_view text);

}  // namespace excel_server
