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

}  // namespace pdf_reader

namespace pdf_reader {

// For each page, whether anything shows on it (a pixel that is not white, rendered at half a
// pixel per point).
std::vector<bool> pagesWithInk(const std::string& bytes);

}  // namespace pdf_reader
