// How a text put into a cell reads when the cell takes it as typed input,
// as the application takes it in an English (United States) locale.
#pragma once

#include <string_view>

namespace excel_server {

struct TypedEntry {
    enum class Kind { Text, Number, Boolean };
    Kind kind = Kind::Text;
    double number = 0.0;
    bool boolean = false;
    // Text: what the cell holds.
    std::u16string_view text;
    // Number: the format the entry gives a cell of General format ("0%",
    // "#,##0.00", "\"$\"#,##0"...), or empty when it brings none.
    std::string_view format;
};

// Numbers: optional blanks, an optional sign, digits with at most one
// decimal point (at least one digit in all) and thousands separators between
// groups of three in front of it, an optional exponent, optional blanks.
// "4." and "1.e+003" read as numbers. Besides that, a leading "$" (before or
// after the sign) or a trailing "%" (the number divided by 100), never both.
// TRUE and FALSE in any case are booleans. A leading apostrophe makes the
// rest a text, whatever it spells. Anything else stays the text it is:
// formulas ("=..."), dates and times too, since nothing here computes a
// formula or reads a date. A spelled number beyond the range of a double is
// a text as well.
TypedEntry typedEntry(std::u16string_view text);

}  // namespace excel_server
