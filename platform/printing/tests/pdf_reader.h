// Reads back what a PDF holds, for tests: page sizes, where images are placed and at what
// resolution they are stored, and the page texts.
#pragma once

#include <string>
#include <vector>

namespace pdf_reader {

struct PlacedImage {
    // Points, from the page's top-left corner. (poppler's far corner is not to be trusted
    // for images scaled differently across and down: sample colours to find the edges.)
    double left = 0;
    double top = 0;
    // The image as stored in the file.
    int pixelWidth = 0;
    int pixelHeight = 0;
};

// A run of characters without white space, with the box around it (points from the page's
// top-left corner) and the font of its first character.
struct Word {
    std::string text;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    std::string font;  // as the PDF names it, "Carlito-Bold" say
    double fontSize = 0;
};

struct PageContent {
    double widthPoints = 0;
    double heightPoints = 0;
    std::vector<PlacedImage> images;
    std::string text;
    std::vector<Word> words;
};

// Empty when the bytes are not a readable PDF.
std::vector<PageContent> readPdf(const std::string& bytes);
std::string readFile(const std::string& path);

}  // namespace pdf_reader

namespace pdf_reader {

// The colour (0xRRGGBB) that the page shows at a point, rendered at one pixel per point.
unsigned colorAt(const std::string& bytes, int pageIndex, double xPoints, double yPoints);

// A page rendered on white at a number of pixels per point, for looking at many points.
class RenderedPage {
public:
    RenderedPage(const std::string& bytes, int pageIndex, int pixelsPerPoint = 1);
    // 0xRRGGBB at a point; 0xFFFFFFFF off the page or for a page that did not render.
    unsigned at(double xPoints, double yPoints) const;
    // Whether any pixel of the rectangle (points) has the colour.
    bool shows(unsigned color, double left, double top, double right, double bottom) const;

private:
    int scale_;
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned> pixels_;
};

}  // namespace pdf_reader

namespace pdf_reader {

// For each page, whether anything shows on it: a pixel that is not white, rendered at half a
// pixel per point, or at four where that shows none.
std::vector<bool> pagesWithInk(const std::string& bytes);

}  // namespace pdf_reader
