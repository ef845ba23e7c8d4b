#include "typed_input.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace excel_server {

namespace {

bool isBlank(char16_t ch) { return ch == u' ' || ch == u'\t'; }
bool isDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

// The host may have set a locale with a decimal comma; typed numbers here
// always use the point.
locale_t classicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::optional<double> numberFromTypedText(std::u16string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    std::u16string_view body = text.substr(begin, end - begin);

    // Check the grammar first, so that strtod never sees what it would take
    // but typed input would not ("inf", "0x1p3", "nan").
    std::size_t i = 0;
    if (i < body.size() && (body[i] == u'+' || body[i] == u'-')) ++i;
    std::size_t digits = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == u'.') {
        ++i;
        while (i < body.size() && isDigit(body[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == u'e' || body[i] == u'E')) {
        ++i;
        if (i < body.size() && (body[i] == u'+' || body[i] == u'-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < body.size() && isDigit(body[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;

    std::string ascii(body.begin(), body.end());  // only ASCII is left after the check
    double value = strtod_l(ascii.c_str(), nullptr, classicLocale());
    if (!std::isfinite(value)) return std::nullopt;
    if (value == 0.0) value = 0.0;  // a cell holds no negative zero
    return value;
}

}  // namespace excel_server
