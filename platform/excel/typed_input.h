// How a text put into a cell reads when the cell takes it as typed input.
#pragma once

#include <optional>
#include <string_view>

namespace excel_server {

// The number that `text` spells as typed input: optional blanks, an optional
// sign, digits with at most one decimal point (at least one digit in all),
// an optional exponent, optional blanks. "4." and "1.e+003" read as numbers;
// thousands separators, percentages, dates, currency and formulas do not.
// A spelled number beyond the range of a double is no number either.
std::optional<double> numberFromTypedText(std::u16string_view text);

}  // namespace excel_server
