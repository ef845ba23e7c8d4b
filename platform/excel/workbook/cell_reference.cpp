/*
 * Converts between A1-style references and one-based (row, column) pairs. Columns use letters in
 * bijective base 26, where A is 1 and Z is 26.
 */
#include "cell_reference.h"

namespace excel_model::detail {

std::optional<std::pair<int64_t, int64_t>> parseCellReference(std::string_view text) {
    std::size_t i = 0;
    int64_t column = 0;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        // At most seven letters are read.
        if (i == 7) return std::nullopt;  // beyond any sheet size
        const char upper = static_cast<char>(text[i] & ~0x20);
        // For "AB": 1, then 1*26+2 = 28.
        column = column * 26 + (upper - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == text.size()) return std::nullopt;
    int64_t row = 0;
    const std::size_t digits = i;
    for (; i < text.size(); ++i) {
        // At most twelve digits, leading zeros included, keep the row far within int64_t; row 0 is
        // refused below.
        if (text[i] < '0' || text[i] > '9' || i - digits == 12) return std::nullopt;
        row = row * 10 + (text[i] - '0');
    }
    if (row < 1) return std::nullopt;
    return std::make_pair(row, column);
}

std::string columnLetters(int64_t column) {
    std::string letters;
    while (column > 0) {
        // Subtracting one lets Z (26) give digit 25 with no carry. For 28: (27 % 26) gives B and
        // 27 / 26 leaves 1, which gives A, so "AB". Zero or less gives an empty string.
        const int64_t digit = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

std::string cellReferenceText(int64_t row, int64_t column) {
    return columnLetters(column) + std::to_string(row);
}

}  // namespace excel_model::detail
