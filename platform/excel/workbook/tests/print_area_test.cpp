/*
 * Table-driven checks of the two defined-name parsers: parsePrintArea turns a print-area formula
 * into a list of grid bounds, and parsePrintTitles turns a print-titles formula into optional row
 * and column spans. Each failed expectation streams the case's text, so a report names the input
 * that broke.
 */
#include "workbook/print_area.h"

#include <gtest/gtest.h>

namespace excel_model::detail {
namespace {

using Bounds = Worksheet::Bounds;

TEST(PrintArea, RangesOfTheDefinedName) {
    // Bounds read first row, first column, last row, last column, all one-based: "$C$9:$A$1" is
    // reordered to {1, 1, 9, 3}, and any text the parser cannot take gives an empty list, not an
    // exception.
    const struct {
        const char* text;
        std::vector<Bounds> areas;
    } cases[] = {
        {"Sheet1!$A$1:$C$9", {{1, 1, 9, 3}}},
        {"Sheet1!$C$9:$A$1", {{1, 1, 9, 3}}},
        {"'Q1, sales!'!$B$2", {{2, 2, 2, 2}}},  // quoted: its comma and '!' are the name's
        {"'It''s'!$A$1:$B$2,'It''s'!$D:$E", {{1, 1, 2, 2}, {1, 4, Worksheet::kRows, 5}}},
        {"Sheet1!$3:$5", {{3, 1, 5, Worksheet::kColumns}}},
        {"$A$1:$XFE$2", {{1, 1, 2, Worksheet::kColumns}}},  // cut to the grid
        {"Sheet1!#REF!", {}},
        {"Sheet1!$A:$3", {}},
        {"OFFSET(Sheet1!$A$1,0,0)", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsePrintArea(c.text), c.areas) << c.text;
}

TEST(PrintArea, RowsAndColumnsOfThePrintTitles) {
    using Span = std::optional<std::pair<int32_t, int32_t>>;
    // Whole rows give rows only and whole columns give columns only; "$C:$A" is reordered to 1-3.
    const struct {
        const char* text;
        Span rows, columns;
    } cases[] = {
        {"Sheet1!$1:$2,Sheet1!$A:$B", std::pair{1, 2}, std::pair{1, 2}},
        {"'My, sheet'!$C:$A", std::nullopt, std::pair{1, 3}},
        {"Sheet1!$4:$4", std::pair{4, 4}, std::nullopt},
        {"Sheet1!$A$1:$B$2", std::nullopt, std::nullopt},  // a block is neither
        {"Sheet1!#REF!", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const PrintTitles titles = parsePrintTitles(c.text);
        EXPECT_EQ(titles.rows, c.rows) << c.text;
        EXPECT_EQ(titles.columns, c.columns) << c.text;
    }
}

}  // namespace
}  // namespace excel_model::detail
