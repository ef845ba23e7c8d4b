// What a cell's value yields in a text or number slot of tabHarvest's outputs.
#include <gtest/gtest.h>

#include <afxdisp.h>

#include <climits>
#include <cmath>
#include <limits>

#include "cellValues.h"

namespace {

// VARIANT_TRUE is -1 and VARIANT_FALSE is 0, so the flag goes in as a SHORT to fill the VT_BOOL
// variant's 16-bit field.
COleVariant boolean(bool value) { return COleVariant(static_cast<SHORT>(value ? VARIANT_TRUE : VARIANT_FALSE), VT_BOOL); }
// The code is stored bit for bit in a LONG, so codes above 0x7FFFFFFF keep their bits even though
// they read as negative.
COleVariant error(DWORD code) { return COleVariant(static_cast<LONG>(code), VT_ERROR); }
// COleVariant built from a double would be VT_R8, so a VT_DATE variant is filled by hand and then
// copied in.
COleVariant date(DATE day) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DATE;
    v.date = day;
    return COleVariant(v);
}
// A CY amount counts ten-thousandths, so 12345678 units stand for 1234.5678.
COleVariant currency(LONGLONG units) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_CY;
    v.cyVal.int64 = units;
    return COleVariant(v);
}

// Neither dates nor currency amounts are formatted as such: each comes back as its plain decimal.
// For example, -25000 units divide to -2.5 and show without trailing zeros.
TEST(CellValues, DatesAndCurrencyAmountsAreNumbersInEitherSlot) {
    struct Case {
        COleVariant value;
        const char* text;
        double number;
    } cases[] = {
        {date(45292.75), "45292.75", 45292.75},
        {date(0.5), "0.5", 0.5},
        {currency(12345678), "1234.5678", 1234.5678},
        {currency(-25000), "-2.5", -2.5},
        {currency(0), "0", 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cellText(c.value), c.text);
        // The text is streamed so that a failing number names its case.
        EXPECT_EQ(cellNumber(c.value), c.number) << c.text;
    }
}

TEST(CellValues, TextSlotTakesEveryKindAsTheSheetShowsIt) {
    EXPECT_EQ(cellText(COleVariant("Site \xc3\xa9")), "Site \xc3\xa9");
    // An empty variant is the empty text here, but the number 0 in the number slot.
    EXPECT_EQ(cellText(COleVariant()), "");
    EXPECT_EQ(cellText(COleVariant(12.5)), "12.5");
    EXPECT_EQ(cellText(COleVariant(static_cast<LONG>(-7))), "-7");
    EXPECT_EQ(cellText(boolean(true)), "TRUE");
    EXPECT_EQ(cellText(boolean(false)), "FALSE");
    EXPECT_EQ(cellText(error(0x800A07FA)), "#N/A");
    EXPECT_EQ(cellText(error(0x800A07D7)), "#DIV/0!");
    EXPECT_EQ(cellText(error(0x800A07F4)), "#NUM!");
}

TEST(CellValues, NumberSlotTakesTextsThatReadAsNumbers) {
    EXPECT_EQ(cellNumber(COleVariant(12.5)), 12.5);
    EXPECT_EQ(cellNumber(COleVariant()), 0.0);
    EXPECT_EQ(cellNumber(COleVariant("3")), 3.0);
    EXPECT_EQ(cellNumber(COleVariant(" -4.5e1 ")), -45.0);
    EXPECT_EQ(cellNumber(COleVariant("4.")), 4.0);
    EXPECT_EQ(cellNumber(boolean(true)), 1.0);
    EXPECT_EQ(cellNumber(boolean(false)), 0.0);
    // Texts that don't read as numbers, and error values, give NaN rather than 0.
    EXPECT_TRUE(std::isnan(cellNumber(COleVariant("twelve"))));
    EXPECT_TRUE(std::isnan(cellNumber(COleVariant(""))));
    EXPECT_TRUE(std::isnan(cellNumber(error(0x800A07FA))));
}

TEST(CellValues, OnlyPlainDecimalTextsAreNumbers) {
    const char* numbers[] = {"0", "+1", "-0.5", ".5", "5.", "1e3", "1.E+003", "  7  "};
    for (const char* text : numbers) EXPECT_TRUE(numberFromText(text).has_value()) << text;
    // These are rejected: thousands separators, percent, incomplete exponents, words, hex, dates,
    // currency signs, inner spaces, a tab (only spaces are trimmed around), and 1e400, which
    // overflows a double.
    const char* others[] = {"", " ", "-", ".", "1,000", "50%", "1e", "1e+", "inf", "nan", "0x10",
                            "1.2.3", "2026-12-14", "$5", "1 2", "1e400", "\t1"};
    for (const char* text : others) EXPECT_FALSE(numberFromText(text).has_value()) << text;
}

// The minus sign is outside the eleven, as -2/3 shows with twelve characters. 99999999999.7 rounds
// to twelve digits and so turns into an exponent. A three-digit exponent leaves room for fewer
// mantissa digits, as in 1.2346E-150.
TEST(CellValues, GeneralFormShowsAtMostElevenCharacters) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {3.0, "3"},
        {-3.0, "-3"},
        {12.5, "12.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333"},
        {-2.0 / 3.0, "-0.666666667"},
        {1234567.891234, "1234567.891"},
        {12345678901.0, "12345678901"},
        {99999999999.7, "1E+11"},
        {123456789012.0, "1.23457E+11"},
        {0.0001, "0.0001"},
        {0.000123456789, "0.000123457"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {1e100, "1E+100"},
        {1.23456789e-150, "1.2346E-150"},
    };
    for (const Case& c : cases) EXPECT_EQ(generalNumberText(c.value), c.text) << c.value;
    // A value with no finite form shows as the error text.
    EXPECT_EQ(generalNumberText(std::numeric_limits<double>::infinity()), "#NUM!");
}

TEST(CellValues, CountsTruncateTowardZeroWithinThirtyTwoBits) {
    // Truncation is toward zero, so -0.9 gives 0 and -3.5 gives -3. Values past the int range
    // clamp to INT_MAX or INT_MIN, and NaN gives 0.
    EXPECT_EQ(cellCount(2.7), 2);
    EXPECT_EQ(cellCount(0.9), 0);
    EXPECT_EQ(cellCount(-0.9), 0);
    EXPECT_EQ(cellCount(-3.5), -3);
    EXPECT_EQ(cellCount(2147483647.0), INT_MAX);
    EXPECT_EQ(cellCount(1e10), INT_MAX);
    EXPECT_EQ(cellCount(-1e10), INT_MIN);
    EXPECT_EQ(cellCount(std::numeric_limits<double>::infinity()), INT_MAX);
    EXPECT_EQ(cellCount(std::nan("")), 0);
}

}  // namespace
