// What a cell shows, and how wide a column must be to show it.
//
// Width model for AutoFit: every character of the shown text (a Unicode
// code point) takes the width of one digit of the standard font, which is
// the unit of ColumnWidth. A column fitted to its texts is as many
// characters wide as its longest shown text, at most 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "workbook/workbook.h"

namespace excel_server {

// What a cell shows: its text and, where its format's section names one, a colour.
struct CellDisplay {
    std::string text;
    std::optional<uint32_t> color;  // 0xRRGGBB from [Red], [Color 10]... ; nothing when the section names none
    // A fill ("*x"): the character repeated at byte `fillAt` of the text as often as the cell's
    // width allows; empty for none. What a text needs of a column leaves it out.
    std::string fill = {};
    std::size_t fillAt = 0;
};

// `dates1904`: the workbook counts its days from 1904 (Workbook::dates1904).
CellDisplay cellDisplay(const excel_model::CellValue& cell, std::string_view format, bool dates1904);
std::string displayText(const excel_model::CellValue& cell, std::string_view format, bool dates1904);
double textWidth(std::string_view text);

}  // namespace excel_server
