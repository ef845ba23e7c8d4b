#include "typed_input.h"

#include <gtest/gtest.h>

#include <optional>

namespace excel_server {
namespace {

struct Typed {
    const char16_t* text;
    std::optional<double> number;
};

class TypedInput : public ::testing::TestWithParam<Typed> {};

TEST_P(TypedInput, ReadsNumbersAsTypedInputWould) {
    const Typed& c = GetParam();
    std::optional<double> got = numberFromTypedText(c.text);
    ASSERT_EQ(got.has_value(), c.number.has_value());
    if (got) {
        EXPECT_EQ(*got, *c.number);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, TypedInput,
    ::testing::Values(Typed{u"3", 3.0}, Typed{u"-12.5", -12.5}, Typed{u"+7", 7.0}, Typed{u"  42  ", 42.0},
                      Typed{u"\t1\t", 1.0}, Typed{u"4.", 4.0}, Typed{u".5", 0.5}, Typed{u"-.5", -0.5},
                      Typed{u"1.e+003", 1000.0}, Typed{u"1E5", 100000.0}, Typed{u"2.5e-1", 0.25},
                      Typed{u"600", 600.0}, Typed{u"-0", 0.0}, Typed{u"007", 7.0}));

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedInput,
    ::testing::Values(Typed{u"", std::nullopt}, Typed{u"   ", std::nullopt}, Typed{u"abc", std::nullopt},
                      Typed{u".", std::nullopt}, Typed{u"-", std::nullopt}, Typed{u"1e", std::nullopt},
                      Typed{u"e5", std::nullopt}, Typed{u"1,000", std::nullopt}, Typed{u"5%", std::nullopt},
                      Typed{u"1/2", std::nullopt}, Typed{u"2024-01-01", std::nullopt},
                      Typed{u"=1+1", std::nullopt}, Typed{u"TRUE", std::nullopt}, Typed{u"inf", std::nullopt},
                      Typed{u"nan", std::nullopt}, Typed{u"0x10", std::nullopt}, Typed{u"1 2", std::nullopt},
                      Typed{u"- 5", std::nullopt}, Typed{u"1e999", std::nullopt}, Typed{u"$5", std::nullopt},
                      Typed{u"1.2.3", std::nullopt}, Typed{u"\u0661", std::nullopt}));

}  // namespace
}  // namespace excel_server
