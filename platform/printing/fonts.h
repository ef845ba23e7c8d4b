// Fonts of printed text, set with Pango: fontconfig picks the face for a family (a
// metric-compatible one where the named face is not installed) and falls back per character,
// so every script prints. Sizes and lengths are in points, measured as they print: without
// hinting, so a text is as wide on the page as it was measured.
#pragma once

#include <string>
#include <string_view>

#include <cairo.h>

namespace printing {

enum class Underline { None, Single, Double };

struct Font {
    std::string family = "sans-serif";
    double points = 10.0;
    bool bold = false;
    bool italic = false;
    Underline underline = Underline::None;
    bool strike = false;

    bool operator==(const Font&) const = default;
};

struct FontMetrics {
    double ascent = 0.0;   // above the baseline
    double descent = 0.0;  // below it
    // The room the face claims for any of its glyphs (its OS/2 clipping ascent and descent),
    // at least ascent and descent.
    double fullHeight = 0.0;
};

// How far the text (UTF-8; invalid bytes show as U+FFFD) advances in the font.
double textWidth(const Font& font, std::string_view text);
FontMetrics fontMetrics(const Font& font);

// Sets one line of text on `cr` with its baseline's left end at the current user-space
// origin, where one unit is one point. cairo's status tells whether it worked.
void showText(cairo_t* cr, const Font& font, std::string_view text);

}  // namespace printing
