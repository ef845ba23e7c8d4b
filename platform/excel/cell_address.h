// A1-style cell references of the grid (A1 to XFD1048576).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace excel_server {

struct CellRef {
    int row;     // 1-based
    int column;  // 1-based
};

// Reads one cell reference such as "B7", "xfd1048576" or "$A$1" (letters in
// either case, optional absolute markers). Anything else, including a
// reference beyond the grid, gives nothing.
std::optional<CellRef> parseCellAddress(std::u16string_view text);

// "A", "Z", "AA", ... "XFD" for columns 1 to 16384.
std::string columnLetters(int column);

// "B7" for row 7, column 2.
std::string cellAddress(int row, int column);

// "B7" for a single cell, "A1:C3" for a block.
std::string rangeAddress(int firstRow, int firstColumn, int lastRow, int lastColumn);

}  // namespace excel_server
