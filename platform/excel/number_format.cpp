/*
 * Parses a number format code into sections of tokens and picks the section that shows a given
 * number. parseNumberFormat splits the code at each ';' outside quotes, brackets and escapes,
 * keeps at most four parts and reads each with a fresh SectionReader. A fourth part, or a last one
 * holding '@', is moved into textSection. SectionReader walks a part one code at a time, turning
 * each into a token and merging adjacent literals, while brackets set the section's colour,
 * condition, currency or elapsed-time codes. sectionForNumber chooses by sign when neither of the
 * first two sections has a condition, and by conditions in order otherwise.
 */
#include "number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "workbook/indexed_colors.h"

namespace excel_server {

namespace {

// Only ASCII letters are lowered; the bytes of UTF-8 characters pass unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `s` is lowered, so `word` must be given in lower case.
bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view word) {
    if (s.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(s[at + i]) != word[i]) return false;
    return true;
}

bool sameNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && startsWithNoCase(a, 0, b); }

// Only spaces are trimmed.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> splitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Quoted texts, brackets and escaped characters may hold a ';' of their own.
        std::size_t end = i;
        if (c == '"') {
            // An unclosed quote or bracket gives npos, which the clamp below turns into the last
            // index, so no ';' after it splits: "0;\"a;b" gives "0" and "\"a;b".
            end = format.find('"', i + 1);
        } else if (c == '[') {
            end = format.find(']', i + 1);
        } else if (c == '\\' || c == '_' || c == '*') {
            // An escape, '_' or '*' takes the next character with it, so "\;" and "*;" do not
            // split.
            end = i + 1;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
        i = std::min(end, format.size() - 1);
    }
    // The part after the last ';' is always added: "0;" gives two sections, the second empty.
    sections.push_back(format.substr(start));
    return sections;
}

// "[Red]", "[color 10]": the colour, else nothing.
std::optional<uint32_t> namedColor(std::string_view inside) {
    static constexpr std::pair<std::string_view, uint32_t> kNames[] = {
        {"black", 0x000000}, {"blue", 0x0000FF},    {"cyan", 0x00FFFF},  {"green", 0x00FF00},
        {"magenta", 0xFF00FF}, {"red", 0xFF0000}, {"white", 0xFFFFFF}, {"yellow", 0xFFFF00},
    };
    for (const auto& [name, rgb] : kNames)
        if (sameNoCase(inside, name)) return rgb;
    // "color" then a number from 1 to 56, spaces around it allowed: "Color 10" gives n = 10 and
    // palette entry 17.
    if (!startsWithNoCase(inside, 0, "color")) return std::nullopt;
    const std::string_view number = trimmed(inside.substr(5));
    unsigned n = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (error != std::errc() || end != number.data() + number.size() || n < 1 || n > 56) return std::nullopt;
    return excel_model::indexedColor(n + 7);  // [Color1] is the palette's ninth entry
}

// "[<0]", "[>=100]": the condition, else nothing.
std::optional<Condition> conditionOf(std::string_view inside) {
    using Compare = Condition::Compare;
    // Two-character operators come before their one-character prefixes; otherwise "<=5" would
    // match "<" and fail on the operand "=5".
    static constexpr std::pair<std::string_view, Compare> kOperators[] = {
        {"<=", Compare::LessOrEqual}, {">=", Compare::GreaterOrEqual}, {"<>", Compare::NotEqual},
        {"<", Compare::Less},         {">", Compare::Greater},         {"=", Compare::Equal},
    };
    for (const auto& [text, compare] : kOperators) {
        if (inside.substr(0, text.size()) != text) continue;
        const std::string_view number = trimmed(inside.substr(text.size()));
        double operand = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), operand);
        if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
        return Condition{compare, operand};
    }
    return std::nullopt;
}

class SectionReader {
public:
    FormatSection read(std::string_view s) {
        // readAt returns the index of the last character it consumed, and ++i steps past it.
        for (std::size_t i = 0; i < s.size(); ++i) i = readAt(s, i);
        return std::move(section_);
    }

private:
    // Reads the code at `i`; gives the index of its last character.
    std::size_t readAt(std::string_view s, std::size_t i) {
        const char c = s[i];
        const bool more = i + 1 < s.size();
        if (c == '"') {
            // An unclosed quote runs to the end of the section.
            std::size_t end = std::min(s.find('"', i + 1), s.size());
            literal(s.substr(i + 1, end - i - 1));
            return end;
        }
        // A '\\', '_' or '*' at the very end has nothing to act on and falls through to become a
        // literal of itself.
        if (c == '\\' && more) return literal(s.substr(i + 1, 1)), i + 1;
        if (c == '_' && more) return literal(" "), i + 1;
        if (c == '*' && more) return fill(s, i + 1);
        if (c == '[') {
            const std::size_t end = std::min(s.find(']', i), s.size());
            bracket(s.substr(i + 1, end - i - 1));
            return end;
        }
        // A matched "general" is one token, and i + 6 is its last letter.
        if (startsWithNoCase(s, i, "general")) return push(Code::General), i + 6;
        // "am/pm" and "a/p" are matched before the date letters so that their 'm' is not read as a
        // month or minute code.
        if (startsWithNoCase(s, i, "am/pm")) return dateTime(std::string(s.substr(i, 5))), i + 4;
        if (startsWithNoCase(s, i, "a/p")) return dateTime(std::string(s.substr(i, 3))), i + 2;
        if (c == '0' || c == '#' || c == '?') return push(Code::Digit, std::string(1, c)), i;
        // Only the first '.' is a decimal point; later ones fall through to literals.
        if (c == '.' && !seenPoint_) return seenPoint_ = true, push(Code::Point), i;
        if (c == ',') return push(Code::Comma), i;
        // '%' also leaves a "%" literal, so the sign shows in the text.
        if (c == '%') return push(Code::Percent), literal("%"), i;
        // An 'e' or 'E' is an exponent only when '+' or '-' follows; otherwise it is a literal.
        if (lower(c) == 'e' && more && (s[i + 1] == '+' || s[i + 1] == '-'))
            return push(Code::Exponent, std::string(1, s[i + 1])), i + 1;
        if (c == '@') return push(Code::TextAt), i;
        // A '/' is a fraction slash only after a digit placeholder and before a placeholder or a
        // digit 1 to 9, so in "m/d" it stays a literal.
        if (c == '/' && !section_.tokens.empty() && section_.tokens.back().code == Code::Digit && more &&
            std::string_view("0#?123456789").find(s[i + 1]) != std::string_view::npos) {
            push(Code::Slash);
            std::size_t end = i + 1;
            if (end < s.size() && s[end] >= '1' && s[end] <= '9') {
                while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
                push(Code::Denominator, std::string(s.substr(i + 1, end - i - 1)));
            }
            return end - 1;
        }
        // A run of one date letter becomes a single lower-case token, e.g. "MMM" gives "mmm";
        // whether "m" means month or minute is left to the date code.
        if (std::string_view("ymdhs").find(lower(c)) != std::string_view::npos) {
            std::size_t end = i;
            while (end + 1 < s.size() && lower(s[end + 1]) == lower(c)) ++end;
            dateTime(std::string(end - i + 1, lower(c)));
            return end;
        }
        // Every other character shows as itself.
        literal(s.substr(i, 1));
        return i;
    }

    void bracket(std::string_view inside) {
        // A bracket of one repeated h, m or s letter is elapsed time, e.g. "[HH]" gives "[hh]";
        // mixed letters such as "[hm]" go to the other branches.
        if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos &&
            inside.find_first_not_of(inside[0]) == std::string_view::npos) {
            std::string elapsed = "[" + std::string(inside.size(), lower(inside[0])) + "]";
            dateTime(std::move(elapsed));
        } else if (!inside.empty() && inside[0] == '$') {
            // "[$€-407]": a currency symbol and the locale that goes with it.
            const std::string_view symbol = inside.substr(1, inside.find('-') - 1);
            if (!symbol.empty()) {
                section_.currency = true;
                literal(symbol);
            }
        } else if (auto color = namedColor(inside)) {
            section_.color = color;
        } else if (auto condition = conditionOf(inside)) {
            section_.condition = condition;
        }
    }

    void push(Code code, std::string text = {}) { section_.tokens.push_back({code, std::move(text)}); }

    void dateTime(std::string code) {
        section_.dateOrTime = true;
        push(Code::DateTime, std::move(code));
    }

    // The fill character at `i`; gives the index of its last byte.
    std::size_t fill(std::string_view s, std::size_t i) {
        std::size_t end = i + 1;
        while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
        // Only the first fill is kept and marked; later "*x" pairs are consumed and show nothing.
        if (section_.fill.empty()) {
            section_.fill = std::string(s.substr(i, end - i));
            literal(std::string_view(&kFillMark, 1));
        }
        return end - 1;
    }

    void literal(std::string_view text) {
        // Any literal holding '$' marks the section as currency, whether it came quoted, escaped
        // or bare.
        if (text.find('$') != std::string_view::npos) section_.currency = true;
        // Adjacent literals merge into one token: "\"ab\"\\c" gives one token "abc".
        if (!section_.tokens.empty() && section_.tokens.back().code == Code::Literal)
            section_.tokens.back().text += text;
        else
            push(Code::Literal, std::string(text));
    }

    FormatSection section_;
    bool seenPoint_ = false;
};

// Whether the numbers a section takes are all negative: it then shows them without a sign.
// The numbers it takes are those its own condition admits and no earlier one does; the
// bounds of these sets lie at the conditions' operands, so trying zero, each operand not
// below zero, the number just above it and a huge number tells whether any is not negative.
bool takesOnlyNegatives(const std::vector<FormatSection>& sections, std::size_t index) {
    auto takes = [&](double x) {
        for (std::size_t i = 0; i < index; ++i)
            if (sections[i].condition && sections[i].condition->holds(x)) return false;
        return !sections[index].condition || sections[index].condition->holds(x);
    };
    // For "[<0]0;0" and section 0, neither 0 nor the huge number is taken, so the section takes
    // only negatives and -5 shows as 5; for "[<=10]0", zero is taken and -5 keeps its minus.
    std::vector<double> tries = {0.0, std::numeric_limits<double>::max()};
    for (std::size_t i = 0; i <= index; ++i) {
        // The negated test also skips a NaN operand.
        if (!sections[i].condition || !(sections[i].condition->operand >= 0)) continue;
        const double operand = sections[i].condition->operand;
        tries.push_back(operand);
        tries.push_back(std::nextafter(operand, std::numeric_limits<double>::infinity()));
    }
    for (double x : tries)
        if (takes(x)) return false;
    return true;
}

}  // namespace

bool Condition::holds(double value) const {
    switch (compare) {
    case Compare::Less: return value < operand;
    case Compare::LessOrEqual: return value <= operand;
    case Compare::Greater: return value > operand;
    case Compare::GreaterOrEqual: return value >= operand;
    case Compare::Equal: return value == operand;
    case Compare::NotEqual: return value != operand;
    }
    return false;
}

bool FormatSection::has(Code code) const {
    for (const Token& t : tokens)
        if (t.code == code) return true;
    return false;
}

NumberFormat parseNumberFormat(std::string_view format) {
    NumberFormat parsed;
    // An empty format, or "General" in any case, reads as general with no sections.
    if (format.empty() || sameNoCase(format, "general")) {
        parsed.general = true;
        return parsed;
    }
    std::vector<std::string_view> parts = splitSections(format);
    // Parts after the fourth are dropped.
    if (parts.size() > 4) parts.resize(4);
    for (std::string_view part : parts) parsed.numberSections.push_back(SectionReader().read(part));
    // The fourth section is for texts, and so is a last one that shows the text.
    if (parts.size() == 4 || parsed.numberSections.back().has(Code::TextAt)) {
        // Moving the last section out can leave numberSections empty, as for "@" alone.
        parsed.textSection = std::move(parsed.numberSections.back());
        parsed.numberSections.pop_back();
    }
    return parsed;
}

ChosenSection sectionForNumber(const NumberFormat& format, double value) {
    const std::vector<FormatSection>& sections = format.numberSections;
    const std::size_t count = sections.size();
    if (count == 0) return {};
    // Only the first two sections' conditions choose the mode; a condition on the third alone
    // leaves the choice by sign.
    const bool conditional = sections[0].condition || (count > 1 && sections[1].condition);
    if (!conditional) {
        // Positive (and zero, without a zero section); negative; zero.
        if (value < 0 && count >= 2) return {&sections[1], false};
        if (value == 0 && count >= 3) return {&sections[2], false};
        return {&sections[0], value < 0};
    }
    // Each section in turn by its condition; one without a condition takes what is left.
    for (std::size_t i = 0; i < count; ++i) {
        if (sections[i].condition && !sections[i].condition->holds(value)) continue;
        return {&sections[i], value < 0 && !takesOnlyNegatives(sections, i)};
    }
    // Reached only when every section has a condition and none holds the value.
    return {};
}

}  // namespace excel_server
