/*
 * Measures and draws text with Pango on cairo, so that sizes measured for layout match the text
 * later drawn into the PDF. Both paths build a layout from a Font the same way, with family,
 * absolute size, weight, style, underline and strike, and both turn off metric hinting and
 * glyph-position rounding. Measuring uses one context per thread from the default cairo font map
 * and needs no surface. Drawing creates a context from the given cairo_t on each call. The
 * smart-pointer aliases release Pango objects when they leave scope.
 */
#include "printing/fonts.h"

#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdlib>

#include <memory>

namespace printing {

namespace {

// Deleter that drops one reference, for GObject-based types such as contexts, layouts and fonts.
template <typename T>
struct GObjectDeleter {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct DescriptionDeleter {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using Description = std::unique_ptr<PangoFontDescription, DescriptionDeleter>;

Description description(const Font& font) {
    Description d(pango_font_description_new());
    pango_font_description_set_family(d.get(), font.family.c_str());
    // Absolute: user-space units, which are points wherever text is measured or set.
    pango_font_description_set_absolute_size(d.get(), font.points * PANGO_SCALE);
    pango_font_description_set_weight(d.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// Unhinted outlines at unrounded positions: what a PDF holds, whatever the scale.
void useOutlineMetrics(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    // The context keeps its own copy of the options, so they can be destroyed right after.
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
}

// Measuring needs no surface; the font map is the one that setting text uses.
PangoContext* measuringContext() {
    // Built on a thread's first call and released when that thread exits.
    thread_local GObjectPtr<PangoContext> context = [] {
        GObjectPtr<PangoContext> c(pango_font_map_create_context(pango_cairo_font_map_get_default()));
        useOutlineMetrics(c.get());
        return c;
    }();
    return context.get();
}

GObjectPtr<PangoLayout> layout(PangoContext* context, const Font& font, std::string_view text) {
    GObjectPtr<PangoLayout> l(pango_layout_new(context));
    // Line breaks in the text are shown instead of starting new lines, so a layout always has one
    // line.
    pango_layout_set_single_paragraph_mode(l.get(), TRUE);
    const Description d = description(font);
    pango_layout_set_font_description(l.get(), d.get());
    // Pango takes valid UTF-8 only.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    pango_layout_set_text(l.get(), valid, -1);
    g_free(valid);
    if (font.underline != Underline::None || font.strike) {
        PangoAttrList* lines = pango_attr_list_new();
        if (font.underline != Underline::None)
            pango_attr_list_insert(lines, pango_attr_underline_new(font.underline == Underline::Double
                                                                       ? PANGO_UNDERLINE_DOUBLE
                                                                       : PANGO_UNDERLINE_SINGLE));
        if (font.strike) pango_attr_list_insert(lines, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(l.get(), lines);
        pango_attr_list_unref(lines);
    }
    return l;
}

}  // namespace

// Logical width in points, not ink width: 12288 Pango units give 12.0.
double textWidth(const Font& font, std::string_view text) {
    PangoRectangle logical{};
    pango_layout_get_extents(layout(measuringContext(), font, text).get(), nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

// A font that fails to load gives default-constructed metrics. fullHeight is ascent plus descent,
// raised to the font's clipping extents when it has both. Example: ascent 9.3 and descent 2.7 give
// 12, and clipping extents totalling 13 raise it to 13.
FontMetrics fontMetrics(const Font& font) {
    const Description d = description(font);
    GObjectPtr<PangoFont> loaded(pango_context_load_font(measuringContext(), d.get()));
    FontMetrics result;
    if (!loaded) return result;
    PangoFontMetrics* metrics = pango_font_get_metrics(loaded.get(), nullptr);
    result.ascent = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    result.descent = static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    result.fullHeight = result.ascent + result.descent;
    hb_font_t* face = pango_font_get_hb_font(loaded.get());
    hb_position_t up = 0, down = 0;
    if (face && hb_ot_metrics_get_position(face, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT, &up) &&
        hb_ot_metrics_get_position(face, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT, &down)) {
        // Pango's HarfBuzz fonts count in Pango units.
        const double clipping = static_cast<double>(up + std::abs(down)) / PANGO_SCALE;
        result.fullHeight = std::max(result.fullHeight, clipping);
    }
    return result;
}

void showText(cairo_t* cr, const Font& font, std::string_view text) {
    // A context made from cr follows its current transform; the same outline settings as measuring
    // keep drawn widths equal to textWidth.
    GObjectPtr<PangoContext> context(pango_cairo_create_context(cr));
    useOutlineMetrics(context.get());
    auto l = layout(context.get(), font, text);
    cairo_save(cr);
    // pango_cairo_show_layout puts the layout's top-left at the current point, so moving up by the
    // baseline puts the first baseline at the user-space origin.
    cairo_move_to(cr, 0, -static_cast<double>(pango_layout_get_baseline(l.get())) / PANGO_SCALE);
    pango_cairo_show_layout(cr, l.get());
    cairo_restore(cr);
}

}  // namespace printing
