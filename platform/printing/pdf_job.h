// Renders a job's pages into a PDF: each page is a sheet of the printer's size and drawings
// are placed in its device pixels. Images keep their own resolution in the PDF: the page's
// transform places and scales them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "printing/document.h"
#include "printing/fonts.h"

namespace printing {

// 32-bit pixels in cairo's RGB24 layout (blue, green, red, unused in memory on a
// little-endian machine: the layout of a 32-bit device-independent bitmap).
struct ImageView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;         // bytes from one stored row to the next
    bool bottomUp = false;  // the first stored row is the image's bottom row
};

struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class PdfJob {
public:
    explicit PdfJob(std::string documentName);
    ~PdfJob();
    PdfJob(const PdfJob&) = delete;
    PdfJob& operator=(const PdfJob&) = delete;

    bool startPage(const PageSetup& setup);
    bool inPage() const { return inPage_; }
    // Draws the source rectangle (image pixels counted from the top-left corner of the
    // picture as seen, or from its bottom-left corner for a bottom-up image) into the
    // destination rectangle. A negative size on one side and not the other mirrors.
    bool drawImage(const ImageView& image, int xDest, int yDest, int destWidth, int destHeight,
                   int xSrc, int ySrc, int srcWidth, int srcHeight);
    // Sets one line of text (UTF-8) in the font with its baseline's left end at (x, baseline);
    // what lies outside the clip rectangle is cut off.
    bool drawText(const Font& font, const std::string& text, double x, double baseline,
                  const Rectangle& clip);
    // A straight line of the given width, all in device pixels.
    bool drawLine(double x0, double y0, double x1, double y1, double width);
    bool endPage();
    // Ends the PDF. False when cairo failed on the way.
    bool finish(Document& out);

private:
    struct Cairo;
    std::unique_ptr<Cairo> cairo_;
    Document document_;
    bool inPage_ = false;
    bool failed_ = false;
};

}  // namespace printing
