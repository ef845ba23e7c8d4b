/*
 * Tests how numbers and text become displayed text under spreadsheet number formats.
 * formattedNumber and formattedText return a CellDisplay with the text, an optional color, and a
 * fill character with its position; numberKind classifies a format by its first section.
 * Parameterised tables cover General, digit placeholders, currencies, colors and conditions,
 * dates, times and fractions. Each case is named in the test name and printed by value and format
 * when it fails. Values are serial day numbers in the 1900 date system unless a case selects 1904.
 */
#include "display_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>

#include "cell_display.h"

namespace excel_server {
namespace {

// Colors are 0xRRGGBB values, as the red, green and blue constants show.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;

// Seconds as a fraction of a day.
constexpr double seconds(double s) { return s / 86400; }

struct Shown {
    const char* name;  // names the case in the test's name
    double value;
    const char* format;
    const char* text;
    // When color is left unset, the case expects no color. dates1904 selects the 1904 date system
    // for that case.
    std::optional<uint32_t> color = std::nullopt;
    bool dates1904 = false;
};

// gtest finds this overload by argument-dependent lookup and uses it to describe a failing
// parameter, instead of dumping its bytes.
void PrintTo(const Shown& c, std::ostream* out) {
    *out << c.value << " under \"" << c.format << "\"" << (c.dates1904 ? " (1904 dates)" : "");
}

// The case name becomes the suffix of the instantiated test. Every name in a table must therefore
// be unique and use only letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<Shown>& info) { return info.param.name; }

class NumberDisplay : public ::testing::TestWithParam<Shown> {};

TEST_P(NumberDisplay, ShowsTheNumberUnderItsFormat) {
    const Shown& c = GetParam();
    const CellDisplay shown = formattedNumber(c.value, c.format, c.dates1904);
    // Both text and color are compared, so a case with no color also checks that no color was
    // chosen.
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.color, c.color);
}

// General shows at most eleven characters: 2000/3 becomes 666.6666667. A twelve-digit integer
// switches to scientific with six significant digits, 1.23457E+11, and values below 0.0001 go
// scientific too. An empty format, or General in lower case, behaves the same way.
const Shown kGeneral[] = {
    {"Zero", 0, "General", "0"},
    {"Integer", 42, "General", "42"},
    {"NegativeInteger", -42, "General", "-42"},
    {"Half", 1.5, "General", "1.5"},
    {"Third", 1.0 / 3, "General", "0.333333333"},
    {"NegativeThird", -1.0 / 3, "General", "-0.333333333"},
    {"TwoThirdsRoundedUp", 2.0 / 3, "General", "0.666666667"},
    {"RoundedToElevenCharacters", 2000.0 / 3, "General", "666.6666667"},
    {"ElevenDigits", 99999999999.0, "General", "99999999999"},
    {"TwelveDigitsScientific", 123456789012.0, "General", "1.23457E+11"},
    {"NegativeScientific", -123456789012.0, "General", "-1.23457E+11"},
    {"ThreeDigitExponent", 1e100, "General", "1E+100"},
    {"SmallestFixed", 0.0001, "General", "0.0001"},
    {"SmallScientific", 0.00001, "General", "1E-05"},
    {"SmallScientificDigits", 0.000012345, "General", "1.2345E-05"},
    {"BillionsRounded", 3141592653.59, "General", "3141592654"},
    {"BinaryNoiseHidden", 0.1 + 0.2, "General", "0.3"},
    {"NoFormatRoundsUp", 99999.999999999, "", "100000"},
    {"LowerCaseName", 1e-300, "general", "1E-300"},
};
INSTANTIATE_TEST_SUITE_P(General, NumberDisplay, ::testing::ValuesIn(kGeneral), caseName);

// Rounding is half away from zero on the shown digits: 0.5 under 0 gives 1, 2.675 under 0.00 gives
// 2.68, and a negative that rounds to zero loses its sign. The second section serves negatives
// without a sign, as (3.5) shows. A trailing comma divides by a thousand, and _ with a character
// leaves one space. NaN shows #NUM!.
const Shown kPlaceholders[] = {
    {"ThreeDecimals", 1.23456, "0.000", "1.235"},
    {"NegativeThreeDecimals", -1.23456, "0.000", "-1.235"},
    {"RoundsItsShownDigits", 2.675, "0.00", "2.68"},
    {"HalfRoundsAwayFromZero", 0.5, "0", "1"},
    {"NegativeRoundedToZeroHasNoSign", -0.0001, "0.000", "0.000"},
    {"ZerosPad", 7, "0.000", "7.000"},
    {"ThousandsGrouped", 1234567.891, "#,##0.00", "1,234,567.89"},
    {"SmallGrouped", 12, "#,##0", "12"},
    {"ZeroGrouped", 0, "#,##0", "0"},
    {"HashHidesZeros", 0.5, "#.##", ".5"},
    {"PointStays", 5, "0.##", "5."},
    {"Percent", 0.25, "0%", "25%"},
    {"PercentDecimals", 0.12345, "0.00%", "12.35%"},
    {"ScaledByThousand", 1234567, "#,##0,", "1,235"},
    {"LeadingZeros", 42, "000", "042"},
    {"Scientific", 12345.678, "0.00E+00", "1.23E+04"},
    {"ScientificSmall", 0.000123, "0.0E+00", "1.2E-04"},
    {"ScientificCarry", 9.999, "0.0E+00", "1.0E+01"},
    {"Engineering", 12345, "##0.0E+0", "12.3E+3"},
    {"QuotedLiteral", 3.5, "0.000 \"kg\"", "3.500 kg"},
    {"NegativeSection", -3.5, "0.0;(0.0)", "(3.5)"},
    {"ZeroSection", 0, "0.0;(0.0);\"zero\"", "zero"},
    {"EmptySectionHides", -2, "0;;0", ""},
    {"EscapedDollarAndSpace", 5, "\\$0.00_)", "$5.00 "},
    {"GeneralWithLiteral", 5, "\"Total: \"General", "Total: 5"},
    {"TextFormatShowsGeneral", 5, "@", "5"},
    {"FillShowsNothing", 1234, "*-#,##0", "1,234"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), "0.000", "#NUM!"},
};
INSTANTIATE_TEST_SUITE_P(Placeholders, NumberDisplay, ::testing::ValuesIn(kPlaceholders), caseName);

// A bracketed [$symbol-locale] writes its symbol where it stands and drops the locale part; with
// no symbol, as in [$-409], nothing is written. In the accounting cases, the character after *
// adds no text of its own, and the leading _( and trailing _) each leave a space.
const Shown kCurrencies[] = {
    {"EuroBeforeGermanLocale", 1234.5, "[$\u20ac-407]#,##0.00", "\u20ac1,234.50"},
    {"EuroNegative", -1234.5, "[$\u20ac-407]#,##0.00", "-\u20ac1,234.50"},
    {"EuroAfter", 5, "#,##0.00\\ [$\u20ac-407]", "5.00 \u20ac"},
    {"SymbolWithoutLocale", 7, "[$USD] 0", "USD 7"},
    {"LocaleAlone", 2, "[$-409]0.00", "2.00"},
    {"AccountingPositive", 3, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", " $3.00 "},
    {"AccountingNegative", -3, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", " $(3.00)"},
    {"AccountingZero", 0, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", " $-   "},
};
INSTANTIATE_TEST_SUITE_P(Currencies, NumberDisplay, ::testing::ValuesIn(kCurrencies), caseName);

// A color applies only when its section is chosen: -3 under [Blue]0;[Red]0 takes the second
// section and shows red 3 without its sign. A minus sign is dropped only when the chosen section
// can serve negatives alone. So [<0], or a rest after [>=-1], drops it, while [<=100], or a rest
// after [>=1], keeps it. When no section accepts the value, the text is eight hash marks. An
// indexed color beyond the palette gives no color.
const Shown kColorsAndConditions[] = {
    {"RedSection", 5, "[Red]0.0", "5.0", kRed},
    {"NamedInLowerCase", 3, "[green]General", "3", kGreen},
    {"RedNegativeSection", -5, "0.00;[Red]-0.00", "-5.00", kRed},
    {"PositiveSectionColour", 5, "[Blue]0;[Red]0", "5", kBlue},
    {"NegativeSectionColour", -3, "[Blue]0;[Red]0", "3", kRed},
    {"IndexedColour", 1, "[Color 10]0", "1", 0x008000},
    {"IndexedColourWithoutSpace", 1, "[Color10]0", "1", 0x008000},
    {"IndexedColourBeyondPalette", 1, "[Color57]0", "1"},
    {"ConditionOnNegatives", -5, "[Red][<0]0.0;0.0", "5.0", kRed},
    {"ConditionNotMet", 5, "[Red][<0]0.0;0.0", "5.0"},
    {"FirstConditionMet", 50, "[Red][<=100]0;[Blue][>100]0", "50", kRed},
    {"SecondConditionMet", 150, "[Red][<=100]0;[Blue][>100]0", "150", kBlue},
    {"ConditionAdmittingPositivesKeepsSign", -5, "[Red][<=100]0;[Blue][>100]0", "-5", kRed},
    {"RestOnlyNegativeDropsSign", -2, "[>=-1]0;0", "2"},
    {"RestWithPositivesKeepsSign", -2, "[>=1]0;0", "-2"},
    {"ThirdSectionTakesTheRest", 5, "[>100]\"big\";[<-100]\"small\";0", "5"},
    {"NoSectionTakesIt", 5, "[>100]0;[<-100]0", "########"},
};
INSTANTIATE_TEST_SUITE_P(ColorsAndConditions, NumberDisplay, ::testing::ValuesIn(kColorsAndConditions), caseName);

// In the 1900 system, serials below zero or past the last day of year 9999 show as eight hash
// marks. Serial 0 shows day 0 of month 1, and serial 60 is shown as a leap day of its own. Under
// 1904 dates the same day has a serial 1462 smaller, and negative serials show with a minus sign.
// A [$-...] locale tag changes nothing in the output.
const Shown kDates[] = {
    {"BuiltInShortDate", 45366, "m/d/yyyy", "3/15/2024"},
    {"PaddedDayAndMonth", 45366, "dd-mm-yyyy", "15-03-2024"},
    {"IsoDate", 45000, "yyyy-mm-dd", "2023-03-15"},
    {"TwoDigitYear", 45366, "yy", "24"},
    {"OneYLetterIsTwoDigits", 45366, "y", "24"},
    {"MonthAbbreviated", 45366, "mmm", "Mar"},
    {"MonthInFull", 45366, "mmmm", "March"},
    {"MonthInitial", 45366, "mmmmm", "M"},
    {"WeekdayAbbreviated", 45366, "ddd", "Fri"},
    {"WeekdayInFull", 45366, "dddd", "Friday"},
    {"DayMonthYear", 45366, "d-mmm-yy", "15-Mar-24"},
    {"LocaleTagIgnored", 45366, "[$-409]d-mmm", "15-Mar"},
    {"SystemLongDate", 45366, "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", "Friday, March 15, 2024"},
    {"DateAndTime", 45366.75, "m/d/yyyy h:mm", "3/15/2024 18:00"},
    {"LastDay", 2958465, "m/d/yyyy", "12/31/9999"},
    {"Year10000", 2958466, "m/d/yyyy", "########"},
    {"NegativeDate", -1, "m/d/yyyy", "########"},
    {"FirstDay", 1, "m/d/yyyy", "1/1/1900"},
    {"FirstDayIsASunday", 1, "dddd", "Sunday"},
    {"DayZero", 0, "m/d/yyyy", "1/0/1900"},
    {"LastDayOfFebruary1900", 59, "m/d/yyyy", "2/28/1900"},
    {"LeapDayThe1900SystemCounts", 60, "m/d/yyyy", "2/29/1900"},
    {"FirstOfMarch1900", 61, "m/d/yyyy", "3/1/1900"},
    {"FirstOfMarch1900IsAThursday", 61, "dddd", "Thursday"},
    {"System1904DayZero", 0, "m/d/yyyy", "1/1/1904", std::nullopt, true},
    {"System1904DayZeroIsAFriday", 0, "dddd", "Friday", std::nullopt, true},
    {"System1904SameDay", 43904, "m/d/yyyy", "3/15/2024", std::nullopt, true},
    {"System1904NegativeWithSign", -1, "m/d/yyyy", "-1/2/1904", std::nullopt, true},
    {"System1904LastDay", 2958465 - 1462, "m/d/yyyy", "12/31/9999", std::nullopt, true},
    {"System1904Year10000", 2958466 - 1462, "m/d/yyyy", "########", std::nullopt, true},
    {"DateColour", 45366, "[Blue]m/d/yyyy", "3/15/2024", kBlue},
};
INSTANTIATE_TEST_SUITE_P(Dates, NumberDisplay, ::testing::ValuesIn(kDates), caseName);

// m means minutes right after an hour or right before a second, and months otherwise. Time is
// rounded to the smallest unit shown, so 59.6 seconds under mm:ss gives 01:00, but unshown seconds
// are cut off rather than rounded. Bracketed [h], [mm] and [s] count elapsed units past a day, so
// 0.99999999 becomes 24:00:00 there but 0:00:00 under h. Negative times show hashes except under
// 1904 dates.
const Shown kTimes[] = {
    {"HoursAndMinutes", 0.75, "h:mm", "18:00"},
    {"PaddedHours", 0.25, "hh:mm", "06:00"},
    {"Evening", 0.75, "h:mm AM/PM", "6:00 PM"},
    {"Midnight", 0, "h:mm AM/PM", "12:00 AM"},
    {"Noon", 0.5, "h:mm AM/PM", "12:00 PM"},
    {"ShortAmPm", 0.25, "h:mm:ss A/P", "6:00:00 A"},
    {"ShortAmPmLowerCase", 0.75, "h a/p", "6 p"},
    {"AmPmLowerCase", 0.25, "h am/pm", "6 am"},
    {"MinuteAfterHour", seconds(3900), "h:m", "1:5"},
    {"MinuteBeforeSecond", seconds(90), "mm:ss", "01:30"},
    {"MonthAlone", 45366, "m", "3"},
    {"SecondsNotShownAreCutOff", seconds(10 * 3600 + 30 * 60 + 59), "h:mm", "10:30"},
    {"RoundedToTheSecond", seconds(59.6), "mm:ss", "01:00"},
    {"TenthsOfASecond", seconds(59.96), "mm:ss.0", "01:00.0"},
    {"Milliseconds", 0.5 + seconds(1.234), "hh:mm:ss.000", "12:00:01.234"},
    {"RoundsIntoTheNextDay", 0.99999999, "h:mm:ss", "0:00:00"},
    {"RoundsToTwentyFourElapsedHours", 0.99999999, "[h]:mm:ss", "24:00:00"},
    {"ElapsedHours", 1.5, "[h]:mm", "36:00"},
    {"ElapsedMinutes", 1.0 / 24, "[mm]:ss", "60:00"},
    {"ElapsedSeconds", 1.0 / 1440, "[s]", "60"},
    {"NegativeTime", -0.25, "h:mm", "########"},
    {"System1904NegativeTime", -0.25, "h:mm", "-6:00", std::nullopt, true},
    {"BuiltInMinutesSeconds", seconds(75.25), "mm:ss.0", "01:15.3"},
};
INSTANTIATE_TEST_SUITE_P(Times, NumberDisplay, ::testing::ValuesIn(kTimes), caseName);

const Shown kFractions[] = {
    {"WholeAndQuarter", 1.25, "# ?/?", "1 1/4"},
    {"NearestOneDigit", 3.14159, "# ?/?", "3 1/7"},
    {"NearestTwoDigits", 3.14159, "# ?\?/?\?", "3 14/99"},
    {"AlignedInTwoDigits", 1.25, "# ?\?/?\?", "1  1/4 "},
    {"Eighths", 0.3, "?/8", "2/8"},
    {"WholeAndEighths", 1.5, "# ?/8", "1 4/8"},
    {"Improper", 1.25, "?/?", "5/4"},
    {"FractionOnly", 0.5, "# ?/?", " 1/2"},
    {"WholeNumberBlanksTheFraction", 2, "# ?/?", "2    "},
    {"ZeroShowsAZero", 0, "# ?/?", "0    "},
    {"RoundsUpToAWhole", 0.97, "# ?/?", "1    "},
    {"Negative", -1.25, "# ?/?", "-1 1/4"},
    {"WithUnit", 2.5, "# ?/? \"in\"", "2 1/2 in"},
};
INSTANTIATE_TEST_SUITE_P(Fractions, NumberDisplay, ::testing::ValuesIn(kFractions), caseName);

// fill is the character after *, which repeats to widen the display, and fillAt is its offset in
// text; with no *, fill is empty and fillAt is 0. Only the first * counts, and the fill may be a
// multi-byte character such as the euro. A minus sign comes before the fill, which is why -5 under
// *.0 places it at 1.
TEST(FillDisplay, NotesTheFillWhereItStands) {
    const struct {
        double value;
        const char* format;
        const char* text;
        const char* fill;
        std::size_t fillAt;
    } cases[] = {
        {3, "_(\"$\"* #,##0.00_)", " $3.00 ", " ", 2},
        {5, "0*-", "5", "-", 1},
        {5, "**0", "5", "*", 0},
        {5, "*\u20ac0", "5", "\u20ac", 0},
        {-5, "*.0", "-5", ".", 1},
        {5, "*-0*=", "5", "-", 0},  // the first fill counts
        {5, "0", "5", "", 0},
    };
    for (const auto& c : cases) {
        const CellDisplay shown = formattedNumber(c.value, c.format, false);
        EXPECT_EQ(shown.text, c.text) << c.format;
        EXPECT_EQ(shown.fill, c.fill) << c.format;
        EXPECT_EQ(shown.fillAt, c.fillAt) << c.format;
    }
    // Text takes the fourth section here, so the fill that follows @ stands at 2, the end of "ab".
    const CellDisplay text = formattedText("ab", "0;0;0;@*.");
    EXPECT_EQ(text.text, "ab");
    EXPECT_EQ(text.fill, ".");
    EXPECT_EQ(text.fillAt, 2u);
}

// Text goes through the fourth section, or passes through unchanged when there are fewer than four
// sections, as under General or 0.000. An empty fourth section hides the text. A color in a
// numeric section never applies to text.
TEST(TextDisplay, ShowsTheTextThroughTheTextSection) {
    EXPECT_EQ(formattedText("abc", "General").text, "abc");
    EXPECT_EQ(formattedText("abc", "@").text, "abc");
    EXPECT_EQ(formattedText("abc", "0.000").text, "abc");
    EXPECT_EQ(formattedText("abc", "\"<\"@\">\"").text, "<abc>");
    EXPECT_EQ(formattedText("abc", "0;-0;0;\"text: \"@").text, "text: abc");
    EXPECT_EQ(formattedText("abc", "0;-0;0;_(@_)").text, " abc ");
    EXPECT_EQ(formattedText("abc", "0;;;").text, "");
    const CellDisplay blue = formattedText("abc", "0;-0;0;[Blue]@");
    EXPECT_EQ(blue.text, "abc");
    EXPECT_EQ(blue.color, kBlue);
    EXPECT_EQ(formattedText("abc", "[Red]0").color, std::nullopt);
}

// Only the first section decides the kind. Date and time codes, including elapsed [h], make Date;
// a bracketed currency symbol makes Currency; fractions, colors and @ stay Plain.
TEST(NumberKinds, DatesAndCurrenciesByTheFirstSection) {
    EXPECT_EQ(numberKind("m/d/yyyy"), NumberKind::Date);
    EXPECT_EQ(numberKind("[h]:mm:ss"), NumberKind::Date);
    EXPECT_EQ(numberKind("[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy"), NumberKind::Date);
    EXPECT_EQ(numberKind("[$\u20ac-407]#,##0.00"), NumberKind::Currency);
    EXPECT_EQ(numberKind("# ?/?"), NumberKind::Plain);
    EXPECT_EQ(numberKind("[Red]0.0"), NumberKind::Plain);
    EXPECT_EQ(numberKind("@"), NumberKind::Plain);
}

}  // namespace
}  // namespace excel_server
