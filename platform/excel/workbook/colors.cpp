/*
 * Reads a style's colour attributes into a ColorRef and turns it into 0xRRGGBB. readColorRef takes
 * the first of rgb, theme and indexed that is present, and the tint on top of any of them. resolve
 * picks the base colour from the literal value, the scheme's theme array, or the workbook's
 * palette with the standard indexed table behind it. applyTint then moves the colour's lightness
 * in HSL space and converts it back.
 */
#include "colors.h"

#include "indexed_colors.h"
#include "part_reading.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace excel_model::detail {

const ThemeColors kDefaultThemeColors = {
    0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31,
    0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72,
};

namespace {

// "FFRRGGBB" (alpha ignored) or "RRGGBB".
std::optional<uint32_t> parseRgb(std::string_view text) {
    // An 8-digit value loses its first two hex digits, the alpha: "FF4472C4" reads as 0x4472C4.
    if (text.size() == 8) text.remove_prefix(2);
    if (text.size() != 6) return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // from_chars must use all six digits, so a stray character, as in "12G456", gives nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A missing attribute, a non-number or a value outside 0..limit-1 gives nothing, so readColorRef
// falls through to the next kind.
std::optional<uint32_t> parseIndex(const char* text, int64_t limit) {
    auto value = text ? parseInteger(text) : std::nullopt;
    if (!value || *value < 0 || *value >= limit) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

// The HSL-to-RGB step for one channel: t, the hue moved by a third for red or blue, is wrapped
// into 0..1. The channel rises from p to q over the first sixth, stays at q up to one half, and
// falls back to p by two thirds.
double hueChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

}  // namespace

ColorRef readColorRef(XmlAttributes attributes) {
    ColorRef color;
    // A present rgb attribute decides even when it is malformed: the colour then stays automatic,
    // and theme and indexed are not read.
    if (const char* rgb = findAttribute(attributes, "rgb")) {
        if (auto value = parseRgb(rgb)) color = {ColorRef::Kind::Rgb, *value};
    } else if (auto theme = parseIndex(findAttribute(attributes, "theme"), 12)) {
        color = {ColorRef::Kind::Theme, *theme};
    } else if (auto index = parseIndex(findAttribute(attributes, "indexed"), 1 << 16)) {
        color = {ColorRef::Kind::Indexed, *index};
    }
    if (const char* tint = findAttribute(attributes, "tint"))
        if (auto value = parseDouble(tint)) color.tint = std::clamp(*value, -1.0, 1.0);
    return color;
}

std::optional<uint32_t> ColorScheme::resolve(const ColorRef& color) const {
    uint32_t rgb = 0;
    switch (color.kind) {
    case ColorRef::Kind::Automatic: return std::nullopt;
    case ColorRef::Kind::Rgb: rgb = color.value; break;
    case ColorRef::Kind::Theme: rgb = theme[color.value]; break;
    case ColorRef::Kind::Indexed:
        // Indexes past the workbook's own palette use the standard table, so a palette of 10
        // entries replaces only indexes 0..9.
        rgb = color.value < indexed.size() ? indexed[color.value] : indexedColor(color.value);
        break;
    }
    // A zero tint returns the colour untouched, without the rounding of an HSL round trip.
    return color.tint == 0.0 ? rgb : applyTint(rgb, color.tint);
}

uint32_t applyTint(uint32_t rgb, double tint) {
    const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double lightness = (high + low) / 2;
    double hue = 0, saturation = 0;
    if (high > low) {
        const double d = high - low;
        saturation = lightness <= 0.5 ? d / (high + low) : d / (2 - high - low);
        if (high == r) hue = (g - b) / d + (g < b ? 6 : 0);
        else if (high == g) hue = (b - r) / d + 2;
        else hue = (r - g) / d + 4;
        hue /= 6;
    }
    // With lightness 0.5, tint 0.4 gives 0.5*0.6+0.4 = 0.7, and tint -0.4 gives 0.5*0.6 = 0.3.
    const double tinted = tint < 0 ? lightness * (1 + tint) : lightness * (1 - tint) + tint;
    double channels[3] = {tinted, tinted, tinted};
    // A grey has no saturation, so all three channels take the new lightness.
    if (saturation > 0) {
        const double q = tinted <= 0.5 ? tinted * (1 + saturation) : tinted + saturation - tinted * saturation;
        const double p = 2 * tinted - q;
        channels[0] = hueChannel(p, q, hue + 1.0 / 3);
        channels[1] = hueChannel(p, q, hue);
        channels[2] = hueChannel(p, q, hue - 1.0 / 3);
    }
    uint32_t result = 0;
    for (double c : channels)
        result = (result << 8) | static_cast<uint32_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
    return result;
}

}  // namespace excel_model::detail
