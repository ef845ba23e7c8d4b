// A formula moved to another cell: relative references follow, everything else stays.
#include "formula_shift.h"

#include <gtest/gtest.h>

namespace excel_model::detail {
namespace {

// Each case gives a formula, a row and column offset, and the text expected from shiftedFormula.
// The cases cover $-anchored parts that stay, whole-column and whole-row ranges, quoted text and
// sheet names, function names that look like cells, structured and external references, lowercase
// input coming back in upper case, a move past row 1 or column XFD giving #REF!, and names beyond
// XFD1048576 left alone.
TEST(FormulaShift, RelativeReferencesFollowTheMove) {
    struct Case {
        const char* formula;
        int64_t rows, columns;
        const char* moved;
    } cases[] = {
        {"B1*2", 3, 0, "B4*2"},
        {"A1+B2", 1, 1, "B2+C3"},
        {"$A$1+A$1+$A1", 1, 1, "$A$1+B$1+$A2"},
        {"SUM(A1:A3)", 2, 0, "SUM(A3:A5)"},
        {"SUM(A:A)+SUM($B:C)", 5, 1, "SUM(B:B)+SUM($B:D)"},
        {"SUM(1:2)+SUM($3:4)", 1, 7, "SUM(2:3)+SUM($3:5)"},
        {"Sheet2!A1+'My Sheet'!B1", 1, 0, "Sheet2!A2+'My Sheet'!B2"},
        {"\"A1\"&A1&'it''s'!A1", 1, 0, "\"A1\"&A2&'it''s'!A2"},
        {"LOG10(A1)+ATAN2(A1,B1)", 1, 0, "LOG10(A2)+ATAN2(A2,B2)"},
        {"_xlfn.STDEV.S(A1:A2)", 1, 0, "_xlfn.STDEV.S(A2:A3)"},
        {"A1*1E+5+1.5", 1, 0, "A2*1E+5+1.5"},
        {"IF(TRUE,ROW(),0)", 1, 1, "IF(TRUE,ROW(),0)"},
        {"SUM(Table1[Col A1])+[1]Sheet1!A1", 1, 0, "SUM(Table1[Col A1])+[1]Sheet1!A2"},
        {"a1+xfd1048575", 1, 0, "A2+XFD1048576"},
        {"A2-A1", -1, 0, "A1-#REF!"},
        {"XFD1", 0, 1, "#REF!"},
        {"XFE1+AAAA1", 1, 0, "XFE1+AAAA1"},  // no cells: names
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shiftedFormula(c.formula, c.rows, c.columns), c.moved) << c.formula;
    }
}

}  // namespace
}  // namespace excel_model::detail
