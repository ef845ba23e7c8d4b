#include "fraction_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "number_text.h"

namespace excel_server {

namespace {

// The digits of a whole number.
std::string wholeDigits(double n) {
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n, std::chars_format::fixed, 0).ptr;
    return std::string(buffer, end);
}

// What the placeholders tokens[first, last) show where no digit falls: '0' a zero, '?' a
// space, '#' nothing.
std::string padding(const std::vector<Token>& tokens, std::size_t first, std::size_t last) {
    std::string out;
    for (std::size_t i = first; i < last; ++i)
        if (tokens[i].text[0] != '#') out.push_back(tokens[i].text[0] == '0' ? '0' : ' ');
    return out;
}

struct Fraction {
    double numerator;
    double denominator;
};

// The nearest fraction with a denominator up to `largest`: the last convergent of the
// number's continued fraction within that bound, or the best semiconvergent past it.
Fraction nearestFraction(double value, double largest) {
    double p0 = 0, q0 = 1, p1 = 1, q1 = 0;  // the two latest convergents, p1/q1 the newest
    double rest = value;
    for (int step = 0; step < 64; ++step) {
        const double a = std::floor(rest);
        if (q0 + a * q1 > largest) break;
        const double p2 = p0 + a * p1, q2 = q0 + a * q1;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        if (rest == a) break;
        rest = 1 / (rest - a);
    }
    const double k = std::floor((largest - q0) / q1);
    const Fraction convergent{p1, q1}, semiconvergent{p0 + k * p1, q0 + k * q1};
    auto error = [&](const Fraction& f) { return std::fabs(value - f.numerator / f.denominator); };
    return k >= 1 && error(semiconvergent) < error(convergent) ? semiconvergent : convergent;
}

}  // namespace

std::string fractionText(const FormatSection& section, double magnitude) {
    const std::vector<Token>& tokens = section.tokens;
    // The whole part's tokens come before `numerator`, the numerator's placeholders up to the
    // slash, the denominator's from `denominator` up to `denominatorEnd` (none when it is
    // fixed), and literals after `end`.
    std::size_t slash = 0;
    while (tokens[slash].code != Code::Slash) ++slash;
    std::size_t numerator = slash;
    while (numerator > 0 && tokens[numerator - 1].code == Code::Digit) --numerator;
    const std::size_t denominator = slash + 1;
    std::size_t denominatorEnd = denominator;
    double fixed = 0;
    if (tokens[denominator].code == Code::Denominator) {
        const std::string& digits = tokens[denominator].text;
        std::from_chars(digits.data(), digits.data() + digits.size(), fixed);
    } else {
        while (denominatorEnd < tokens.size() && tokens[denominatorEnd].code == Code::Digit) ++denominatorEnd;
    }
    const std::size_t end = fixed > 0 ? denominator + 1 : denominatorEnd;
    FormatSection wholePart;
    wholePart.tokens.assign(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(numerator));
    const bool mixed = wholePart.has(Code::Digit);

    double whole = mixed ? std::floor(magnitude) : 0;
    const double part = magnitude - whole;
    const double largest = std::pow(10.0, static_cast<double>(denominatorEnd - denominator)) - 1;
    Fraction f = fixed > 0 ? Fraction{std::round(part * fixed), fixed} : nearestFraction(part, std::max(1.0, largest));
    if (mixed && f.numerator >= f.denominator) {  // rounded up to a whole
        whole += 1;
        f.numerator = 0;
    }

    std::string fraction;
    const std::string top = wholeDigits(f.numerator), bottom = wholeDigits(f.denominator);
    if (mixed && f.numerator == 0) {
        // Blanks as wide as the fraction's placeholders, and a zero when nothing else shows.
        const std::size_t bottomWidth = fixed > 0 ? bottom.size() : padding(tokens, denominator, denominatorEnd).size();
        fraction.assign(padding(tokens, numerator, slash).size() + 1 + bottomWidth, ' ');
        for (std::size_t i = numerator; whole == 0 && i-- > 0;) {
            if (tokens[i].code != Code::Digit) continue;
            wholePart.tokens[i].text.assign(1, '0');
            break;
        }
    } else {
        // The numerator aligned right in its placeholders, the denominator left.
        const std::size_t unfilled = slash - numerator - std::min(top.size(), slash - numerator);
        fraction = padding(tokens, numerator, numerator + unfilled) + top + "/" + bottom +
                   padding(tokens, std::min(denominator + bottom.size(), denominatorEnd), denominatorEnd);
    }
    std::string out = placeholderText(wholePart, whole) + fraction;
    for (std::size_t i = end; i < tokens.size(); ++i)
        if (tokens[i].code == Code::Literal) out += tokens[i].text;
    return out;
}

}  // namespace excel_server
