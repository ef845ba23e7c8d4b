/*
 * Reads and writes A1-style references. Parsing takes an optional $, one to three letters as the
 * column, an optional $ and a row without leading zeros, and must consume the whole text. Writing
 * hands the work to the workbook model's reference text.
 */
#include "cell_address.h"

#include "grid.h"
#include "workbook/cell_reference.h"

namespace excel_server {

std::optional<CellRef> parseCellAddress(std::u16string_view text) {
    std::size_t i = 0;
    auto skipDollar = [&] {
        if (i < text.size() && text[i] == u'$') ++i;
    };
    skipDollar();
    int column = 0;
    std::size_t letters = 0;
    while (i < text.size()) {
        char16_t ch = text[i];
        if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
        if (ch < u'A' || ch > u'Z') break;
        // Four letters already exceed the grid's 16384 columns; stop counting early.
        if (++letters > 3) return std::nullopt;
        // Letters count in base 26 with A as 1: "XFD" is (24·26 + 6)·26 + 4 = 16384, the last
        // column, and "XFE" fails the check below.
        column = column * 26 + (ch - u'A' + 1);
        ++i;
    }
    if (letters == 0 || column > kColumns) return std::nullopt;
    skipDollar();
    int row = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        if (digits == 0 && text[i] == u'0') return std::nullopt;  // no leading zeros, no row 0
        if (++digits > 7) return std::nullopt;
        row = row * 10 + (text[i] - u'0');
        ++i;
    }
    // Trailing text such as "A1B" or a row past kRows gives nothing; "A" alone has no digits and
    // fails too.
    if (digits == 0 || i != text.size() || row > kRows) return std::nullopt;
    return CellRef{row, column};
}

std::string columnLetters(int column) { return excel_model::detail::columnLetters(column); }

std::string cellAddress(int row, int column) { return excel_model::detail::cellReferenceText(row, column); }

std::string rangeAddress(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    if (firstRow == lastRow && firstColumn == lastColumn) return cellAddress(firstRow, firstColumn);
    return cellAddress(firstRow, firstColumn) + ":" + cellAddress(lastRow, lastColumn);
}

}  // namespace excel_server
