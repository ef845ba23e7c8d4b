/*
 * Table-driven tests pass typed strings through typedEntry, compare the kind it reports, and then
 * check only the fields that kind fills: the number and its format, the boolean, or the text the
 * cell keeps. Each INSTANTIATE_TEST_SUITE_P supplies one group of cases: plain numbers, numbers
 * with separators, percent or dollar signs, boolean words, and inputs that must stay text. The
 * single parameterised test checks every group.
 */
#include "typed_input.h"

#include <gtest/gtest.h>

#include <string>

namespace excel_server {
namespace {

using Kind = TypedEntry::Kind;

// Each case holds an input and its expected kind. The defaults let a case spell out only the
// fields its kind is checked on.
struct Typed {
    const char16_t* text;
    Kind kind;
    double number = 0;            // Number
    const char* format = "";      // Number
    bool boolean = false;         // Boolean
    // A null value means the expected text is the input itself. It is set only where a leading
    // apostrophe is dropped: "'123" keeps "123", and "''a" keeps "'a".
    const char16_t* kept = nullptr;  // Text: what the cell holds, when not the text itself
};

// Prints the input so gtest reports the failing case readably. Each UTF-16 unit is converted to a
// char, so ASCII inputs print as written.
std::ostream& operator<<(std::ostream& out, const Typed& c) {
    return out << '"' << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << '"';
}

class TypedInput : public ::testing::TestWithParam<Typed> {};

TEST_P(TypedInput, ReadsAsTheApplicationTakesTypedInput) {
    const Typed& c = GetParam();
    const TypedEntry entry = typedEntry(c.text);
    // ASSERT stops the case on a wrong kind, so the switch compares only fields that the kind
    // defines.
    ASSERT_EQ(entry.kind, c.kind);
    switch (c.kind) {
    case Kind::Number:
        EXPECT_EQ(entry.number, c.number);
        EXPECT_EQ(entry.format, c.format);
        break;
    case Kind::Boolean: EXPECT_EQ(entry.boolean, c.boolean); break;
    case Kind::Text: EXPECT_EQ(entry.text, c.kept ? c.kept : c.text); break;
    }
}

// Surrounding spaces or tabs, a leading sign, a missing digit on either side of the point, an
// exponent and leading zeros are all accepted as plain numbers.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TypedInput,
    ::testing::Values(Typed{u"3", Kind::Number, 3.0}, Typed{u"-12.5", Kind::Number, -12.5},
                      Typed{u"+7", Kind::Number, 7.0}, Typed{u"  42  ", Kind::Number, 42.0},
                      Typed{u"\t1\t", Kind::Number, 1.0}, Typed{u"4.", Kind::Number, 4.0},
                      Typed{u".5", Kind::Number, 0.5}, Typed{u"-.5", Kind::Number, -0.5},
                      Typed{u"1.e+003", Kind::Number, 1000.0}, Typed{u"2.5e-1", Kind::Number, 0.25},
                      Typed{u"007", Kind::Number, 7.0}));

// Commas must group exactly three digits. A percent sign divides by 100: "1,000%" gives 1000/100 =
// 10 with "0%". A fractional part gives a two-place format, as in "-12.5%" → -0.125 with "0.00%".
// The minus may come before or after the dollar sign.
INSTANTIATE_TEST_SUITE_P(
    Formatted, TypedInput,
    ::testing::Values(Typed{u"1,000", Kind::Number, 1000.0, "#,##0"},
                      Typed{u"-12,345,678.5", Kind::Number, -12345678.5, "#,##0.00"},
                      Typed{u"50%", Kind::Number, 0.5, "0%"}, Typed{u" -12.5% ", Kind::Number, -0.125, "0.00%"},
                      Typed{u"1,000%", Kind::Number, 10.0, "0%"}, Typed{u"$5", Kind::Number, 5.0, "\"$\"#,##0"},
                      Typed{u"$1,234.50", Kind::Number, 1234.5, "\"$\"#,##0.00"},
                      Typed{u"-$5", Kind::Number, -5.0, "\"$\"#,##0"}, Typed{u"$-5", Kind::Number, -5.0, "\"$\"#,##0"}));

// TRUE and FALSE match in any letter case, and surrounding spaces are allowed.
INSTANTIATE_TEST_SUITE_P(
    Booleans, TypedInput,
    ::testing::Values(Typed{u"TRUE", Kind::Boolean, 0, "", true}, Typed{u"true", Kind::Boolean, 0, "", true},
                      Typed{u" False ", Kind::Boolean, 0, "", false}, Typed{u"fAlSe", Kind::Boolean, 0, "", false}));

// Near-numbers stay text. This includes an overflowing exponent ("1e999"), badly placed commas, a
// dollar sign after the digits, and signs doubled around the dollar sign. A leading apostrophe
// forces text and is dropped once. After a space (" '5") the apostrophe is ordinary, and the input
// is kept whole.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedInput,
    ::testing::Values(Typed{u"", Kind::Text}, Typed{u"   ", Kind::Text}, Typed{u"abc", Kind::Text},
                      Typed{u".", Kind::Text}, Typed{u"-", Kind::Text}, Typed{u"1e", Kind::Text},
                      Typed{u"e5", Kind::Text}, Typed{u"1/2", Kind::Text}, Typed{u"2024-01-01", Kind::Text},
                      Typed{u"=1+1", Kind::Text}, Typed{u"inf", Kind::Text}, Typed{u"nan", Kind::Text},
                      Typed{u"0x10", Kind::Text}, Typed{u"1 2", Kind::Text}, Typed{u"- 5", Kind::Text},
                      Typed{u"1e999", Kind::Text}, Typed{u"1.2.3", Kind::Text}, Typed{u"\u0661", Kind::Text},
                      Typed{u"1,00", Kind::Text}, Typed{u"1234,567", Kind::Text}, Typed{u",100", Kind::Text},
                      Typed{u"1,000,00", Kind::Text}, Typed{u"1.000,5", Kind::Text}, Typed{u"$", Kind::Text},
                      Typed{u"$5%", Kind::Text}, Typed{u"5$", Kind::Text}, Typed{u"-$-5", Kind::Text},
                      Typed{u"%5", Kind::Text}, Typed{u"TRUE!", Kind::Text}, Typed{u"yes", Kind::Text},
                      Typed{u"'123", Kind::Text, 0, "", false, u"123"}, Typed{u"'TRUE", Kind::Text, 0, "", false, u"TRUE"},
                      Typed{u"''a", Kind::Text, 0, "", false, u"'a"}, Typed{u"'", Kind::Text, 0, "", false, u""},
                      Typed{u" '5", Kind::Text}));

}  // namespace
}  // namespace excel_server
