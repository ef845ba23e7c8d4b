// A number format code read into its sections, as the application reads it.
//
// Up to four sections separated by ';': positive, negative, zero, text. Each
// may name a colour ("[Red]", "[Color 10]") and a condition ("[<0]",
// "[>=100]"); "[$symbol-locale]" shows its symbol; "[h]", "[mm]", "[ss]" are
// elapsed time. Quoted and escaped characters are literals, "_x" is a space
// as wide as x and "*x" a fill: x repeated as often as the cell's width allows,
// which only the cell knows (the first fill of a section counts).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace excel_server {

enum class Code {
    Literal,      // text: what it shows
    Digit,        // text: the placeholder, "0", "#" or "?"
    Point,
    Comma,
    Percent,
    Exponent,     // text: "+" or "-"
    General,
    TextAt,       // "@": the text itself
    Slash,        // between a fraction's numerator and denominator
    Denominator,  // text: the digits of a fixed denominator ("?/8")
    DateTime,     // text: the code in lower case ("yyyy", "m", "[h]"), "AM/PM" and "A/P" as written
};

// Where a section's fill stands in the text it shows.
constexpr char kFillMark = '\x1f';

struct Token {
    Code code;
    std::string text;
};

struct Condition {
    enum class Compare { Less, LessOrEqual, Greater, GreaterOrEqual, Equal, NotEqual };
    Compare compare;
    double operand;
    bool holds(double value) const;
};

struct FormatSection {
    std::vector<Token> tokens;
    std::optional<Condition> condition;
    std::optional<uint32_t> color;  // 0xRRGGBB
    bool dateOrTime = false;
    bool currency = false;  // shows "$" or the symbol of a "[$symbol-locale]" tag
    std::string fill;       // "*x": x (one character, UTF-8), shown at kFillMark
    bool has(Code code) const;
};

struct NumberFormat {
    bool general = false;  // "General" alone, or no format at all
    std::vector<FormatSection> numberSections;  // at most three
    std::optional<FormatSection> textSection;
};

NumberFormat parseNumberFormat(std::string_view format);

// The section that shows a number, and whether a minus sign goes before it: a
// section kept for negative numbers shows them without one.
struct ChosenSection {
    const FormatSection* section = nullptr;  // none when no condition takes the number
    bool minus = false;
};
ChosenSection sectionForNumber(const NumberFormat& format, double value);

}  // namespace excel_server
