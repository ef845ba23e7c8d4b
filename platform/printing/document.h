// A finished print job: its pages, what was drawn on them, and the PDF that holds them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "printing/page_setup.h"
#include "printing/spool_file.h"

namespace printing {

// Rectangles are in device pixels, relative to the printable area's top-left corner.
struct Drawing {
    enum class Kind { Image, Text, Line, Fill };
    Kind kind = Kind::Image;
    int x = 0;
    int y = 0;
    int width = 0;   // may be negative: a mirrored image
    int height = 0;
    int sourceWidth = 0;   // the image's pixels used
    int sourceHeight = 0;
    std::string text;  // a text drawing's characters; its rectangle is the one it is cut to
    // A line goes from (x, y) to (x + width, y + height); a fill covers its rectangle.
};

struct Page {
    PageSetup setup;
    std::vector<Drawing> drawings;
};

struct Document {
    std::string name;
    std::vector<Page> pages;
    std::unique_ptr<SpoolFile> pdf;  // the whole PDF file, closed; none for a job without pages
};

}  // namespace printing
