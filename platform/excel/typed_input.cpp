/*
 * Classifies text entered into a cell as a boolean, a number with an optional display format, or
 * text. typedEntry handles a leading apostrophe, trims blanks and tests TRUE and FALSE in any
 * case, then passes the body to typedNumber. typedNumber walks sign, currency, grouped digits,
 * point, exponent and percent with one index, copying only what strtod needs into an ASCII buffer.
 * The value is then parsed under the C locale, so a decimal comma in the host locale cannot change
 * it.
 */
#include "typed_input.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>

namespace excel_server {

namespace {

bool isBlank(char16_t ch) { return ch == u' ' || ch == u'\t'; }
bool isDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

bool equalsIgnoringCase(std::u16string_view text, std::u16string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t ch = text[i];
        // Only ASCII letters are folded, and `upper` must already be uppercase; "true" and "TrUe"
        // match.
        if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
        if (ch != upper[i]) return false;
    }
    return true;
}

// The host may have set a locale with a decimal comma; typed numbers here
// always use the point.
locale_t classicLocale() {
    // Created once on first call; strtod_l reads with it whatever locale the process has set.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// `format` always points at a string literal, so it stays valid after typedNumber returns.
struct TypedNumber {
    double value;
    std::string_view format;
};

// `body` has no blanks around it.
std::optional<TypedNumber> typedNumber(std::u16string_view body) {
    // The grammar is checked here, so that strtod never sees what it would
    // take but typed input would not ("inf", "0x1p3", "nan").
    std::string ascii;  // sign, digits, point and exponent
    std::size_t i = 0;
    auto sign = [&] {
        if (i < body.size() && (body[i] == u'+' || body[i] == u'-')) {
            ascii += static_cast<char>(body[i++]);
            return true;
        }
        return false;
    };
    auto digit = [&] {
        if (i < body.size() && isDigit(body[i])) {
            ascii += static_cast<char>(body[i++]);
            return true;
        }
        return false;
    };

    // A sign may come before or after the "$" but not both: "-$5" and "$-5" read, while "-$-5"
    // stops at the second sign with no digits and fails.
    const bool signFirst = sign();
    bool currency = false;
    if (i < body.size() && body[i] == u'$') {
        currency = true;
        ++i;
        if (!signFirst) sign();
    }
    std::size_t digits = 0;
    // Thousands separators: one to three digits in front of the first, three
    // after each.
    bool grouped = false;
    std::size_t group = 0;
    for (;;) {
        if (digit()) {
            ++digits, ++group;
        } else if (i < body.size() && body[i] == u',' && (grouped ? group == 3 : group >= 1 && group <= 3)) {
            grouped = true;
            group = 0;
            ++i;
        } else {
            break;
        }
    }
    // A short last group such as "1,23" or a trailing "1," fails here.
    if (grouped && group != 3) return std::nullopt;
    bool point = false;
    if (i < body.size() && body[i] == u'.') {
        point = true;
        ascii += '.';
        ++i;
        while (digit()) ++digits;
    }
    // Digits on either side of the point count, so "4." and ".5" read but "." alone does not.
    if (digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == u'e' || body[i] == u'E')) {
        ascii += 'e';
        ++i;
        sign();
        std::size_t exponentDigits = 0;
        while (digit()) ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    // A percent sign is only taken without a "$"; in "$5%" the '%' stays unread and the end check
    // fails.
    const bool percent = !currency && i < body.size() && body[i] == u'%';
    if (percent) ++i;
    if (i != body.size()) return std::nullopt;

    double value = strtod_l(ascii.c_str(), nullptr, classicLocale());
    // Overflow such as "1e400" gives infinity, which leaves the entry as text.
    if (!std::isfinite(value)) return std::nullopt;
    // "12.5%" gives 0.125 with "0.00%"; the format records only whether a point was typed, not how
    // many decimals.
    if (percent) return TypedNumber{value / 100, point ? "0.00%" : "0%"};
    if (currency) return TypedNumber{value, point ? "\"$\"#,##0.00" : "\"$\"#,##0"};
    // Grouping alone brings a format: "1,234" becomes 1234 with "#,##0".
    if (grouped) return TypedNumber{value, point ? "#,##0.00" : "#,##0"};
    return TypedNumber{value, {}};
}

}  // namespace

TypedEntry typedEntry(std::u16string_view text) {
    TypedEntry entry;
    // `text` views the caller's buffer, so the entry is valid only while that buffer lives.
    // Non-boolean, non-number entries keep the untrimmed input.
    entry.text = text;
    // The apostrophe is checked before trimming, so blanks after it stay in the text.
    if (!text.empty() && text.front() == u'\'') {
        entry.text = text.substr(1);
        return entry;
    }
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    const std::u16string_view body = text.substr(begin, end - begin);

    if (equalsIgnoringCase(body, u"TRUE") || equalsIgnoringCase(body, u"FALSE")) {
        entry.kind = TypedEntry::Kind::Boolean;
        // Only the two spellings reach here, so the length tells them apart: 4 is TRUE, 5 is
        // FALSE.
        entry.boolean = body.size() == 4;
    } else if (std::optional<TypedNumber> number = typedNumber(body)) {
        entry.kind = TypedEntry::Kind::Number;
        entry.number = number->value;
        entry.format = number->format;
    }
    return entry;
}

}  // namespace excel_server
