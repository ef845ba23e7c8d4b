/*
 * Turns a non-negative double into the text a cell shows, in General form or under a section's
 * placeholders. Both paths first take the value's 15 significant digits as a Decimal (decimalOf),
 * round those digits with roundedTo, and read them back with integerDigits and fractionDigits, so
 * every later rounding works on decimal digits. placeholderText first scans the section's tokens
 * for the counts and positions of placeholders, points, commas and the exponent, then scales,
 * rounds and lays out the digits token by token.
 */
#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace excel_server {

namespace {

// A non-negative number as decimal digits: value = 0.digits x 10^point.
// Cells show at most 15 significant digits, so the digits are taken at that
// precision and every rounding works on them (2.675 shows as 2.68 with "0.00").
struct Decimal {
    std::string digits;  // no leading or trailing zeros; empty for zero
    int point = 0;
};

Decimal decimalOf(double magnitude) {
    Decimal d;
    if (magnitude == 0.0) return d;
    // d.dddddddddddddde+xx, as printf's "%.14e" writes it, at a fraction of its cost.
    char buffer[40];
    *std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude, std::chars_format::scientific, 14).ptr = '\0';
    // The buffer holds a digit, the point, fourteen digits, 'e' and a signed exponent, so index 17
    // is the exponent's sign; 2.675 reads "2.67500000000000e+00", giving digits "2675" and point 1
    // once trailing zeros go.
    d.digits.push_back(buffer[0]);
    d.digits.append(buffer + 2, 14);
    d.point = std::atoi(buffer + 17) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Rounds half away from zero to `decimals` digits after the point.
Decimal roundedTo(Decimal d, int decimals) {
    // keep is how many leading digits survive: 2.675 (digits "2675", point 1) to 2 decimals keeps
    // 3, and the dropped '5' rounds "267" up to "268".
    int keep = d.point + decimals;
    // A keep below zero puts every digit past the first dropped place, so the result is zero; a
    // keep of zero still rounds, turning 0.6 at 0 decimals into 1.
    if (keep < 0 || d.digits.empty()) return Decimal{};
    if (keep >= static_cast<int>(d.digits.size())) return d;
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        // A carry runs left through nines; when it runs off the front, as 9.995 to 2 decimals
        // does, a leading 1 is added and the point moves right, giving digits "1" with point 2,
        // that is 10.
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.point = 0;
    return d;
}

// The digits before the point, without leading zeros ("" for none).
std::string integerDigits(const Decimal& d) {
    // A point at or below zero means a value under 1, so no integer digits; a point past the
    // digits pads with zeros, so digits "12" at point 4 give "1200".
    if (d.point <= 0 || d.digits.empty()) return {};
    std::string s = d.digits.substr(0, std::min<std::size_t>(d.point, d.digits.size()));
    s.append(d.point - s.size(), '0');
    return s;
}

// Exactly `count` digits after the point.
std::string fractionDigits(const Decimal& d, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        // Places before the digits read as leading zeros and places past them as trailing ones:
        // 0.005 has digits "5" at point -2, so three places read -2, -1, 0 and give "005".
        int index = d.point + i;  // position in digits
        s.push_back(index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0');
    }
    return s;
}

std::string exponentText(int exponent, int minDigits, bool plusSign) {
    // The digits are left-padded with zeros to minDigits; a minus is always written, a plus only
    // when asked, so -5 with two digits gives "-05".
    std::string digits = std::to_string(std::abs(exponent));
    while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
    if (exponent < 0) return "-" + digits;
    return (plusSign ? "+" : "") + digits;
}

}  // namespace

std::string generalMagnitude(double magnitude) {
    constexpr int kWidth = 11;
    if (magnitude == 0.0) return "0";
    Decimal d = decimalOf(magnitude);
    // Values from 1e-4 up try fixed form first; smaller ones go straight to scientific form.
    if (magnitude >= 1e-4) {
        int integerLength = std::max(d.point, 1);
        if (integerLength <= kWidth) {
            // The decimals are what 11 characters leave after the integer part and the point, so
            // 123.456789012345 keeps 7 and shows "123.456789" once trailing zeros go.
            Decimal r = roundedTo(d, std::max(kWidth - integerLength - 1, 0));
            // Rounding can carry into a twelfth integer digit, as 99999999999.5 does; such a value
            // falls through to scientific form.
            if (std::max(r.point, 1) <= kWidth) {
                std::string text = integerDigits(r);
                if (text.empty()) text = "0";
                // decimals counts kept digits after the point; it is zero or negative for an
                // integer such as 1200 (digits "12", point 4), which then shows without a point.
                int decimals = static_cast<int>(r.digits.size()) - r.point;
                if (decimals > 0) text += "." + fractionDigits(r, decimals);
                return text;
            }
        }
    }
    // One digit goes before the point, so the exponent is point - 1: 1.23456789e11 (point 12) gets
    // exponent 11.
    int exponent = d.point - 1;
    Decimal mantissa = d;
    mantissa.point = 1;
    // Five decimals fill 11 characters with a two-digit exponent ("1.23457E+11"); a three-digit
    // exponent leaves room for four.
    int decimals = std::abs(exponent) >= 100 ? 4 : 5;
    Decimal r = roundedTo(mantissa, decimals);
    if (r.point > 1) {  // 9.999999 became 10
        ++exponent;
        r.point = 1;
    }
    std::string text(1, r.digits[0]);
    // Trailing zeros were stripped, so 1e-5 shows as "1E-05" with no point.
    int shown = static_cast<int>(r.digits.size()) - 1;
    if (shown > 0) text += "." + r.digits.substr(1);
    return text + "E" + exponentText(exponent, 2, true);
}

std::string placeholderText(const FormatSection& section, double magnitude) {
    const auto& tokens = section.tokens;
    // A General section writes its literals and the value's General form in token order and
    // ignores every other token.
    if (section.has(Code::General)) {
        std::string out;
        for (const Token& t : tokens) {
            if (t.code == Code::Literal) out += t.text;
            if (t.code == Code::General) out += generalMagnitude(magnitude);
        }
        return out;
    }

    // Layout: integer placeholders, then after the point the fraction's,
    // then after an exponent the exponent's.
    int integerPlaces = 0, fractionPlaces = 0, exponentPlaces = 0;
    int lastDigit = -1, firstDigit = -1, percents = 0;
    bool grouping = false, engineering = false, exponentPlus = false;
    std::size_t exponentAt = tokens.size(), pointAt = tokens.size();
    // pointAt ends as the last point before the exponent; each digit counts as an exponent,
    // fraction or integer place by where it stands against the exponent and the points seen so
    // far.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.code == Code::Percent) ++percents;
        if (t.code == Code::Exponent && exponentAt == tokens.size()) {
            exponentAt = i;
            exponentPlus = t.text == "+";
        }
        if (t.code == Code::Point && exponentAt == tokens.size()) pointAt = i;
        if (t.code != Code::Digit) continue;
        if (i > exponentAt) {
            ++exponentPlaces;
        } else if (i > pointAt) {
            ++fractionPlaces;
        } else {
            ++integerPlaces;
            // Any '#' among the integer places turns on engineering form, which is used only when
            // there is an exponent.
            if (t.text == "#") engineering = true;
            if (firstDigit < 0) firstDigit = static_cast<int>(i);
        }
        if (i < exponentAt) lastDigit = static_cast<int>(i);
    }
    // A comma between integer placeholders groups thousands; commas right
    // after the last placeholder of the number scale it down by 1000 each.
    int scale = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].code != Code::Comma) continue;
        // A grouping comma lies after the first integer placeholder, before the point and
        // exponent, and before a later placeholder, as in "#,##0".
        if (static_cast<int>(i) > firstDigit && i < pointAt && static_cast<int>(i) < lastDigit && i < exponentAt)
            grouping = true;
        else if (lastDigit >= 0 && static_cast<int>(i) > lastDigit && i < exponentAt) {
            // A comma after the last placeholder scales only if just commas and points stand
            // between them, so "0.0,," divides by a million and "#,##0," groups and divides by
            // 1000.
            bool onlyCommas = true;
            for (std::size_t j = lastDigit + 1; j < i; ++j)
                if (tokens[j].code != Code::Comma && tokens[j].code != Code::Point) onlyCommas = false;
            if (onlyCommas) ++scale;
        }
    }
    double value = magnitude;
    for (int i = 0; i < percents; ++i) value *= 100.0;
    for (int i = 0; i < scale; ++i) value /= 1000.0;

    Decimal number = decimalOf(value);
    int exponent = 0;
    // A zero value skips the exponent search and shows with exponent 0.
    if (exponentAt < tokens.size() && !number.digits.empty()) {
        int wanted = std::max(integerPlaces, 1);
        int magnitudeExponent = number.point - 1;
        auto exponentFor = [&](int e) {
            if (engineering && integerPlaces > 1) {
                // Engineering form floors the exponent to a multiple of the integer places: with
                // "##0.0E+0", 12345 (e 4) gets exponent 3, and an e of -1 gets -3.
                int q = e >= 0 ? e / integerPlaces : -((-e + integerPlaces - 1) / integerPlaces);
                return q * integerPlaces;
            }
            // Otherwise the leading digit fills the leftmost integer place: "00.0E+0" gives 12345
            // exponent 3, shown as 12.3E+3.
            return e - (wanted - 1);
        };
        exponent = exponentFor(magnitudeExponent);
        Decimal shifted = number;
        shifted.point -= exponent;
        Decimal r = roundedTo(shifted, fractionPlaces);
        // With "0.0E+0", 9.96 rounds to 10.0 at exponent 0; the redo at exponent 1 rounds 0.996 to
        // 1.0, showing "1.0E+1".
        if (!engineering && r.point > wanted) {  // rounding carried into a new digit
            exponent = exponentFor(magnitudeExponent + 1);
            shifted = number;
            shifted.point -= exponent;
            r = roundedTo(shifted, fractionPlaces);
        }
        number = r;
    } else {
        number = roundedTo(number, fractionPlaces);
    }
    std::string integer = integerDigits(number);
    std::string fraction = fractionDigits(number, fractionPlaces);

    // Trailing fraction zeros that '#' hides and '?' blanks.
    std::vector<char> fractionShown(fraction.begin(), fraction.end());
    {
        int j = fractionPlaces - 1;
        std::vector<const Token*> fractionTokens;
        for (std::size_t i = pointAt + 1; i < exponentAt && i < tokens.size(); ++i)
            if (tokens[i].code == Code::Digit) fractionTokens.push_back(&tokens[i]);
        // From the right, zeros under '#' are dropped ('\0') and zeros under '?' become spaces,
        // until a nonzero digit or a '0' placeholder: "0.0#" shows 1.5 as "1.5".
        while (j >= 0 && fraction[j] == '0' && fractionTokens[j]->text != "0") {
            fractionShown[j] = fractionTokens[j]->text == "?" ? ' ' : '\0';
            --j;
        }
    }

    std::string out;
    int integerIndex = 0, fractionIndex = 0;
    int length = static_cast<int>(integer.size());
    auto emitDigit = [&](char digit, int fromRight) {
        out.push_back(digit);
        // A comma follows each digit whose place from the right is a positive multiple of three,
        // so 1234567 under "#,##0" shows "1,234,567".
        if (grouping && fromRight > 0 && fromRight % 3 == 0 && digit >= '0' && digit <= '9') out.push_back(',');
    };
    // ".00" still shows 12.5 as "12.50": the literals before the point come first, then every
    // integer digit, and the loop below skips those tokens.
    if (integerPlaces == 0 && !integer.empty() && pointAt < tokens.size()) {
        // No integer placeholder: the integer digits still show before the point.
        for (std::size_t i = 0; i < pointAt; ++i)
            if (tokens[i].code == Code::Literal) out += tokens[i].text;
        for (int k = length - 1; k >= 0; --k) emitDigit(integer[length - 1 - k], k);
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (integerPlaces == 0 && !integer.empty() && pointAt < tokens.size() && i < pointAt) continue;
        switch (t.code) {
        case Code::Literal:
            out += t.text;
            break;
        case Code::Digit:
            if (i > exponentAt) break;  // written with the exponent
            if (i > pointAt) {
                char c = fractionShown[fractionIndex++];
                if (c) out.push_back(c);
            } else {
                // fromRight is this placeholder's place counted from the units; the first
                // placeholder also writes every integer digit without a placeholder of its own, so
                // "0" shows 123 in full.
                int fromRight = integerPlaces - 1 - integerIndex;
                if (integerIndex == 0)
                    for (int k = length - 1; k > fromRight; --k) emitDigit(integer[length - 1 - k], k);
                ++integerIndex;
                // A place beyond the integer's digits shows '0' under '0', a space under '?' and
                // nothing under '#': "00" shows 5 as "05", "#" shows 0 as nothing.
                if (fromRight < length)
                    emitDigit(integer[length - 1 - fromRight], fromRight);
                else if (t.text == "0")
                    emitDigit('0', fromRight);
                else if (t.text == "?")
                    out.push_back(' ');
            }
            break;
        case Code::Point:
            out.push_back('.');
            break;
        case Code::Exponent:
            // The exponent is padded to as many digits as it has placeholders, with '+' only when
            // the exponent token carries it.
            out += "E" + exponentText(exponent, exponentPlaces, exponentPlus);
            break;
        default:
            break;
        }
    }
    return out;
}

}  // namespace excel_server
