// UTF-8 <-> UTF-16 for char arrays, which hold 16-bit characters.
// Anything that is not well-formed becomes U+FFFD.
#include "array.h"

namespace mx_detail {
namespace {

// Used for every ill-formed input, in both directions of conversion.
constexpr char32_t replacement = 0xFFFD;

// For example, 0x10437 becomes 0x0437 after subtracting 0x10000, which gives the units 0xD801
// (0xD800 + 1) and 0xDC37 (0xDC00 + 0x37).
void put16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

// The byte count follows the code point range. For example, 0x3A9 gives 0xC0|0x0E = 0xCE, then
// 0x80|0x29 = 0xA9.
void put8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

// The lead byte decides how many continuation bytes follow. The bytes 0x80–0xC1 and 0xF5–0xFF each
// become one replacement.
std::u16string widen(const char* utf8) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    const unsigned char lead = *p;
    int follow;
    char32_t c, minimum;
    if (lead < 0x80) { follow = 0; c = lead; minimum = 0; }
    else if (lead >= 0xC2 && lead <= 0xDF) { follow = 1; c = lead & 0x1F; minimum = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { follow = 2; c = lead & 0x0F; minimum = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { follow = 3; c = lead & 0x07; minimum = 0x10000; }
    else {
      out.push_back(replacement);
      ++p;
      continue;
    }
    ++p;
    int taken = 0;
    // The loop stops at the first byte that is not a continuation byte, including the terminating
    // zero. That byte is not consumed, so the next character starts there, and the bytes of a
    // truncated sequence give one replacement in total.
    while (taken < follow && (*p & 0xC0) == 0x80) {
      c = (c << 6) | (*p & 0x3F);
      ++p;
      ++taken;
    }
    // The minimum rules out overlong forms. The 0x10FFFF limit catches large values after an F4
    // lead byte, and UTF-16 surrogate values are rejected.
    const bool wellFormed = taken == follow && c >= minimum && c <= 0x10FFFF &&
                            !(c >= 0xD800 && c <= 0xDFFF);
    put16(out, wellFormed ? c : replacement);
  }
  return out;
}

// For example, the units 0xD801 0xDC37 combine into 0x10000 + (1 << 10) + 0x37 = 0x10437. A
// surrogate without its partner becomes a replacement.
std::string narrow(const mxChar* text, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = replacement;
    }
    put8(out, c);
  }
  return out;
}

}  // namespace mx_detail
