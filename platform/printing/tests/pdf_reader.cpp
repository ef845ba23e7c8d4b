/*
 * Reads PDFs back for tests through poppler's GLib API. readPdf gives each page's size, image
 * placements, text and words, while RenderedPage and pagesWithInk rasterise pages through cairo.
 * Every entry point builds a PopplerDocument from a GBytes copy of the string, then releases the
 * document, its pages and any surfaces before returning. renderPage paints the surface white
 * before rendering, so paper reads as 0xFFFFFF. pixelRow hands out raw 32-bit RGB24 pixels, and
 * callers mask off their unused top byte.
 */
#include "pdf_reader.h"

#include <poppler.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pdf_reader {

namespace {

// The page's text in words; poppler counts characters, not bytes, in its boxes and fonts.
std::vector<Word> words(PopplerPage* page, const std::string& text) {
    std::vector<Word> out;
    PopplerRectangle* boxes = nullptr;
    guint boxCount = 0;
    // Without a text layout there are no per-character boxes, so the page yields no words.
    if (!poppler_page_get_text_layout(page, &boxes, &boxCount)) return out;
    GList* attributes = poppler_page_get_text_attributes(page);
    bool inWord = false;
    guint index = 0;
    // index counts characters, white space included, so it stays on the box of the current
    // character; the loop stops at the end of the text or of the boxes, whichever comes first.
    for (const char* p = text.c_str(); *p && index < boxCount; p = g_utf8_next_char(p), ++index) {
        const gunichar c = g_utf8_get_char(p);
        // White space ends the current word; continue still advances index, so the boxes stay
        // aligned.
        if (g_unichar_isspace(c)) {
            inWord = false;
            continue;
        }
        const PopplerRectangle& box = boxes[index];
        // The first character of a word sets its box and takes its font from the first attribute
        // range holding its index.
        if (!inWord) {
            Word word;
            word.left = box.x1;
            word.top = box.y1;
            word.right = box.x2;
            word.bottom = box.y2;
            for (GList* l = attributes; l; l = l->next) {
                auto* a = static_cast<PopplerTextAttributes*>(l->data);
                // Attribute ranges include both their start and their end index.
                if (a->start_index <= static_cast<gint>(index) && static_cast<gint>(index) <= a->end_index) {
                    word.font = a->font_name ? a->font_name : "";
                    word.fontSize = a->font_size;
                    break;
                }
            }
            out.push_back(word);
            inWord = true;
        }
        // Every character of a word, the first included, is appended and its box merged in; "ab c"
        // gives the words "ab" and "c".
        Word& word = out.back();
        word.text.append(p, g_utf8_next_char(p) - p);
        word.left = std::min(word.left, box.x1);
        word.top = std::min(word.top, box.y1);
        word.right = std::max(word.right, box.x2);
        word.bottom = std::max(word.bottom, box.y2);
    }
    poppler_page_free_text_attributes(attributes);
    g_free(boxes);
    return out;
}

// The page on white at `scale` pixels per point, `width` by `height` pixels; the caller
// destroys the surface.
cairo_surface_t* renderPage(PopplerPage* page, double scale, int& width, int& height) {
    double w = 0, h = 0;
    poppler_page_get_size(page, &w, &h);
    // The extra pixel covers a fractional page size: 612 by 792 points at scale 1 gives 613 by 793
    // pixels.
    width = static_cast<int>(w * scale) + 1;
    height = static_cast<int>(h * scale) + 1;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(s);
    // The white is painted before scaling, so it fills the whole surface, padding included.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Scaling after the paint lets poppler draw in points.
    cairo_scale(cr, scale, scale);
    poppler_page_render_for_printing(page, cr);
    cairo_destroy(cr);
    // Flush before the pixel data is read directly.
    cairo_surface_flush(s);
    return s;
}

const unsigned* pixelRow(cairo_surface_t* s, int y) {
    // Rows are found by the stride in bytes, which can be wider than the width times four.
    return reinterpret_cast<const unsigned*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
}

}  // namespace

std::vector<PageContent> readPdf(const std::string& bytes) {
    std::vector<PageContent> pages;
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    GError* error = nullptr;
    PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, &error);
    // Dropped at once; the document is expected to hold its own reference to the bytes.
    g_bytes_unref(data);
    // Bytes that poppler cannot open give an empty vector, and the error is freed.
    if (!doc) {
        if (error) g_error_free(error);
        return pages;
    }
    for (int i = 0; i < poppler_document_get_n_pages(doc); ++i) {
        PopplerPage* page = poppler_document_get_page(doc, i);
        PageContent content;
        poppler_page_get_size(page, &content.widthPoints, &content.heightPoints);
        GList* mapping = poppler_page_get_image_mapping(page);
        for (GList* l = mapping; l; l = l->next) {
            auto* m = static_cast<PopplerImageMapping*>(l->data);
            PlacedImage img;
            img.left = m->area.x1;
            img.top = m->area.y1;
            // An image that cannot be extracted keeps pixel sizes of 0, but its placement is still
            // recorded.
            if (cairo_surface_t* s = poppler_page_get_image(page, m->image_id)) {
                img.pixelWidth = cairo_image_surface_get_width(s);
                img.pixelHeight = cairo_image_surface_get_height(s);
                cairo_surface_destroy(s);
            }
            content.images.push_back(img);
        }
        poppler_page_free_image_mapping(mapping);
        if (char* text = poppler_page_get_text(page)) {
            content.text = text;
            g_free(text);
        }
        // words is given the same text poppler returned, so its character indexes match the layout
        // boxes.
        content.words = words(page, content.text);
        g_object_unref(page);
        pages.push_back(std::move(content));
    }
    g_object_unref(doc);
    return pages;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace pdf_reader

namespace pdf_reader {

// Renders the whole page for one lookup; to look at many points, build a RenderedPage once.
unsigned colorAt(const std::string& bytes, int pageIndex, double xPoints, double yPoints) {
    return RenderedPage(bytes, pageIndex).at(xPoints, yPoints);
}

// If the document or page cannot be opened, the size stays 0 by 0 and pixels_ stays empty, so at()
// returns 0xFFFFFFFF everywhere.
RenderedPage::RenderedPage(const std::string& bytes, int pageIndex, int pixelsPerPoint) : scale_(pixelsPerPoint) {
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, nullptr);
    g_bytes_unref(data);
    if (!doc) return;
    if (PopplerPage* page = poppler_document_get_page(doc, pageIndex)) {
        cairo_surface_t* s = renderPage(page, scale_, width_, height_);
        pixels_.resize(static_cast<std::size_t>(width_) * height_);
        for (int y = 0; y < height_; ++y) {
            const unsigned* row = pixelRow(s, y);
            // Stored row by row, with the top byte masked off so values compare directly with
            // 0xRRGGBB.
            for (int x = 0; x < width_; ++x) pixels_[static_cast<std::size_t>(y) * width_ + x] = row[x] & 0xFFFFFF;
        }
        cairo_surface_destroy(s);
        g_object_unref(page);
    }
    g_object_unref(doc);
}

unsigned RenderedPage::at(double xPoints, double yPoints) const {
    // Points are truncated to pixels: 10.9 points at 4 pixels per point is pixel 43.
    const int x = static_cast<int>(xPoints * scale_), y = static_cast<int>(yPoints * scale_);
    // The last row and column are the padding pixel from renderPage and count as off the page: a
    // 613-pixel-wide render answers for x from 0 to 611.
    if (x < 0 || y < 0 || x >= width_ - 1 || y >= height_ - 1) return 0xFFFFFFFF;
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

bool RenderedPage::shows(unsigned color, double left, double top, double right, double bottom) const {
    // Steps one pixel (1/scale points) at a time; the right and bottom edges are excluded.
    for (double y = top; y < bottom; y += 1.0 / scale_)
        for (double x = left; x < right; x += 1.0 / scale_)
            if (at(x, y) == color) return true;
    return false;
}

}  // namespace pdf_reader

namespace pdf_reader {

namespace {

// Stops at the first pixel that is not white.
bool showsInk(PopplerPage* page, double scale) {
    int width = 0, height = 0;
    cairo_surface_t* s = renderPage(page, scale, width, height);
    bool ink = false;
    for (int y = 0; y < height && !ink; ++y) {
        const unsigned* row = pixelRow(s, y);
        for (int x = 0; x < width && !ink; ++x) ink = (row[x] & 0xFFFFFF) != 0xFFFFFF;
    }
    cairo_surface_destroy(s);
    return ink;
}

}  // namespace

// Bytes that are not a readable PDF give an empty vector.
std::vector<bool> pagesWithInk(const std::string& bytes) {
    std::vector<bool> inked;
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    PopplerDocument* doc = poppler_document_new_from_bytes(data, nullptr, nullptr);
    g_bytes_unref(data);
    if (!doc) return inked;
    for (int i = 0; i < poppler_document_get_n_pages(doc); ++i) {
        PopplerPage* page = poppler_document_get_page(doc, i);
        // Coarse first; a page that looks blank is looked at again closely.
        inked.push_back(showsInk(page, 0.5) || showsInk(page, 4));
        g_object_unref(page);
    }
    g_object_unref(doc);
    return inked;
}

}  // namespace pdf_reader
