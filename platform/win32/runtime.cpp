// The platform runtime's number-to-text conversions, _itoa and _gcvt, with the
// platform's own output forms.
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Radixes other than 10 print the 32 bits as unsigned, so -1 in radix 16 gives "ffffffff"; only
// radix 10 gets a minus sign. A radix outside 2..36 gives an empty string.
extern "C" char* _itoa(int value, char* buffer, int radix) {
    if (radix < 2 || radix > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    static const char digitChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The longest output, 32 binary digits, fits with one to spare.
    char reversed[33];
    int count = 0;
    const bool negative = radix == 10 && value < 0;
    // Work on the unsigned 32 bits: INT_MIN has no positive int counterpart.
    unsigned int rest = negative ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    // A do-while, so zero still yields the digit '0'.
    do {
        reversed[count++] = digitChars[rest % static_cast<unsigned int>(radix)];
        rest /= static_cast<unsigned int>(radix);
    } while (rest != 0);
    char* out = buffer;
    if (negative) *out++ = '-';
    while (count > 0) *out++ = reversed[--count];
    *out = '\0';
    return buffer;
}

namespace {

// The largest precision the runtime converts; beyond it the decimal expansion
// of a double only adds zeros.
constexpr int maxDigits = 340;

void stripTrailingZeros(std::string& digits) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

}  // namespace

extern "C" char* _gcvt(double value, int digits, char* buffer) {
    if (digits < 1) digits = 1;
    if (digits > maxDigits) digits = maxDigits;

    std::string out;
    if (std::signbit(value)) out += '-';
    if (std::isnan(value)) {
        std::strcpy(buffer, (out + "1.#QNAN").c_str());
        return buffer;
    }
    if (std::isinf(value)) {
        std::strcpy(buffer, (out + "1.#INF").c_str());
        return buffer;
    }

    // The correctly rounded significant digits and the decimal exponent.
    char scientific[maxDigits + 16];
    // %.*e with digits-1 gives exactly digits significant digits, rounded. For example, 1234.5
    // with 3 digits gives "1.23e+03", so the mantissa is "123" and the exponent 3.
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, std::fabs(value));
    std::string mantissa;
    const char* p = scientific;
    for (; *p != 'e'; ++p) {
        if (*p != '.') mantissa += *p;
    }
    int exponent = std::atoi(p + 1);
    // Forcing 0 keeps zero in the fixed form whatever exponent the e-format printed.
    if (value == 0.0) exponent = 0;
    stripTrailingZeros(mantissa);

    // Exponent form when the number needs more integer digits than asked, or is below 0.1. For
    // example, 1234.5 with 3 digits has exponent 3 > 2 and gives "1.23e+003".
    if (exponent < -1 || exponent > digits - 1) {
        out += mantissa[0];
        out += '.';
        out.append(mantissa, 1, std::string::npos);
        char exponentText[16];
        std::snprintf(exponentText, sizeof exponentText, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exponentText;
    } else if (exponent == -1) {
        out += "0.";
        out += mantissa;
    } else {
        const std::size_t integerDigits = static_cast<std::size_t>(exponent) + 1;
        // Trailing zeros were stripped, so 100 with 3 digits leaves mantissa "1". It is padded
        // back to "100" and gives "100.".
        if (mantissa.size() < integerDigits) mantissa.append(integerDigits - mantissa.size(), '0');
        out.append(mantissa, 0, integerDigits);
        out += '.';
        out.append(mantissa, integerDigits, std::string::npos);
    }
    std::strcpy(buffer, out.c_str());
    return buffer;
}
