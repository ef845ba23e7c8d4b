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

// What placeholders show where no digit falls: '0' a zero, '?' a space, '#' nothing.
std::string padding(const std::vector<const Token*>& placeholders, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && i < placeholders.size(); ++i) {
        const char p = placeholders[i]->text[0];
        if (p != '#') out.push_back(p == '0' ? '0' : ' ');
    }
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
    std::size_t slash = 0;
    while (tokens[slash].code != Code::Slash) ++slash;
    std::size_t numeratorStart = slash;
    while (numeratorStart > 0 && tokens[numeratorStart - 1].code == Code::Digit) --numeratorStart;
    std::vector<const Token*> numeratorPlaces, denominatorPlaces;
    for (std::size_t i = numeratorStart; i < slash; ++i) numeratorPlaces.push_back(&tokens[i]);
    std::size_t after = slash + 1;
    double fixedDenominator = 0;
    if (tokens[after].code == Code::Denominator) {
        const std::string& digits = tokens[after++].text;
        std::from_chars(digits.data(), digits.data() + digits.size(), fixedDenominator);
    } else {
        for (; after < tokens.size() && tokens[after].code == Code::Digit; ++after)
            denominatorPlaces.push_back(&tokens[after]);
    }
    FormatSection wholePart;
    wholePart.tokens.assign(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(numeratorStart));
    const bool mixed = wholePart.has(Code::Digit);

    double whole = mixed ? std::floor(magnitude) : 0;
    const double part = magnitude - whole;
    Fraction f = fixedDenominator > 0
                     ? Fraction{std::round(part * fixedDenominator), fixedDenominator}
                     : nearestFraction(part, std::max(1.0, std::pow(10.0, static_cast<double>(denominatorPlaces.size())) - 1));
    if (mixed && f.numerator >= f.denominator) {  // rounded up to a whole
        whole += 1;
        f.numerator = 0;
    }
    const bool blankFraction = mixed && f.numerator == 0;
    if (blankFraction && whole == 0) {
        // Nothing at all still shows a zero.
        for (std::size_t i = numeratorStart; i-- > 0;)
            if (tokens[i].code == Code::Digit) {
                wholePart.tokens[i].text.assign(1, '0');
                break;
            }
    }

    std::string out = placeholderText(wholePart, whole);
    std::string numerator = wholeDigits(f.numerator);
    std::string denominator = wholeDigits(f.denominator);
    const std::size_t numeratorPad =
        numeratorPlaces.size() > numerator.size() ? numeratorPlaces.size() - numerator.size() : 0;
    std::string fraction = padding(numeratorPlaces, numeratorPad) + numerator + "/" + denominator;
    if (denominator.size() < denominatorPlaces.size()) {
        const std::vector<const Token*> rest(denominatorPlaces.begin() + static_cast<std::ptrdiff_t>(denominator.size()),
                                             denominatorPlaces.end());
        fraction += padding(rest, rest.size());
    }
    if (blankFraction) {
        // Blanks as wide as the fraction would be: a space for each shown character.
        fraction.assign(padding(numeratorPlaces, numeratorPlaces.size()).size() + 1 +
                            (fixedDenominator > 0 ? denominator.size() : padding(denominatorPlaces, denominatorPlaces.size()).size()),
                        ' ');
    }
    out += fraction;
    for (std::size_t i = after; i < tokens.size(); ++i)
        if (tokens[i].code == Code::Literal) out += tokens[i].text;
    return out;
}

}  // namespace excel_server
