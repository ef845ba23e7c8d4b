// Ranges: addresses, values in and out, clearing, resizing, columns,
// number formats and widths.
#include <cmath>
#include <limits>

#include "cell_address.h"
#include "excel_fixture.h"
#include "grid.h"

namespace excel_tests {
namespace {

using excel_model::CellKind;
using excel_model::CellValue;
using excel_model::ErrorValue;
using excel_testing::kExcelErrorCode;
using excel_server::kColumns;
using excel_server::kRows;

// Fixture for range calls on the first sheet of the fixture workbook; the sheet's Ref is dropped
// before the workbook's so that both references are released before the base TearDown runs.
class Ranges : public ExcelTest {
protected:
    void SetUp() override {
        ExcelTest::SetUp();
        workbook_ = open(fixturePath());
        header_ = sheet(workbook_.get(), 1);
        // Every test reaches cells through this sheet, so a missing sheet stops the test before
        // any call.
        ASSERT_TRUE(header_);
    }
    void TearDown() override {
        header_.reset();
        workbook_.reset();
        ExcelTest::TearDown();
    }
    // Both overloads go through the sheet's Range member with two corners, so a single cell is a
    // range whose corners are the same address.
    Ref cells(const std::string& first, const std::string& last) { return range(header_.get(), first, last); }
    Ref cells(const std::string& one) { return range(header_.get(), one, one); }
    // Returns only the HRESULT of the Value put; exception details are dropped, so tests that
    // check descriptions call call() themselves.
    HRESULT put(const std::string& first, const std::string& last, const Var& value) {
        Ref target = cells(first, last);
        return call(target.get(), dispid::Value, kPut, {value}).status;
    }
    Outcome get(const std::string& first, const std::string& last) {
        Ref target = cells(first, last);
        return call(target.get(), dispid::Value, kGet);
    }
    // The model of the first sheet; tests read and set cells here directly to check what the
    // automation calls did, or to set up a state without going through them.
    excel_model::Worksheet& sheet1() { return modelSheet(0); }

    Ref workbook_;
    Ref header_;
};

// Corners may come in any order, in lower case or with dollar signs; each pair names B2:C4, which
// is 3 rows (2 to 4) by 2 columns (B and C), so the array's upper bounds are 3 and 2 from a lower
// bound of 1.
TEST_F(Ranges, AnyTwoCornersGiveTheSameBlock) {
    for (auto [first, last] : {std::pair{"B2", "C4"}, {"C4", "B2"}, {"B4", "C2"}, {"c2", "$B$4"}}) {
        Outcome value = get(first, last);
        ASSERT_EQ(value.status, S_OK);
        const VARIANT& v = value.result.get();
        ASSERT_EQ(v.vt, VT_ARRAY | VT_VARIANT);
        LONG upper1 = 0, upper2 = 0;
        SafeArrayGetUBound(v.parray, 1, &upper1);
        SafeArrayGetUBound(v.parray, 2, &upper2);
        EXPECT_EQ(upper1, 3) << first << ":" << last;
        EXPECT_EQ(upper2, 2) << first << ":" << last;
    }
    // Cell2 left out: the range is Cell1 alone.
    Ref one(object(header_.get(), dispid::Range, {text("B1"), omitted()}));
    // B1 holds 12.5 in the fixture, so this double shows that the range was B1 alone and not a
    // block.
    EXPECT_EQ(call(one.get(), dispid::Value, kGet).result.get().dblVal, 12.5);
}

// Each case names the corner at fault in 'bad', and the exception's description must quote it; the
// result stays VT_EMPTY rather than holding a partial range.
TEST_F(Ranges, AnAddressThatIsMalformedOrBeyondTheGridRaisesAnException) {
    struct Case {
        const char* first;
        const char* last;
        const char* bad;
    } cases[] = {{"A0", "B2", "A0"},         {"A1", "XFE1", "XFE1"},   {"A1048577", "A1", "A1048577"},
                 {"", "A1", ""},             {"A1", "A1:B2", "A1:B2"}, {"R1C1", "A1", "R1C1"},
                 {"A1", "Sheet1!A1", "Sheet1!A1"}};
    for (auto [first, last, bad] : cases) {
        Outcome outcome = call(header_.get(), dispid::Range, kGet, {text(first), text(last)});
        EXPECT_EQ(outcome.status, DISP_E_EXCEPTION) << first << " " << last;
        EXPECT_EQ(outcome.scode, kExcelErrorCode);
        EXPECT_NE(outcome.description.find("'" + std::string(bad) + "'"), std::string::npos) << outcome.description;
        EXPECT_EQ(outcome.result.get().vt, VT_EMPTY);
    }
    // XFD1048576 is the last cell of the grid, so these corners succeed while XFE1 and A1048577,
    // one past it in each direction, fail.
    EXPECT_TRUE(cells("A1", "XFD1048576"));
}

// A single cell gives a plain VARIANT of its own type rather than a 1 x 1 array; the fixture's row
// 1 holds one cell of each kind from A1 to E1.
TEST_F(Ranges, OneCellGivesItsValueItself) {
    struct Case {
        const char* cell;
        VARTYPE type;
    } cases[] = {{"A1", VT_BSTR}, {"B1", VT_R8}, {"C1", VT_BOOL}, {"D1", VT_ERROR}, {"E1", VT_EMPTY}};
    for (const Case& c : cases) {
        Outcome value = get(c.cell, c.cell);
        ASSERT_EQ(value.status, S_OK);
        EXPECT_EQ(value.result.get().vt, c.type) << c.cell;
    }
    EXPECT_EQ(textOf(get("A1", "A1").result.get()), "Caption");
    EXPECT_EQ(get("B1", "B1").result.get().dblVal, 12.5);
    EXPECT_EQ(get("C1", "C1").result.get().boolVal, VARIANT_TRUE);
    EXPECT_EQ(get("D1", "D1").result.get().scode, static_cast<SCODE>(0x800A07FAu));  // #N/A, 2042
}

// The array's dimension 1 is rows and dimension 2 is columns, both counting from 1, so A1:D2 has
// upper bounds 2 and 4.
TEST_F(Ranges, ABlockGivesATwoDimensionalArrayFromOneRowsFirst) {
    Outcome value = get("A1", "D2");
    ASSERT_EQ(value.status, S_OK);
    const VARIANT& v = value.result.get();
    ASSERT_EQ(v.vt, VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(SafeArrayGetDim(v.parray), 2u);
    LONG lower1 = 0, lower2 = 0, upper1 = 0, upper2 = 0;
    SafeArrayGetLBound(v.parray, 1, &lower1);
    SafeArrayGetLBound(v.parray, 2, &lower2);
    SafeArrayGetUBound(v.parray, 1, &upper1);
    SafeArrayGetUBound(v.parray, 2, &upper2);
    EXPECT_EQ(lower1, 1);
    EXPECT_EQ(lower2, 1);
    EXPECT_EQ(upper1, 2);  // rows
    EXPECT_EQ(upper2, 4);  // columns
    // SafeArrayGetElement copies the element into the Var, whose destructor clears it; the indexes
    // go in dimension order, row first.
    auto element = [&](LONG row, LONG column) {
        Var out;
        LONG indexes[2] = {row, column};
        SafeArrayGetElement(v.parray, indexes, &out);
        return out;
    };
    EXPECT_EQ(textOf(element(1, 1).get()), "Caption");
    EXPECT_EQ(element(1, 2).get().dblVal, 12.5);
    EXPECT_EQ(textOf(element(2, 1).get()), "hello");
    EXPECT_EQ(element(2, 2).get().dblVal, 3.14159);
    EXPECT_EQ(element(1, 4).get().vt, VT_ERROR);
    EXPECT_EQ(element(2, 4).get().vt, VT_EMPTY);
}

TEST_F(Ranges, ABlockWhoseValuesNeedMoreThanAWorkbookMayHoldIsRefusedAsMemoryRunningOut) {
    // 100000 x 702 values take 1.1 GB as VARIANTs; the plug-ins' largest block, 268 MB, comes out.
    EXPECT_EQ(get("A1", "ZZ100000").status, E_OUTOFMEMORY);
    // IV65536 is 256 columns by 65536 rows, 16777216 VARIANTs of 16 bytes, the 268 MB block that
    // must still come out.
    EXPECT_EQ(get("A1", "IV65536").status, S_OK);
}

// A scalar put on a block writes the same value into all six cells of B3:C5; row 6 shows that
// nothing is written past the block.
TEST_F(Ranges, OneValueFillsEveryCell) {
    ASSERT_EQ(put("B3", "C5", number(7)), S_OK);
    for (int row = 3; row <= 5; ++row)
        for (int column = 2; column <= 3; ++column) EXPECT_EQ(sheet1().cell(row, column), CellValue::fromNumber(7));
    EXPECT_EQ(sheet1().cell(6, 2).kind, CellKind::Empty);
}

// Each case starts with text in A10, so an empty result shows the cell was cleared and not left as
// it was.
TEST_F(Ranges, ScalarValuesBecomeCells) {
    struct Case {
        const char* what;
        Var value;
        CellValue cell;
    } cases[] = {
        {"double", number(-2.5), CellValue::fromNumber(-2.5)},
        {"short", i2(12), CellValue::fromNumber(12)},
        {"long", i4(-70000), CellValue::fromNumber(-70000)},
        {"true", boolean(true), CellValue::fromBoolean(true)},
        {"false", boolean(false), CellValue::fromBoolean(false)},
        {"error as the application sends it", error(static_cast<SCODE>(0x800A07E7u)),
         CellValue::fromError(ErrorValue::Ref)},
        {"error as a bare code", error(2007), CellValue::fromError(ErrorValue::Div0)},
        {"empty", Var(), CellValue::empty()},
        {"NaN", number(std::nan("")), CellValue::fromError(ErrorValue::Num)},
        {"infinity", number(std::numeric_limits<double>::infinity()), CellValue::fromError(ErrorValue::Num)},
        {"minus infinity", number(-std::numeric_limits<double>::infinity()), CellValue::fromError(ErrorValue::Num)},
    };
    // The error cases take the same code either with the 0x800A0000 prefix above it or bare, and
    // non-finite doubles become #NUM! rather than being stored.
    for (Case& c : cases) {
        sheet1().setCell(10, 1, CellValue::fromText("before"));
        ASSERT_EQ(put("A10", "A10", c.value), S_OK) << c.what;
        EXPECT_EQ(sheet1().cell(10, 1), c.cell) << c.what;
    }
    // E_FAIL is not a cell error in either form, so the put is refused as a type mismatch.
    EXPECT_EQ(put("A10", "A10", error(E_FAIL)), DISP_E_TYPEMISMATCH);
}

// Texts are parsed as if typed into a General cell: thousands separators, percents and currency
// signs give numbers and also set a matching format, while a leading apostrophe forces text and is
// itself dropped.
TEST_F(Ranges, TextsAreTakenAsTypedInput) {
    struct Case {
        const char* text;
        CellValue cell;
        const char* format;  // the General cell's format afterwards
    } cases[] = {
        {"3", CellValue::fromNumber(3), "General"},
        {" -1.5e2 ", CellValue::fromNumber(-150), "General"},
        {"1,000", CellValue::fromNumber(1000), "#,##0"},
        {"1,234.5", CellValue::fromNumber(1234.5), "#,##0.00"},
        {"50%", CellValue::fromNumber(0.5), "0%"},
        {"$5", CellValue::fromNumber(5), "\"$\"#,##0"},
        {"-$2.50", CellValue::fromNumber(-2.5), "\"$\"#,##0.00"},
        {"TRUE", CellValue::fromBoolean(true), "General"},
        {"false", CellValue::fromBoolean(false), "General"},
        {"'007", CellValue::fromText("007"), "General"},
        {"'", CellValue::empty(), "General"},
        {"", CellValue::empty(), "General"},
        {"=1+1", CellValue::fromText("=1+1"), "General"},
        {"2024-01-01", CellValue::fromText("2024-01-01"), "General"},
        {"1,00", CellValue::fromText("1,00"), "General"},
        {"#N/A", CellValue::fromText("#N/A"), "General"},
        {"  ", CellValue::fromText("  "), "General"},
        {"Grüße", CellValue::fromText("Grüße"), "General"},
    };
    // A11 is reset to text and to General before each case, so each format checked afterwards
    // comes from that case's text alone.
    for (const Case& c : cases) {
        sheet1().setCell(11, 1, CellValue::fromText("before"));
        sheet1().setNumberFormat(11, 1, 11, 1, "General");
        ASSERT_EQ(put("A11", "A11", text(c.text)), S_OK) << c.text;
        EXPECT_EQ(sheet1().cell(11, 1), c.cell) << "'" << c.text << "'";
        EXPECT_EQ(sheet1().numberFormat(11, 1), c.format) << "'" << c.text << "'";
    }
}

// B2 carries the format 0.000 and C2 the text format @; a text put parses into B2 as usual but is
// stored in C2 exactly as given, apostrophe included.
TEST_F(Ranges, AFormattedCellKeepsItsFormatAndATextCellTakesTheTextAsItIs) {
    struct Case {
        const char* cell;
        const char* text;
        CellValue value;
    } cases[] = {
        {"B2", "50%", CellValue::fromNumber(0.5)},     {"B2", "$1,000", CellValue::fromNumber(1000)},
        {"B2", "42", CellValue::fromNumber(42)},       {"C2", "42", CellValue::fromText("42")},
        {"C2", "TRUE", CellValue::fromText("TRUE")},   {"C2", "'x", CellValue::fromText("'x")},
        {"C2", "1,000", CellValue::fromText("1,000")},
    };
    ASSERT_EQ(sheet1().numberFormat(2, 2), "0.000");
    ASSERT_EQ(sheet1().numberFormat(2, 3), "@");
    for (const Case& c : cases) {
        ASSERT_EQ(put(c.cell, c.cell, text(c.text)), S_OK) << c.text;
        // The address is parsed back into a row and a column to find the model cell; the case
        // addresses are valid, so the optional is dereferenced unchecked.
        auto at = *excel_server::parseCellAddress(excel_tests::widen(c.cell));
        EXPECT_EQ(sheet1().cell(at.row, at.column), c.value) << c.cell << " '" << c.text << "'";
    }
    // The puts never change either cell's format, not even when a percent or currency text is
    // parsed in B2.
    EXPECT_EQ(sheet1().numberFormat(2, 2), "0.000");
    EXPECT_EQ(sheet1().numberFormat(2, 3), "@");
}

// 2.2251e-308 is just above the smallest normal double, so it is kept, while -2.2e-308 and 1e-310
// fall below it and become zero; column 4 is the only one that keeps its value.
TEST_F(Ranges, NumbersNearerZeroThanTheSmallestACellHoldsBecomeZero) {
    const double kept = 2.2251e-308;
    Var values = variantArray(1, 7, {number(-0.0), number(1e-310), number(-2.2e-308), number(kept), text("-0"),
                                     text("1e-320"), text("-0.0%")});
    // Texts take the same path as doubles: "-0", "1e-320" and "-0.0%" also end as zero, and every
    // zero is stored without its sign.
    ASSERT_EQ(put("A43", "G43", values), S_OK);
    for (int column = 1; column <= 7; ++column) {
        const CellValue cell = sheet1().cell(43, column);
        ASSERT_EQ(cell.kind, CellKind::Number) << column;
        EXPECT_EQ(cell.number, column == 4 ? kept : 0.0) << column;
        EXPECT_FALSE(std::signbit(cell.number)) << column;
    }
    // The VT_R8 array path follows the same rule: -0.0 loses its sign and -4e-320 becomes zero.
    Var doubles = doubleArray(1, 2, {-0.0, -4e-320});
    ASSERT_EQ(put("A44", "B44", doubles), S_OK);
    EXPECT_FALSE(std::signbit(sheet1().cell(44, 1).number));
    EXPECT_EQ(sheet1().cell(44, 2), CellValue::fromNumber(0));
}

// Texts are limited to 32767 UTF-16 code units; a leading apostrophe is dropped before the limit
// applies, so 32767 units survive after it.
TEST_F(Ranges, ALongerTextIsCutAt32767Characters) {
    struct Case {
        std::u16string text;
        std::size_t kept;  // UTF-16 code units
    } cases[] = {
        {std::u16string(32767, u'a'), 32767},
        {std::u16string(40000, u'b'), 32767},
        // A pair that the limit would split goes whole.
        {std::u16string(32766, u'c') + u"\U0001F600" + u"d", 32766},
        {u"'" + std::u16string(32767, u'e'), 32767},
    };
    // For the surrogate case, the pair would take units 32767 and 32768, so the pair and
    // everything after it is dropped, leaving 32766 units.
    for (const Case& c : cases) {
        Var value;
        value.get().vt = VT_BSTR;
        // The BSTR belongs to the Var and is freed when the Var clears; SysAllocStringLen keeps
        // the exact length, which std::u16string data alone would not carry.
        value.get().bstrVal = SysAllocStringLen(c.text.data(), static_cast<UINT>(c.text.size()));
        ASSERT_EQ(put("A45", "A45", value), S_OK);
        Outcome back = get("A45", "A45");
        ASSERT_EQ(back.result.get().vt, VT_BSTR);
        EXPECT_EQ(SysStringLen(back.result.get().bstrVal), c.kept);
        // The expected text skips the apostrophe when the input starts with one, since that
        // character is not stored.
        const std::u16string_view expected = std::u16string_view(c.text).substr(c.text[0] == u'\'' ? 1 : 0, c.kept);
        EXPECT_EQ(std::u16string_view(back.result.get().bstrVal, c.kept), expected);
    }
}

// Date formats give VT_DATE and currency formats VT_CY; any format that can give neither, or a
// serial outside what a date or a currency can carry, leaves the number as VT_R8.
TEST_F(Ranges, DateAndCurrencyFormatsGiveDatesAndCurrencyAmounts) {
    struct Case {
        const char* format;
        double number;
        VARTYPE type;
        double value;  // the date, the amount, or the number itself
    } cases[] = {
        {"mm-dd-yy", 45292.25, VT_DATE, 45292.25},
        {"yyyy-mm-dd hh:mm", 61, VT_DATE, 61},
        {"h:mm AM/PM", 0.5, VT_DATE, 0.5},
        {"[h]:mm:ss", 0.75, VT_DATE, 0.75},
        {"[$-409]d-mmm", 45000, VT_DATE, 45000},
        // Before March 1900 the sheet counts a 29 February 1900 that DATE does not.
        {"d-mmm-yy", 1, VT_DATE, 2},
        {"d-mmm-yy", 59.5, VT_DATE, 60.5},
        {"d-mmm-yy", 60, VT_R8, 60},
        {"mm-dd-yy", -1, VT_R8, -1},
        {"mm-dd-yy", 2958466, VT_R8, 2958466},
        {"\"$\"#,##0.00_);(\"$\"#,##0.00)", 1.23456, VT_CY, 1.2346},
        {"$#,##0", -7, VT_CY, -7},
        {"\\$0.00", 1.00004, VT_CY, 1.0},
        {"[$\u20ac-407]#,##0.00", 2.5, VT_CY, 2.5},
        {"_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)", 3, VT_CY, 3},
        {"\"$\"#,##0", 1e16, VT_R8, 1e16},
        {"[$-409]0.00", 2, VT_R8, 2},
        {"0.00E+00", 2, VT_R8, 2},
        {"\"day\" 0", 2, VT_R8, 2},
        {"[Red]0.0", 2, VT_R8, 2},
        {"General", 2, VT_R8, 2},
        {"@", 2, VT_R8, 2},
    };
    // Currency is rounded to four decimals: 1.23456 comes back as 1.2346 and 1.00004 as 1.0; 1e16
    // is past what a CY can hold, so it stays a double.
    for (const Case& c : cases) {
        sheet1().setNumber(46, 1, c.number);
        sheet1().setNumberFormat(46, 1, 46, 1, c.format);
        Outcome back = get("A46", "A46");
        const VARIANT& v = back.result.get();
        ASSERT_EQ(v.vt, c.type) << c.format << " " << c.number;
        // A CY holds the amount times 10000 in its int64, so dividing gives the amount.
        const double value = v.vt == VT_DATE ? v.date : v.vt == VT_CY ? v.cyVal.int64 / 10000.0 : v.dblVal;
        EXPECT_EQ(value, c.value) << c.format << " " << c.number;
    }
    // In a block, each cell by its own format.
    sheet1().setNumberFormat(46, 2, 46, 2, "0.000");
    // After the loop, A46 keeps the @ format and the number 2, so it gives VT_R8 like B46, while
    // D46 was set as text in the model and is not parsed.
    sheet1().setNumber(46, 2, 1);
    sheet1().setNumberFormat(46, 3, 46, 3, "mm-dd-yy");
    sheet1().setNumber(46, 3, 45292);
    sheet1().setCell(46, 4, CellValue::fromText("$5"));
    Outcome block = get("A46", "D46");
    ASSERT_EQ(block.result.get().vt, VT_ARRAY | VT_VARIANT);
    VARTYPE types[4] = {};
    for (LONG column = 1; column <= 4; ++column) {
        LONG indexes[2] = {1, column};
        Var element;
        SafeArrayGetElement(block.result.get().parray, indexes, &element.get());
        types[column - 1] = element.get().vt;
    }
    EXPECT_EQ(types[0], VT_R8);
    EXPECT_EQ(types[1], VT_R8);
    EXPECT_EQ(types[2], VT_DATE);
    EXPECT_EQ(types[3], VT_BSTR);
}

// In the 1904 date system, serial 0 is 1 January 1904; VT_DATE counts days from 30 December 1899,
// so that day is 1462.
TEST_F(Ranges, AWorkbookCountingFrom1904GivesTheDayItsSerialNames) {
    ScratchFolder folder;
    const std::string path = folder.file("1904.xlsx");
    std::string output;
    ASSERT_EQ(runWorkbooksScript({"dates1904", path}, &output), 0) << output;
    Ref workbook = open(path);
    Ref sheet = ExcelTest::sheet(workbook.get(), 1);
    excel_model::Worksheet& model = modelSheet(0, 1);
    model.setNumberFormat(1, 1, 2, 1, "yyyy-mm-dd");
    model.setNumber(1, 1, 0);   // 1 January 1904
    model.setNumber(2, 1, -1);  // before the first day
    Ref first = range(sheet.get(), "A1", "A1");
    Outcome day = call(first.get(), dispid::Value, kGet);
    ASSERT_EQ(day.result.get().vt, VT_DATE);
    EXPECT_EQ(day.result.get().date, 1462);
    Ref second = range(sheet.get(), "A2", "A2");
    // A negative serial names no day in this system, so the cell gives a plain double.
    EXPECT_EQ(call(second.get(), dispid::Value, kGet).result.get().vt, VT_R8);
}

// Whatever the lower bounds, the element at them lands in the top-left cell; an empty element
// clears its cell, and cells the 2 x 2 values don't reach in the 3 x 3 block get #N/A.
TEST_F(Ranges, AnArrayFillsFromTheTopLeftAndMissingCellsGetNA) {
    // 2 x 2 values on a 3 x 3 block; bounds as the caller chose them.
    for (auto [rowLower, columnLower] : {std::pair{0, 0}, {1, 1}, {5, -3}}) {
        Var values = variantArray(2, 2, {number(1), text("two"), Var(), boolean(true)}, rowLower, columnLower);
        ASSERT_EQ(put("A20", "C22", values), S_OK);
        EXPECT_EQ(sheet1().cell(20, 1), CellValue::fromNumber(1));
        EXPECT_EQ(sheet1().cell(20, 2), CellValue::fromText("two"));
        EXPECT_EQ(sheet1().cell(21, 1), CellValue::empty());
        EXPECT_EQ(sheet1().cell(21, 2), CellValue::fromBoolean(true));
        for (auto [row, column] : {std::pair{20, 3}, {21, 3}, {22, 1}, {22, 2}, {22, 3}})
            EXPECT_EQ(sheet1().cell(row, column), CellValue::fromError(ErrorValue::NA)) << row << "," << column;
    }
}

// Elements are taken rows first: a 3 x 3 array on B30:C31 writes 1, 2 into row 30 and 4, 5 into
// row 31; the third row and the third column are dropped, and D30 and B32 stay empty.
TEST_F(Ranges, ElementsBeyondTheRangeAreDropped) {
    Var values = doubleArray(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_EQ(put("B30", "C31", values), S_OK);
    EXPECT_EQ(sheet1().cell(30, 2), CellValue::fromNumber(1));
    EXPECT_EQ(sheet1().cell(30, 3), CellValue::fromNumber(2));
    EXPECT_EQ(sheet1().cell(31, 2), CellValue::fromNumber(4));
    EXPECT_EQ(sheet1().cell(31, 3), CellValue::fromNumber(5));
    EXPECT_EQ(sheet1().cell(30, 4).kind, CellKind::Empty);
    EXPECT_EQ(sheet1().cell(32, 2).kind, CellKind::Empty);
}

// Lower bounds 3 and 7 still map to A40; NaN and infinity in a VT_R8 array become #NUM!, just as
// they do as single values.
TEST_F(Ranges, ADoubleArrayStoresNonFiniteNumbersAsNUM) {
    double nan = std::nan("");
    Var values = doubleArray(1, 3, {nan, std::numeric_limits<double>::infinity(), 0.25}, 3, 7);
    ASSERT_EQ(put("A40", "C40", values), S_OK);
    EXPECT_EQ(sheet1().cell(40, 1), CellValue::fromError(ErrorValue::Num));
    EXPECT_EQ(sheet1().cell(40, 2), CellValue::fromError(ErrorValue::Num));
    EXPECT_EQ(sheet1().cell(40, 3), CellValue::fromNumber(0.25));
}

// A single dimension of three doubles fills one row, A41 to C41, with 10, 20 and 30; the Var owns
// the array and frees it when it clears.
TEST_F(Ranges, AOneDimensionalArrayIsARow) {
    SAFEARRAYBOUND bound{3, 0};
    SAFEARRAY* array = SafeArrayCreate(VT_R8, 1, &bound);
    for (LONG i = 0; i < 3; ++i) {
        double value = 10.0 * (i + 1);
        SafeArrayPutElement(array, &i, &value);
    }
    Var row;
    row.get().vt = VT_ARRAY | VT_R8;
    row.get().parray = array;
    ASSERT_EQ(put("A41", "C41", row), S_OK);
    EXPECT_EQ(sheet1().cell(41, 3), CellValue::fromNumber(30));
}

// The AddRef balances the Release that clearing the Var makes on pdispVal; the object element
// makes the whole put fail, so even A42, whose element would fit, stays empty.
TEST_F(Ranges, AnArrayWithAnElementNoCellHoldsChangesNothing) {
    Var object;
    object.get().vt = VT_DISPATCH;
    object.get().pdispVal = header_.get();
    header_->AddRef();
    Var values = variantArray(1, 2, {number(1), object});
    Ref target = cells("A42", "B42");
    Outcome outcome = call(target.get(), dispid::Value, kPut, {values});
    EXPECT_EQ(outcome.status, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(sheet1().cell(42, 1).kind, CellKind::Empty);

    // A three-dimensional array and a two-dimensional VT_BSTR array are refused in the same way.
    SAFEARRAYBOUND bounds[3] = {{1, 0}, {1, 0}, {1, 0}};
    Var cube;
    cube.get().vt = VT_ARRAY | VT_VARIANT;
    cube.get().parray = SafeArrayCreate(VT_VARIANT, 3, bounds);
    EXPECT_EQ(call(target.get(), dispid::Value, kPut, {cube}).status, DISP_E_TYPEMISMATCH);
    SAFEARRAYBOUND pair[2] = {{1, 0}, {2, 0}};
    Var texts;
    texts.get().vt = VT_ARRAY | VT_BSTR;
    texts.get().parray = SafeArrayCreate(VT_BSTR, 2, pair);
    EXPECT_EQ(call(target.get(), dispid::Value, kPut, {texts}).status, DISP_E_TYPEMISMATCH);
    // The refused puts must not mark the workbook as changed.
    EXPECT_TRUE(state().workbooks[0]->saved);
}

// Clearing empties all four values of A1:B2, but B2 keeps its 0.000 format and C1, just outside,
// keeps its TRUE.
TEST_F(Ranges, ClearContentsClearsValuesAndKeepsFormats) {
    Ref target = cells("A1", "B2");
    ASSERT_EQ(call(target.get(), dispid::ClearContents, kMethod).status, S_OK);
    for (auto [row, column] : {std::pair{1, 1}, {1, 2}, {2, 1}, {2, 2}})
        EXPECT_EQ(sheet1().cell(row, column).kind, CellKind::Empty);
    EXPECT_EQ(sheet1().numberFormat(2, 2), "0.000");
    EXPECT_EQ(sheet1().cell(1, 3), CellValue::fromBoolean(true));
}

// Resize starts from B2, the top-left of B2:C3; an omitted count keeps the range's own count of 2,
// and doubles are accepted as counts, while zero, negative or off-grid counts are refused with the
// original address in the message.
TEST_F(Ranges, ResizeKeepsTheTopLeftAndRefusesSizesOffTheGrid) {
    struct Case {
        Var rows, columns;
        const char* last;  // bottom-right cell of the result, or null for a refusal
    } cases[] = {
        {i4(3), i4(4), "E4"},        {i4(1), i4(1), "B2"},      {omitted(), i4(1), "B3"},
        {i2(2), omitted(), "C3"},    {number(2.0), number(3.0), "D3"},
        {i4(65535), i4(255), "IV65536"}, {i4(1048575), i4(16383), "XFD1048576"}, {i4(0), i4(1), nullptr},
        {i4(1), i4(0), nullptr},     {i4(-1), i4(1), nullptr},    {i4(1048576), i4(1), nullptr},
        {i4(1), i4(16384), nullptr},
    };
    // From B2, 65535 rows end at row 65536 and 1048575 rows at row 1048576, the last row, so one
    // more in either direction is refused.
    Ref start = cells("B2", "C3");
    for (Case& c : cases) {
        Outcome outcome = call(start.get(), dispid::Resize, kGet, {c.rows, c.columns});
        if (!c.last) {
            EXPECT_EQ(outcome.status, DISP_E_EXCEPTION);
            EXPECT_NE(outcome.description.find("B2:C3"), std::string::npos) << outcome.description;
            continue;
        }
        ASSERT_EQ(outcome.status, S_OK) << outcome.description;
        // release hands the result's object, with its one reference, to the Ref; a successful
        // Resize gives VT_DISPATCH.
        Ref resized(outcome.result.release().pdispVal);
        // Clearing the resized range clears its bottom-right corner and
        // nothing right of it or below it.
        auto corner = *excel_server::parseCellAddress(excel_tests::widen(c.last));
        // Marks the corner and its neighbours below and to the right with 8, skipping any that lie
        // off the grid, so the clear can show where the resized range stops.
        for (auto [row, column] : {std::pair{corner.row, corner.column}, {corner.row + 1, corner.column},
                                   {corner.row, corner.column + 1}})
            if (row <= kRows && column <= kColumns) sheet1().setNumber(row, column, 8);
        ASSERT_EQ(call(resized.get(), dispid::ClearContents, kMethod).status, S_OK);
        EXPECT_EQ(sheet1().cell(corner.row, corner.column).kind, CellKind::Empty) << c.last;
        if (corner.row < kRows) {
            EXPECT_EQ(sheet1().cell(corner.row + 1, corner.column).number, 8) << c.last;
        }
        if (corner.column < kColumns) {
            EXPECT_EQ(sheet1().cell(corner.row, corner.column + 1).number, 8) << c.last;
        }
        // Clears the whole sheet so that each case starts with no marks left from the one before.
        sheet1().clearContents(1, 1, kRows, kColumns);
    }
}

// C5 and B7 are given reversed, yet EntireColumn covers B and C, and its value is an array of
// every row of those two columns.
TEST_F(Ranges, EntireColumnCoversTheWholeColumnsOfTheRange) {
    Ref start = cells("C5", "B7");
    Ref columns(object(start.get(), dispid::EntireColumn));
    ASSERT_EQ(call(columns.get(), dispid::ColumnWidth, kPut, {number(11)}).status, S_OK);
    EXPECT_EQ(sheet1().columnWidth(2), 11);
    EXPECT_EQ(sheet1().columnWidth(3), 11);
    EXPECT_NE(sheet1().columnWidth(4), 11);
    Outcome value = call(columns.get(), dispid::Value, kGet);
    LONG rows = 0, width = 0;
    SafeArrayGetUBound(value.result.get().parray, 1, &rows);
    SafeArrayGetUBound(value.result.get().parray, 2, &width);
    EXPECT_EQ(rows, kRows);
    EXPECT_EQ(width, 2);
}

// 2/3 is written into F1:F3 once; each format then changes how all three cells show it, and a @
// format on a number shows it as General does.
TEST_F(Ranges, NumberFormatSetsEveryCellAndTheShownTextFollows) {
    ASSERT_EQ(put("F1", "F3", number(2.0 / 3)), S_OK);
    struct Case {
        const char* format;
        const char* shown;
    } cases[] = {{"0.000", "0.667"}, {"General", "0.666666667"}, {"0%", "67%"}, {"@", "0.666666667"},
                 {"#,##0.00 \"kg\"", "0.67 kg"}};
    Ref target = cells("F1", "F3");
    for (const Case& c : cases) {
        ASSERT_EQ(call(target.get(), dispid::NumberFormat, kPut, {text(c.format)}).status, S_OK);
        for (int row = 1; row <= 3; ++row) {
            EXPECT_EQ(sheet1().numberFormat(row, 6), c.format);
            EXPECT_EQ(excel_testing::displayText(sheet1(), row, 6, false), c.shown) << c.format;
        }
    }
    // Whole columns at once.
    Ref columns(object(target.get(), dispid::EntireColumn));
    ASSERT_EQ(call(columns.get(), dispid::NumberFormat, kPut, {text("0.000")}).status, S_OK);
    EXPECT_EQ(sheet1().numberFormat(65536, 6), "0.000");
    EXPECT_EQ(sheet1().numberFormat(1, 7), "General");
}

// Width 0 is accepted; -1, 255.5 and NaN are refused with the range's address in the message, and
// a refused put leaves the widths as they were.
TEST_F(Ranges, ColumnWidthSetsTheRangesColumnsAndRefusesWidthsOffTheScale) {
    Ref target = cells("H9", "I9");
    ASSERT_EQ(call(target.get(), dispid::ColumnWidth, kPut, {number(15.0)}).status, S_OK);
    EXPECT_EQ(sheet1().columnWidth(8), 15.0);
    EXPECT_EQ(sheet1().columnWidth(9), 15.0);
    ASSERT_EQ(call(target.get(), dispid::ColumnWidth, kPut, {i2(0)}).status, S_OK);
    EXPECT_EQ(sheet1().columnWidth(8), 0.0);
    for (double width : {-1.0, 255.5, std::nan("")}) {
        Outcome outcome = call(target.get(), dispid::ColumnWidth, kPut, {number(width)});
        EXPECT_EQ(outcome.status, DISP_E_EXCEPTION) << width;
        EXPECT_NE(outcome.description.find("H9:I9"), std::string::npos);
    }
    EXPECT_EQ(sheet1().columnWidth(9), 0.0);
}

// AutoFit uses each column's widest shown text, not the stored value: K1 shows "3.142" and so gets
// 5, L1's number shows as "1.23457E+11" and gets 11, and the empty column M keeps its width.
TEST_F(Ranges, AutoFitFitsWholeColumnsToTheirWidestShownText) {
    ASSERT_EQ(put("J1", "J1", text("hello world")), S_OK);
    ASSERT_EQ(put("J2", "J2", text("a")), S_OK);
    ASSERT_EQ(put("K1", "K1", number(3.14159)), S_OK);
    ASSERT_EQ(put("L1", "L1", number(123456789012.0)), S_OK);
    Ref k = cells("K1");
    ASSERT_EQ(call(k.get(), dispid::NumberFormat, kPut, {text("0.000")}).status, S_OK);
    double emptyColumnWidth = sheet1().columnWidth(13);
    Ref columns(object(cells("J5", "M5").get(), dispid::EntireColumn));
    ASSERT_EQ(call(columns.get(), dispid::AutoFit, kMethod).status, S_OK);
    EXPECT_EQ(sheet1().columnWidth(10), 11.0);  // "hello world"
    EXPECT_EQ(sheet1().columnWidth(11), 5.0);   // "3.142"
    EXPECT_EQ(sheet1().columnWidth(12), 11.0);  // "1.23457E+11"
    EXPECT_EQ(sheet1().columnWidth(13), emptyColumnWidth);

    // AutoFit on a range that is not made of whole columns is refused, and the message names
    // J1:J2.
    Outcome partial = call(cells("J1", "J2").get(), dispid::AutoFit, kMethod);
    EXPECT_EQ(partial.status, DISP_E_EXCEPTION);
    EXPECT_NE(partial.description.find("J1:J2"), std::string::npos);
}

}  // namespace
}  // namespace excel_tests
