// Renders a job's pages into a PDF, written into a spool file as it is made: each page is a
// sheet of the printer's size and drawings are placed in its device pixels. Images keep
// their own resolution in the PDF, without smoothing: the page's transform places and
// scales them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "printing/document.h"
#include "printing/fonts.h"
#include "printing/image.h"

namespace printing {

struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// How a line is stroked, in device pixels: solid, or dashed with lengths drawn and left out
// in turn.
struct Pen {
    double width = 1.0;
    std::uint32_t color = 0x000000;  // 0xRRGGBB
    std::vector<double> dashes;
};

class PdfJob {
public:
    // The PDF is spooled in spoolFolder. While it is written out, goOn is asked now and then
    // whether to go on; once it says no, the job fails with ERROR_PRINT_CANCELLED.
    explicit PdfJob(std::string documentName, std::string spoolFolder = temporaryFolder(),
                    std::function<bool()> goOn = {});
    ~PdfJob();
    PdfJob(const PdfJob&) = delete;
    PdfJob& operator=(const PdfJob&) = delete;

    bool startPage(const PageSetup& setup);
    bool inPage() const { return inPage_; }
    // Draws the source rectangle (image pixels counted from its top-left corner) into the
    // destination rectangle. A negative size on one side and not the other mirrors. The job
    // holds the image until the page is written out.
    bool drawImage(std::shared_ptr<const Image> image, int xDest, int yDest, int destWidth,
                   int destHeight, int xSrc, int ySrc, int srcWidth, int srcHeight);
    // Sets one line of text (UTF-8) in the font and colour (0xRRGGBB) with its baseline's left
    // end at (x, baseline), the baseline turned by the angle (degrees, counterclockwise) about
    // that end; what lies outside the clip rectangle is cut off.
    bool drawText(const Font& font, const std::string& text, double x, double baseline,
                  const Rectangle& clip, std::uint32_t color = 0x000000, double angle = 0.0);
    // A straight black line of the given width, all in device pixels.
    bool drawLine(double x0, double y0, double x1, double y1, double width);
    bool drawLine(double x0, double y0, double x1, double y1, const Pen& pen);
    // A rectangle filled with the colour (0xRRGGBB), in device pixels.
    bool fillRectangle(double x, double y, double width, double height, std::uint32_t color);
    bool endPage();
    // Ends the PDF and hands it over with the pages. False when anything failed on the way.
    bool finish(Document& out);
    // Why the last call failed, as a Win32 error code.
    std::uint32_t error() const { return error_; }

private:
    struct Cairo;  // cairo's objects and the calls on them
    // A call refused without harm to the PDF.
    bool refuse(std::uint32_t error);
    // A failure that breaks the PDF.
    bool failWith(std::uint32_t error);
    // Notes a line or fill on the page (device pixels, rounded).
    void record(Drawing::Kind kind, double x, double y, double width, double height);

    std::unique_ptr<Cairo> cairo_;
    Document document_;
    std::string spoolFolder_;
    std::unique_ptr<SpoolFile> spool_;
    std::function<bool()> goOn_;
    std::uint32_t writeError_ = 0;  // why the last write was refused
    std::uint32_t error_ = 0;
    bool inPage_ = false;
    bool failed_ = false;       // the PDF is broken: every later call fails
    bool discarding_ = false;   // the job is dropped: nothing more is written
};

}  // namespace printing
