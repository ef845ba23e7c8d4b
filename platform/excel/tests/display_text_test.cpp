#include "display_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace excel_server {
namespace {

struct Shown {
    double value;
    const char* format;
    const char* text;
};

class NumberDisplay : public ::testing::TestWithParam<Shown> {};

TEST_P(NumberDisplay, ShowsTheNumberUnderItsFormat) {
    const Shown& c = GetParam();
    EXPECT_EQ(formattedNumber(c.value, c.format), c.text) << c.value << " as " << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    General, NumberDisplay,
    ::testing::Values(Shown{0, "General", "0"}, Shown{42, "General", "42"}, Shown{-42, "General", "-42"},
                      Shown{1.5, "General", "1.5"}, Shown{1.0 / 3, "General", "0.333333333"},
                      Shown{-1.0 / 3, "General", "-0.333333333"}, Shown{2.0 / 3, "General", "0.666666667"},
                      Shown{2000.0 / 3, "General", "666.6666667"}, Shown{99999999999.0, "General", "99999999999"},
                      Shown{123456789012.0, "General", "1.23457E+11"},
                      Shown{-123456789012.0, "General", "-1.23457E+11"}, Shown{1e100, "General", "1E+100"},
                      Shown{0.0001, "General", "0.0001"}, Shown{0.00001, "General", "1E-05"},
                      Shown{0.000012345, "General", "1.2345E-05"}, Shown{3141592653.59, "General", "3141592654"},
                      Shown{0.1 + 0.2, "General", "0.3"}, Shown{99999.999999999, "", "100000"},
                      Shown{1e-300, "general", "1E-300"}));

INSTANTIATE_TEST_SUITE_P(
    Fixed, NumberDisplay,
    ::testing::Values(Shown{1.23456, "0.000", "1.235"}, Shown{-1.23456, "0.000", "-1.235"},
                      Shown{2.675, "0.00", "2.68"}, Shown{0.5, "0", "1"}, Shown{-0.0001, "0.000", "0.000"},
                      Shown{7, "0.000", "7.000"}, Shown{1234567.891, "#,##0.00", "1,234,567.89"},
                      Shown{12, "#,##0", "12"}, Shown{0, "#,##0", "0"}, Shown{0.5, "#.##", ".5"},
                      Shown{5, "0.##", "5."}, Shown{0.25, "0%", "25%"}, Shown{0.12345, "0.00%", "12.35%"},
                      Shown{1234567, "#,##0,", "1,235"}, Shown{42, "000", "042"},
                      Shown{12345.678, "0.00E+00", "1.23E+04"}, Shown{0.000123, "0.0E+00", "1.2E-04"},
                      Shown{9.999, "0.0E+00", "1.0E+01"}, Shown{12345, "##0.0E+0", "12.3E+3"},
                      Shown{3.5, "0.000 \"kg\"", "3.500 kg"}, Shown{-3.5, "0.0;(0.0)", "(3.5)"},
                      Shown{0, "0.0;(0.0);\"zero\"", "zero"}, Shown{5, "[Red]0.0", "5.0"},
                      Shown{5, "\\$0.00_)", "$5.00 "}, Shown{5, "\"Total: \"General", "Total: 5"},
                      Shown{45000, "yyyy-mm-dd", "45000"}, Shown{5, "@", "5"},
                      Shown{std::numeric_limits<double>::quiet_NaN(), "0.000", "#NUM!"}));

TEST(TextDisplay, ShowsTheTextThroughTheTextSection) {
    EXPECT_EQ(formattedText("abc", "General"), "abc");
    EXPECT_EQ(formattedText("abc", "@"), "abc");
    EXPECT_EQ(formattedText("abc", "0.000"), "abc");
    EXPECT_EQ(formattedText("abc", "\"<\"@\">\""), "<abc>");
    EXPECT_EQ(formattedText("abc", "0;-0;0;\"text: \"@"), "text: abc");
}

}  // namespace
}  // namespace excel_server
