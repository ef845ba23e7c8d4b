#include "cellValues.h"

#include <afx.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "valueArrays.h"

namespace {

// The sign the spreadsheet shows for an error value; its codes run from
// 0x800A07D0 (#NULL!) to 0x800A07FA (#N/A).
const char* errorText(SCODE code) {
    switch (static_cast<DWORD>(code) & 0xFFFFu) {
    case 2000:
        return "#NULL!";
    case 2007:
        return "#DIV/0!";
    case 2015:
        return "#VALUE!";
    case 2023:
        return "#REF!";
    case 2029:
        return "#NAME?";
    case 2036:
        return "#NUM!";
    default:
        return "#N/A";
    }
}

void dropTrailingZeros(std::string& digits) {
    if (digits.find('.') == std::string::npos) return;
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
}

constexpr int generalWidth = 11;

// The exponent form: at most five decimals (four once the exponent has three
// digits), trailing zeros dropped, an exponent of at least two digits.
std::string exponentForm(double magnitude) {
    char text[48];
    std::snprintf(text, sizeof text, "%.5E", magnitude);
    int exponent = std::atoi(std::strchr(text, 'E') + 1);
    if (exponent <= -100 || exponent >= 100) {
        std::snprintf(text, sizeof text, "%.4E", magnitude);
        exponent = std::atoi(std::strchr(text, 'E') + 1);
    }
    std::string mantissa(text, std::strchr(text, 'E'));
    dropTrailingZeros(mantissa);
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return mantissa + exponentText;
}

}  // namespace

std::string generalNumberText(double value) {
    // The spreadsheet holds no non-finite number; it shows such a result as #NUM!.
    if (!std::isfinite(value)) return "#NUM!";
    if (value == 0.0) return "0";
    const std::string sign = value < 0 ? "-" : "";
    // A cell keeps 15 significant digits; every rounding works on those.
    char digits15[48];
    std::snprintf(digits15, sizeof digits15, "%.14e", std::fabs(value));
    const double magnitude = std::strtod(digits15, nullptr);
    const int exponent = std::atoi(std::strchr(digits15, 'e') + 1);

    if (magnitude >= 1e-4 && exponent < generalWidth) {
        const int integerDigits = exponent < 0 ? 1 : exponent + 1;
        const int decimals = integerDigits >= generalWidth - 1 ? 0 : generalWidth - 1 - integerDigits;
        char text[48];
        std::snprintf(text, sizeof text, "%.*f", decimals, magnitude);
        std::string shown(text);
        dropTrailingZeros(shown);
        // Rounding can carry into a twelfth digit (99999999999.7).
        if (shown.size() <= static_cast<std::size_t>(generalWidth)) return sign + shown;
    }
    return sign + exponentForm(magnitude);
}

std::optional<double> numberFromText(const std::string& text) {
    std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return std::nullopt;
    const std::size_t end = text.find_last_not_of(' ') + 1;
    bool negative = false;
    if (text[begin] == '+' || text[begin] == '-') {
        negative = text[begin] == '-';
        ++begin;
    }
    // Only the plain decimal forms: from_chars alone would also take "inf",
    // "nan" and hexadecimal digits.
    std::size_t k = begin;
    int digitCount = 0;
    bool point = false;
    for (; k < end; ++k) {
        const char c = text[k];
        if (c >= '0' && c <= '9') {
            ++digitCount;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digitCount == 0) return std::nullopt;
    if (k < end && (text[k] == 'e' || text[k] == 'E')) {
        std::size_t e = k + 1;
        if (e < end && (text[e] == '+' || text[e] == '-')) ++e;
        const std::size_t exponentDigits = e;
        while (e < end && text[e] >= '0' && text[e] <= '9') ++e;
        if (e == exponentDigits) return std::nullopt;
        k = e;
    }
    if (k != end) return std::nullopt;

    double number = 0.0;
    const std::from_chars_result read = std::from_chars(text.data() + begin, text.data() + end, number);
    if (read.ec != std::errc() || read.ptr != text.data() + end) return std::nullopt;
    return negative ? -number : number;
}

std::string cellText(const VARIANT& value) {
    if (value.vt == VT_BSTR) return std::string(static_cast<LPCSTR>(CString(value.bstrVal)));
    if (value.vt == VT_BOOL) return value.boolVal != VARIANT_FALSE ? "TRUE" : "FALSE";
    if (value.vt == VT_ERROR) return errorText(value.scode);
    if (const std::optional<double> number = storedNumber(value)) return generalNumberText(*number);
    return std::string();
}

double cellNumber(const VARIANT& value) {
    // Only a text differs from a block element: here it is read as typed.
    if (value.vt == VT_BSTR) return numberFromText(cellText(value)).value_or(std::nan(""));
    return blockNumber(value);
}

int cellCount(double number) {
    if (std::isnan(number)) return 0;
    if (number >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (number <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(number);
}
