#include "printing/pdf_job.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace printing {

struct PdfJob::Cairo {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

    ~Cairo() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
};

namespace {

constexpr double kPointsPerInch = 72.0;

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

double points(int pixels, int dpi) { return pixels * kPointsPerInch / dpi; }

}  // namespace

PdfJob::PdfJob(std::string documentName) : cairo_(std::make_unique<Cairo>()) {
    document_.name = std::move(documentName);
}

// cairo writes the rest of an unfinished PDF when its surface goes: into the document,
// which must still be there.
PdfJob::~PdfJob() { cairo_.reset(); }

bool PdfJob::startPage(const PageSetup& setup) {
    if (failed_ || inPage_ || setup.dpiX <= 0 || setup.dpiY <= 0 || setup.pageWidth <= 0 ||
        setup.pageHeight <= 0)
        return false;
    const double width = points(setup.pageWidth, setup.dpiX);
    const double height = points(setup.pageHeight, setup.dpiY);
    if (!cairo_->surface) {
        cairo_->surface = cairo_pdf_surface_create_for_stream(appendToString, &document_.pdf,
                                                              width, height);
        cairo_->cr = cairo_create(cairo_->surface);
    } else {
        cairo_pdf_surface_set_size(cairo_->surface, width, height);
    }
    cairo_t* cr = cairo_->cr;
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        failed_ = true;
        return false;
    }
    // Device pixels, with the origin at the printable area's corner.
    cairo_identity_matrix(cr);
    cairo_scale(cr, kPointsPerInch / setup.dpiX, kPointsPerInch / setup.dpiY);
    cairo_translate(cr, setup.printableLeft, setup.printableTop);
    document_.pages.push_back(Page{setup, {}});
    inPage_ = true;
    return true;
}

bool PdfJob::drawImage(const ImageView& image, int xDest, int yDest, int destWidth,
                       int destHeight, int xSrc, int ySrc, int srcWidth, int srcHeight) {
    if (failed_ || !inPage_ || !image.pixels || image.width <= 0 || image.height <= 0 ||
        image.stride < image.width * 4 || srcWidth == 0 || srcHeight == 0)
        return false;

    // The source rectangle as seen, counted from the picture's top-left corner (a bottom-up
    // image counts its rows from the bottom).
    const long long w = std::llabs(srcWidth);
    const long long h = std::llabs(srcHeight);
    const long long x0 = std::min<long long>(xSrc, static_cast<long long>(xSrc) + srcWidth);
    long long y0 = std::min<long long>(ySrc, static_cast<long long>(ySrc) + srcHeight);
    if (image.bottomUp) y0 = image.height - (y0 + h);
    const bool mirrorX = (srcWidth < 0) != (destWidth < 0);
    const bool mirrorY = (srcHeight < 0) != (destHeight < 0);

    // Only the pixels inside the picture are used, and the PDF receives just those: nothing
    // from outside the rectangle can bleed into it when the page is scaled.
    const long long left = std::max<long long>(x0, 0);
    const long long top = std::max<long long>(y0, 0);
    const long long right = std::min<long long>(x0 + w, image.width);
    const long long bottom = std::min<long long>(y0 + h, image.height);

    if (right > left && bottom > top && destWidth != 0 && destHeight != 0) {
        const int partWidth = static_cast<int>(right - left);
        const int partHeight = static_cast<int>(bottom - top);
        // cairo owns its copy: the page is written out only when it ends.
        cairo_surface_t* part =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, partWidth, partHeight);
        if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(part);
            return false;
        }
        cairo_surface_flush(part);
        unsigned char* to = cairo_image_surface_get_data(part);
        const int toStride = cairo_image_surface_get_stride(part);
        for (int row = 0; row < partHeight; ++row) {
            const long long seen = top + row;
            const long long stored = image.bottomUp ? image.height - 1 - seen : seen;
            std::memcpy(to + static_cast<std::size_t>(row) * toStride,
                        image.pixels + static_cast<std::size_t>(stored) * image.stride +
                            static_cast<std::size_t>(left) * 4,
                        static_cast<std::size_t>(partWidth) * 4);
        }
        cairo_surface_mark_dirty(part);

        const double destW = std::abs(static_cast<double>(destWidth));
        const double destH = std::abs(static_cast<double>(destHeight));
        cairo_t* cr = cairo_->cr;
        cairo_save(cr);
        cairo_translate(cr, std::min<double>(xDest, static_cast<double>(xDest) + destWidth),
                        std::min<double>(yDest, static_cast<double>(yDest) + destHeight));
        if (mirrorX) {
            cairo_translate(cr, destW, 0);
            cairo_scale(cr, -1, 1);
        }
        if (mirrorY) {
            cairo_translate(cr, 0, destH);
            cairo_scale(cr, 1, -1);
        }
        cairo_scale(cr, destW / static_cast<double>(w), destH / static_cast<double>(h));
        cairo_set_source_surface(cr, part, static_cast<double>(left - x0),
                                 static_cast<double>(top - y0));
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(part);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            failed_ = true;
            return false;
        }
    }

    Drawing d;
    d.kind = Drawing::Kind::Image;
    d.x = xDest;
    d.y = yDest;
    d.width = destWidth;
    d.height = destHeight;
    d.sourceWidth = static_cast<int>(w);
    d.sourceHeight = static_cast<int>(h);
    document_.pages.back().drawings.push_back(std::move(d));
    return true;
}

bool PdfJob::drawText(const Font& font, const std::string& text, double x, double baseline,
                      const Rectangle& clip) {
    if (failed_ || !inPage_ || clip.width <= 0 || clip.height <= 0) return false;
    cairo_t* cr = cairo_->cr;
    const PageSetup& setup = document_.pages.back().setup;
    cairo_save(cr);
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_translate(cr, x, baseline);
    // Text is set in points.
    cairo_scale(cr, setup.dpiX / kPointsPerInch, setup.dpiY / kPointsPerInch);
    const bool shown = showText(cr, font, text);
    cairo_restore(cr);
    if (!shown || cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        failed_ = true;
        return false;
    }
    Drawing d;
    d.kind = Drawing::Kind::Text;
    d.x = clip.x;
    d.y = clip.y;
    d.width = clip.width;
    d.height = clip.height;
    d.text = text;
    document_.pages.back().drawings.push_back(std::move(d));
    return true;
}

bool PdfJob::drawLine(double x0, double y0, double x1, double y1, double width) {
    if (failed_ || !inPage_ || width <= 0) return false;
    cairo_t* cr = cairo_->cr;
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    cairo_restore(cr);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        failed_ = true;
        return false;
    }
    Drawing d;
    d.kind = Drawing::Kind::Line;
    d.x = static_cast<int>(std::lround(x0));
    d.y = static_cast<int>(std::lround(y0));
    d.width = static_cast<int>(std::lround(x1 - x0));
    d.height = static_cast<int>(std::lround(y1 - y0));
    document_.pages.back().drawings.push_back(std::move(d));
    return true;
}

bool PdfJob::endPage() {
    if (failed_ || !inPage_) return false;
    cairo_show_page(cairo_->cr);
    inPage_ = false;
    if (cairo_status(cairo_->cr) != CAIRO_STATUS_SUCCESS) failed_ = true;
    return !failed_;
}

bool PdfJob::finish(Document& out) {
    if (inPage_) endPage();
    if (cairo_->surface) {
        cairo_surface_finish(cairo_->surface);
        if (cairo_surface_status(cairo_->surface) != CAIRO_STATUS_SUCCESS) failed_ = true;
    }
    if (failed_) return false;
    out = std::move(document_);
    document_ = Document{};
    return true;
}

}  // namespace printing
