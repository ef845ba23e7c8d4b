// UTF-8 <-> UTF-16. Each ill-formed UTF-8 sequence (the longest prefix of a
// valid sequence, or a single stray byte) becomes one U+FFFD, and so does an
// unpaired surrogate in UTF-16.
#include "text.h"

namespace ole {

namespace {

// U+FFFD, written for every ill-formed UTF-8 sequence and every unpaired surrogate.
constexpr char16_t replacement = 0xFFFD;

// Code points from U+10000 become a surrogate pair built from the 20 bits left after subtracting
// 0x10000: U+1F600 leaves 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Picks one to four bytes by code point range; U+20AC is below 0x10000 and becomes E2 82 AC.
// Callers in this file pass only values up to U+10FFFF that are not surrogates.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::u16string widen(std::string_view text) {
    std::u16string out;
    // UTF-16 never needs more units than there are UTF-8 bytes, so this reserve is always enough.
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        // The allowed range of the second byte excludes overlong forms,
        // surrogates and values beyond U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0F;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            // Bytes 0x80-0xC1 and 0xF5-0xFF cannot start a sequence; each becomes one U+FFFD on
            // its own.
            out.push_back(replacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool valid = true;
        // On a bad or missing continuation byte, j stays on it, so that byte is not consumed and
        // is read again as the start of the next sequence: "\xE2\x82z" yields U+FFFD, then z.
        for (int k = 1; k < length; ++k, ++j) {
            if (j >= n) {
                valid = false;
                break;
            }
            const unsigned char c = static_cast<unsigned char>(text[j]);
            const unsigned char lo = (k == 1) ? low : 0x80;
            const unsigned char hi = (k == 1) ? high : 0xBF;
            if (c < lo || c > hi) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (valid) {
            appendUtf16(out, cp);
        } else {
            out.push_back(replacement);
        }
        // Skips every byte examined; after an invalid prefix the whole prefix maps to the single
        // U+FFFD just written.
        i = j;
    }
    return out;
}

std::string narrow(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        // Only a high surrogate followed by a low one forms a pair: 0xD83D 0xDE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Any other surrogate, high or low, is unpaired.
            appendUtf8(out, replacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

BSTR allocBstrFromNarrow(const char* text) {
    // A null pointer becomes an empty view, so the result is an empty BSTR rather than null.
    const std::u16string wide = widen(text ? std::string_view(text) : std::string_view());
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string narrowBstr(BSTR text) {
    if (!text) return std::string();
    // Uses the stored length rather than a terminating zero, so embedded zeros survive.
    return narrow(std::u16string_view(text, SysStringLen(text)));
}

}  // namespace ole
