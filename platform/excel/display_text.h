// The text a cell shows for its value under its number format.
//
// Number formats understood: "General" (also as a part of a section),
// digit placeholders 0 # ?, a decimal point, thousands separators and
// scaling commas, percent, scientific E+/E-, quoted and escaped literals,
// "_x" spacing, "*x" fill (shown as nothing), colour and condition brackets
// (skipped), up to four sections (positive; negative; zero; text) and "@"
// for the text itself. A section written with date or time codes shows the
// number in General form.
//
// "General" shows at most 11 characters besides a minus sign: integers of
// up to 11 digits in full, other numbers rounded to fit, and numbers of 1e11
// and above or below 1e-4 in scientific form ("1.23457E+11", "1E-05").
#pragma once

#include <string>
#include <string_view>

namespace excel_server {

std::string generalNumberText(double value);
std::string formattedNumber(double value, std::string_view format);
std::string formattedText(std::string_view text, std::string_view format);

// What a format makes of a number, judged by its first section: a date when
// it has date or time codes (elapsed time "[h]" included), currency when it
// shows a "$" (bare, escaped or quoted) or the symbol of a "[$symbol-locale]"
// tag, a plain number otherwise.
enum class NumberKind { Plain, Date, Currency };
NumberKind numberKind(std::string_view format);

}  // namespace excel_server
