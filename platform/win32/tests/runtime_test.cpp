/*
 * Pins the exact text that _itoa and _gcvt write, with one parameterised test for each function.
 * Each case gives a value, its radix or digit count, and the expected string. PrintTo lets a
 * failure name the case by its inputs. Non-finite doubles get a test of their own.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <climits>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct ItoaCase {
    int value;
    int radix;
    const char* text;
};

// Googletest finds this overload by argument-dependent lookup and uses it to name the parameter in
// failure output.
void PrintTo(const ItoaCase& c, std::ostream* os) { *os << c.value << " radix " << c.radix; }

class ItoaTest : public testing::TestWithParam<ItoaCase> {};

TEST_P(ItoaTest, WritesThePlatformForm) {
    // 34 bytes hold any int in any radix: up to 32 binary digits, a sign and the terminator. The
    // "garbage" contents show that the call overwrites the buffer.
    char buffer[34] = "garbage";
    // _itoa returns the buffer it was given. In radix 16, -1 comes out as its 32-bit pattern
    // "ffffffff", with no minus sign.
    EXPECT_EQ(_itoa(GetParam().value, buffer, GetParam().radix), buffer);
    EXPECT_STREQ(buffer, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Runtime, ItoaTest,
                         testing::Values(ItoaCase{0, 10, "0"}, ItoaCase{14, 10, "14"}, ItoaCase{65536, 10, "65536"},
                                         ItoaCase{-42, 10, "-42"}, ItoaCase{INT_MAX, 10, "2147483647"},
                                         ItoaCase{INT_MIN, 10, "-2147483648"}, ItoaCase{255, 16, "ff"},
                                         ItoaCase{-1, 16, "ffffffff"}, ItoaCase{5, 2, "101"},
                                         ItoaCase{35, 36, "z"}));

struct GcvtCase {
    double value;
    int digits;
    const char* text;
};

void PrintTo(const GcvtCase& c, std::ostream* os) { *os << c.value << " with " << c.digits << " digits"; }

class GcvtTest : public testing::TestWithParam<GcvtCase> {};

// Some worked cases from the list. 1234 at 3 digits has exponent 3, equal to the digit count, so
// it gives "1.23e+003". 99.96 rounds to 100 with exponent 2, so it gives "100.". 9995 rounds to
// 1.00e4 and drops its trailing zeros to give "1.e+004".
TEST_P(GcvtTest, WritesThePlatformForm) {
    char buffer[64];
    EXPECT_EQ(_gcvt(GetParam().value, GetParam().digits, buffer), buffer);
    EXPECT_STREQ(buffer, GetParam().text) << GetParam().value << " with " << GetParam().digits << " digits";
}

// Integers keep a decimal point; the exponent form appears once the decimal
// exponent reaches the digit count or falls below -1, with three exponent digits.
INSTANTIATE_TEST_SUITE_P(
    Runtime, GcvtTest,
    testing::Values(GcvtCase{4.0, 10, "4."}, GcvtCase{0.0, 10, "0."}, GcvtCase{0.0, 3, "0."},
                    GcvtCase{65536.0, 10, "65536."}, GcvtCase{2147483647.0, 10, "2147483647."},
                    GcvtCase{4294967296.0, 10, "4294967296."},
                    GcvtCase{42949672960.0, 10, "4.294967296e+010"}, GcvtCase{256.0, 3, "256."},
                    GcvtCase{27.0, 3, "27."}, GcvtCase{999.0, 3, "999."}, GcvtCase{1000.0, 3, "1.e+003"},
                    GcvtCase{1234.0, 3, "1.23e+003"}, GcvtCase{9995.0, 3, "1.e+004"},
                    GcvtCase{-5.0, 3, "-5."}, GcvtCase{1.5, 10, "1.5"}, GcvtCase{0.5, 3, "0.5"},
                    GcvtCase{0.123456789012, 12, "0.123456789012"}, GcvtCase{0.05, 3, "5.e-002"},
                    GcvtCase{-1234567890.123, 12, "-1234567890.12"}, GcvtCase{-123456789012.3, 12, "-123456789012."},
                    GcvtCase{-1234567890123.0, 12, "-1.23456789012e+012"}, GcvtCase{99.96, 3, "100."},
                    GcvtCase{1e300, 3, "1.e+300"}, GcvtCase{1e-300, 3, "1.e-300"}));

// Infinity and NaN take the platform's markers rather than "inf" or "nan".
TEST(Gcvt, NonFiniteValuesTakeThePlatformMarkers) {
    char buffer[32];
    EXPECT_STREQ(_gcvt(std::numeric_limits<double>::infinity(), 10, buffer), "1.#INF");
    EXPECT_STREQ(_gcvt(-std::numeric_limits<double>::infinity(), 10, buffer), "-1.#INF");
    EXPECT_STREQ(_gcvt(std::nan(""), 10, buffer), "1.#QNAN");
}

}  // namespace
