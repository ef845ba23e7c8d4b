/*
 * Builds A1-style addresses from a 1-based column count and a row that _itoa writes in decimal.
 */
#include "cellAddress.h"

#include <stdlib.h>

namespace {

const char columnAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int lastNamedColumn = 26 + 26 * 26;  // "ZZ"

std::string rowText(int row) {
    char text[34];
    return _itoa(row, text, 10);
}

}  // namespace

std::string lastCellAddress(int rows, int columns) {
    std::string address;
    if (columns >= 1 && columns <= lastNamedColumn) {
        // Column 27 gives first 1 and second 0, so "AA"; column 702 gives 26 and 25, so "ZZ".
        const int first = (columns - 1) / 26;
        const int second = (columns - 1) % 26;
        if (first > 0) address += columnAlphabet[first - 1];
        address += columnAlphabet[second];
    }
    return address + rowText(rows);
}

std::string cellAddress(const char* letters, int row) { return letters + rowText(row); }
