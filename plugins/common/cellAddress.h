// A1-style cell addresses for the two corners of a worksheet range.
#pragma once

#include <string>

// The address of the bottom-right cell of a rows x columns block whose top-left
// cell is "A1", for example (500, 52) gives "AZ500". Columns 1 to 702 have one
// or two letters; a column count outside that range has no name, so the
// address then has no letters at all and names no cell (Excel refuses it).
std::string lastCellAddress(int rows, int columns);

// The given column letters followed by the decimal row number: ("C", 513) gives "C513".
std::string cellAddress(const char* letters, int row);
