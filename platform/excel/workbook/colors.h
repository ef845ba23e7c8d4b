// Colours as styles name them (<color rgb|theme|indexed|auto tint>), resolved to 0xRRGGBB the
// way the application resolves them: theme colours from the workbook's theme, indexed ones from
// its palette, then the tint.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "xml.h"

namespace excel_model::detail {

struct ColorRef {
    enum class Kind : uint8_t { Automatic, Rgb, Theme, Indexed };
    Kind kind = Kind::Automatic;
    uint32_t value = 0;  // Rgb: 0xRRGGBB; Theme, Indexed: the index
    double tint = 0.0;   // -1..1: darker below 0, lighter above
};

// The colour an element's attributes name; automatic for none or a malformed one.
ColorRef readColorRef(XmlAttributes attributes);

// The theme's colours in the order styles index them: 0 lt1, 1 dk1, 2 lt2, 3 dk2, 4-9 accent1-6,
// 10 hlink, 11 folHlink.
using ThemeColors = std::array<uint32_t, 12>;
// The application's own theme, for a workbook without a theme part.
extern const ThemeColors kDefaultThemeColors;

struct ColorScheme {
    ThemeColors theme = kDefaultThemeColors;
    // The workbook's own palette (<colors><indexedColors>), replacing the standard one's first
    // entries; empty for the standard palette.
    std::vector<uint32_t> indexed;

    // Nothing for an automatic colour, which the caller gives its own default.
    std::optional<uint32_t> resolve(const ColorRef& color) const;
};

// The colour with its luminance moved by `tint` in HSL: towards black by -tint of it below 0,
// towards white by tint of the rest above 0. Computed in floating point, each channel rounded to
// the nearest step at the end, which lands within one step of the application's colours.
uint32_t applyTint(uint32_t rgb, double tint);

}  // namespace excel_model::detail
