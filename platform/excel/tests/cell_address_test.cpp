/*
 * Tests parsing of A1-style cell addresses into one-based row and column numbers, the refusal of
 * text that is off the grid or off the syntax, and the writing of column letters and range
 * addresses. Accepted cases run up to XFD1048576 and allow lower-case letters and dollar signs.
 * Refused cases show that leading zeros, doubled dollars, spaces, ranges and full-width letters
 * are all rejected.
 */
#include "cell_address.h"

#include <gtest/gtest.h>

namespace excel_server {
namespace {

TEST(CellAddress, ReadsCellsOfTheGrid) {
    // Rows and columns are one-based: A1 is row 1, column 1, and AA follows Z as column 27.
    struct Case {
        const char16_t* text;
        int row, column;
    } cases[] = {{u"A1", 1, 1},       {u"B7", 7, 2},          {u"Z1", 1, 26},   {u"AA1", 1, 27},
                 {u"IV65536", 65536, 256}, {u"IW1", 1, 257}, {u"A65537", 65537, 1}, {u"KN1", 1, 300},
                 {u"XFD1048576", 1048576, 16384}, {u"xfd1048576", 1048576, 16384}, {u"$C$3", 3, 3}, {u"c$3", 3, 3}};
    for (const Case& c : cases) {
        auto cell = parseCellAddress(c.text);
        // The streamed length labels the failing case, because a char16_t string does not print as
        // readable text.
        ASSERT_TRUE(cell) << std::u16string(c.text).size();
        EXPECT_EQ(cell->row, c.row);
        EXPECT_EQ(cell->column, c.column);
    }
}

TEST(CellAddress, RefusesWhatIsNoCellOfTheGrid) {
    for (const char16_t* text : {u"", u"A", u"1", u"A0", u"A01", u"XFE1", u"A1048577", u"AAAA1", u"ZZZ1", u"A1:B2",
                                 u" A1", u"A1 ", u"A-1", u"1A", u"A10000000", u"$$A1", u"A$$1", u"\uFF21" u"1"}) {
        EXPECT_FALSE(parseCellAddress(text)) << std::u16string(text).size();
    }
}

TEST(CellAddress, WritesColumnLettersAndRanges) {
    EXPECT_EQ(columnLetters(1), "A");
    EXPECT_EQ(columnLetters(26), "Z");
    EXPECT_EQ(columnLetters(27), "AA");
    EXPECT_EQ(columnLetters(52), "AZ");
    EXPECT_EQ(columnLetters(256), "IV");
    EXPECT_EQ(columnLetters(702), "ZZ");
    EXPECT_EQ(columnLetters(16384), "XFD");
    EXPECT_EQ(rangeAddress(3, 2, 3, 2), "B3");
    EXPECT_EQ(rangeAddress(1, 1, 1048576, 16384), "A1:XFD1048576");
}

}  // namespace
}  // namespace excel_server
