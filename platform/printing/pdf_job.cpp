#include "printing/pdf_job.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <winerror.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace printing {

namespace {

constexpr double kPointsPerInch = 72.0;
// Larger images are handed to cairo in stripes of about this many bytes of pixels: cairo
// converts and compresses one stripe at a time, in a fraction of a second and a buffer of
// its size, and between two stripes it notices a job given up.
constexpr long long kStripeBytes = 512 * 1024;
// The widest and highest image that cairo takes.
constexpr int kMaxSide = 32767;

double points(int pixels, int dpi) { return pixels * kPointsPerInch / dpi; }

std::uint32_t errorOf(cairo_status_t status) {
    switch (status) {
    case CAIRO_STATUS_NO_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    case CAIRO_STATUS_INVALID_SIZE:
    case CAIRO_STATUS_INVALID_STRIDE:
    case CAIRO_STATUS_INVALID_FORMAT:
    case CAIRO_STATUS_INVALID_MATRIX: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
    }
}

const cairo_user_data_key_t kImageKey{};

void releaseImage(void* holder) { delete static_cast<std::shared_ptr<const Image>*>(holder); }
void releaseText(void* text) { delete static_cast<std::string*>(text); }

const unsigned char* bytesOf(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

void setColor(cairo_t* cr, std::uint32_t color) {
    cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
}

}  // namespace

struct PdfJob::Cairo {
    PdfJob& job;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // The current page's images: cairo reads their pixels in place when the page is
    // written out, so they are let go only then.
    std::vector<cairo_surface_t*> pageImages;

    explicit Cairo(PdfJob& j) : job(j) {}
    ~Cairo() {
        // cairo's surface goes first: it may still read the images as it goes (it ends an
        // unfinished page), and an image let go before cairo is done is copied for cairo.
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        releasePageImages();
    }

    void releasePageImages() {
        for (cairo_surface_t* s : pageImages) cairo_surface_destroy(s);
        pageImages.clear();
    }

    // False, with the job failed, unless the status is a success.
    bool check(cairo_status_t status) {
        if (status == CAIRO_STATUS_SUCCESS) return true;
        // A refused write is cairo's report of the reason the job recorded itself.
        return job.failWith(status == CAIRO_STATUS_WRITE_ERROR && job.writeError_ ? job.writeError_
                                                                                   : errorOf(status));
    }

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
        PdfJob& job = static_cast<Cairo*>(closure)->job;
        if (job.discarding_) return CAIRO_STATUS_WRITE_ERROR;
        if (job.goOn_ && !job.goOn_()) job.writeError_ = ERROR_PRINT_CANCELLED;
        else job.writeError_ = job.spool_->write(data, length);
        return job.writeError_ ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
    }

    // Keeps the image for as long as cairo keeps the surface.
    bool holdImage(cairo_surface_t* surface, const std::shared_ptr<const Image>& image) {
        auto* holder = new std::shared_ptr<const Image>(image);
        if (check(cairo_surface_set_user_data(surface, &kImageKey, holder, releaseImage)))
            return true;
        delete holder;  // cairo took nothing
        return false;
    }

    // Gives the surface the image's JPEG file as its data, and a name that lets cairo embed
    // the file once however often it is drawn.
    bool attachJpeg(cairo_surface_t* surface, const std::shared_ptr<const Image>& image) {
        auto* holder = new std::shared_ptr<const Image>(image);
        if (!check(cairo_surface_set_mime_data(
                surface, CAIRO_MIME_TYPE_JPEG, bytesOf(image->jpeg), image->jpeg.size(),
                releaseImage, holder))) {
            delete holder;
            return false;
        }
        auto* id = new std::string("image-" + std::to_string(image->id));
        if (!check(cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, bytesOf(*id),
                                               id->size(), releaseText, id))) {
            delete id;
            return false;
        }
        return true;
    }

    // A surface made for the page: kept until the page is written out.
    bool keep(cairo_surface_t* surface) {
        pageImages.push_back(surface);
        return check(cairo_surface_status(surface));
    }

    // Paints the surface with its top-left corner at (x, y) in the current user space.
    bool paintSurface(cairo_surface_t* surface, double x, double y) {
        cairo_set_source_surface(cr, surface, x, y);
        // Enlarged pixels stay sharp squares, as the device draws them.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        return check(cairo_status(cr));
    }

    // Rows [top, bottom) and columns [left, right) of the image, read in place, painted with
    // their top-left corner at (x, y) in the current user space.
    bool paintPixels(const std::shared_ptr<const Image>& image, int left, int top, int right,
                     int bottom, double x, double y) {
        auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(
            image->pixels.data() + static_cast<std::size_t>(top) * image->width + left));
        cairo_surface_t* part = cairo_image_surface_create_for_data(
            data, CAIRO_FORMAT_RGB24, right - left, bottom - top, image->width * 4);
        return keep(part) && holdImage(part, image) && paintSurface(part, x, y);
    }

    // The whole image as its JPEG file, which the PDF embeds as it is, painted with its
    // top-left corner at (x, y). cairo copies the pixels of a surface that it recorded once the
    // surface is let go, so it gets none: the file rides on a one-pixel surface stretched over
    // the image's place, and the decoded pixels are neither read nor copied.
    bool paintJpeg(const std::shared_ptr<const Image>& image, double x, double y) {
        cairo_surface_t* carrier = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        if (!keep(carrier) || !attachJpeg(carrier, image)) return false;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, image->width, image->height);
        const bool painted = paintSurface(carrier, 0, 0);
        cairo_restore(cr);
        return painted && check(cairo_status(cr));
    }
};

PdfJob::PdfJob(std::string documentName, std::string spoolFolder, std::function<bool()> goOn)
    : cairo_(std::make_unique<Cairo>(*this)),
      spoolFolder_(std::move(spoolFolder)),
      goOn_(std::move(goOn)) {
    document_.name = std::move(documentName);
}

// cairo writes the rest of an unfinished PDF when its surface goes; a dropped job wants none
// of it.
PdfJob::~PdfJob() {
    discarding_ = true;
    cairo_.reset();
}

bool PdfJob::refuse(std::uint32_t error) {
    error_ = error;
    return false;
}

bool PdfJob::failWith(std::uint32_t error) {
    failed_ = true;
    error_ = error;
    return false;
}

bool PdfJob::startPage(const PageSetup& setup) {
    if (failed_) return false;
    if (inPage_ || setup.dpiX <= 0 || setup.dpiY <= 0 || setup.pageWidth <= 0 ||
        setup.pageHeight <= 0)
        return refuse(ERROR_INVALID_PARAMETER);
    const double width = points(setup.pageWidth, setup.dpiX);
    const double height = points(setup.pageHeight, setup.dpiY);
    if (!cairo_->surface) {
        std::uint32_t error = 0;
        spool_ = SpoolFile::create(spoolFolder_, error);
        if (!spool_) return failWith(error);
        cairo_->surface =
            cairo_pdf_surface_create_for_stream(&Cairo::write, cairo_.get(), width, height);
        if (!cairo_->check(cairo_surface_status(cairo_->surface))) return false;
        cairo_->cr = cairo_create(cairo_->surface);
    } else {
        cairo_pdf_surface_set_size(cairo_->surface, width, height);
        if (!cairo_->check(cairo_surface_status(cairo_->surface))) return false;
    }
    cairo_t* cr = cairo_->cr;
    if (!cairo_->check(cairo_status(cr))) return false;
    // Device pixels, with the origin at the printable area's corner.
    cairo_identity_matrix(cr);
    cairo_scale(cr, kPointsPerInch / setup.dpiX, kPointsPerInch / setup.dpiY);
    cairo_translate(cr, setup.printableLeft, setup.printableTop);
    document_.pages.push_back(Page{setup, {}});
    inPage_ = true;
    return true;
}

bool PdfJob::drawImage(std::shared_ptr<const Image> image, int xDest, int yDest, int destWidth,
                       int destHeight, int xSrc, int ySrc, int srcWidth, int srcHeight) {
    if (failed_) return false;
    if (!inPage_ || !image || image->width <= 0 || image->height <= 0 ||
        image->pixels.size() != static_cast<std::size_t>(image->width) * image->height ||
        srcWidth == 0 || srcHeight == 0)
        return refuse(ERROR_INVALID_PARAMETER);

    // The source rectangle as seen, counted from the picture's top-left corner.
    const long long w = std::llabs(srcWidth);
    const long long h = std::llabs(srcHeight);
    const long long x0 = std::min<long long>(xSrc, static_cast<long long>(xSrc) + srcWidth);
    const long long y0 = std::min<long long>(ySrc, static_cast<long long>(ySrc) + srcHeight);
    const bool mirrorX = (srcWidth < 0) != (destWidth < 0);
    const bool mirrorY = (srcHeight < 0) != (destHeight < 0);

    // Only the pixels inside the picture are used, and the PDF receives just those: nothing
    // from outside the rectangle can bleed into it when the page is scaled.
    const int left = static_cast<int>(std::max<long long>(x0, 0));
    const int top = static_cast<int>(std::max<long long>(y0, 0));
    const int right = static_cast<int>(std::min<long long>(x0 + w, image->width));
    const int bottom = static_cast<int>(std::min<long long>(y0 + h, image->height));

    if (right > left && bottom > top && destWidth != 0 && destHeight != 0) {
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
        bool painted = true;
        const bool whole =
            left == 0 && top == 0 && right == image->width && bottom == image->height;
        if (whole && !image->jpeg.empty()) {
            painted = cairo_->paintJpeg(image, static_cast<double>(-x0), static_cast<double>(-y0));
        } else {
            const int across = std::min(right - left, kMaxSide - 1);
            const int down = static_cast<int>(
                std::clamp<long long>(kStripeBytes / (across * 4LL), 1, kMaxSide - 1));
            // Each tile reaches one pixel into its neighbours to the right and below, which are
            // painted over it: no seam can open between them when the page is scaled.
            for (int row = top; painted && row < bottom; row += down)
                for (int col = left; painted && col < right; col += across)
                    painted = cairo_->paintPixels(image, col, row, std::min(right, col + across + 1),
                                                  std::min(bottom, row + down + 1),
                                                  static_cast<double>(col - x0),
                                                  static_cast<double>(row - y0));
        }
        cairo_restore(cr);
        if (!painted || !cairo_->check(cairo_status(cr))) return false;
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
                      const Rectangle& clip, std::uint32_t color, double angle) {
    if (failed_) return false;
    if (!inPage_ || clip.width <= 0 || clip.height <= 0) return refuse(ERROR_INVALID_PARAMETER);
    cairo_t* cr = cairo_->cr;
    const PageSetup& setup = document_.pages.back().setup;
    cairo_save(cr);
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
    setColor(cr, color);
    cairo_translate(cr, x, baseline);
    // Text is set in points, and turned there: device pixels may be longer down than across.
    cairo_scale(cr, setup.dpiX / kPointsPerInch, setup.dpiY / kPointsPerInch);
    cairo_rotate(cr, -angle * std::numbers::pi / 180.0);
    showText(cr, font, text);
    cairo_restore(cr);
    if (!cairo_->check(cairo_status(cr))) return false;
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
    return drawLine(x0, y0, x1, y1, Pen{width, 0x000000, {}});
}

bool PdfJob::drawLine(double x0, double y0, double x1, double y1, const Pen& pen) {
    if (failed_) return false;
    if (!inPage_ || pen.width <= 0 ||
        std::any_of(pen.dashes.begin(), pen.dashes.end(), [](double d) { return d < 0; }))
        return refuse(ERROR_INVALID_PARAMETER);
    cairo_t* cr = cairo_->cr;
    cairo_save(cr);
    setColor(cr, pen.color);
    cairo_set_line_width(cr, pen.width);
    cairo_set_dash(cr, pen.dashes.data(), static_cast<int>(pen.dashes.size()), 0);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    cairo_restore(cr);
    if (!cairo_->check(cairo_status(cr))) return false;
    record(Drawing::Kind::Line, x0, y0, x1 - x0, y1 - y0);
    return true;
}

bool PdfJob::fillRectangle(double x, double y, double width, double height, std::uint32_t color) {
    if (failed_) return false;
    if (!inPage_ || width < 0 || height < 0) return refuse(ERROR_INVALID_PARAMETER);
    cairo_t* cr = cairo_->cr;
    cairo_save(cr);
    setColor(cr, color);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    if (!cairo_->check(cairo_status(cr))) return false;
    record(Drawing::Kind::Fill, x, y, width, height);
    return true;
}

void PdfJob::record(Drawing::Kind kind, double x, double y, double width, double height) {
    Drawing d;
    d.kind = kind;
    d.x = static_cast<int>(std::lround(x));
    d.y = static_cast<int>(std::lround(y));
    d.width = static_cast<int>(std::lround(width));
    d.height = static_cast<int>(std::lround(height));
    document_.pages.back().drawings.push_back(std::move(d));
}

bool PdfJob::endPage() {
    if (failed_) return false;
    if (!inPage_) return refuse(ERROR_INVALID_PARAMETER);
    inPage_ = false;
    cairo_show_page(cairo_->cr);  // the page is written out here
    if (!cairo_->check(cairo_status(cairo_->cr))) return false;
    // cairo has done with the page's images (a page that failed keeps them until the job goes).
    cairo_->releasePageImages();
    return true;
}

bool PdfJob::finish(Document& out) {
    if (inPage_ && !endPage()) return false;
    if (failed_) return false;
    if (cairo_->surface) {
        cairo_surface_finish(cairo_->surface);
        if (!cairo_->check(cairo_surface_status(cairo_->surface))) return false;
        if (const std::uint32_t error = spool_->close()) return failWith(error);
    }
    out = std::move(document_);
    out.pdf = std::move(spool_);
    document_ = Document{};
    return true;
}

}  // namespace printing
