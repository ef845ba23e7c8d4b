// The cells of a worksheet as printed: where each cell's text goes in its block of rows and
// columns, and the drawing of the part of a block that a page shows, through the page's
// mapping of the sheet's points to the device's pixels. Lengths are in points of the sheet.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "printing/fonts.h"
#include "printing/pagination.h"
#include "printing/pdf_job.h"

namespace printing {

enum class HorizontalPlace { Left, Center, Right };
enum class VerticalPlace { Bottom, Top, Center };

struct SheetCell {
    std::size_t row = 0;     // index into the block's rows
    std::size_t column = 0;  // index into the block's columns
    std::string text;        // as shown (UTF-8)
    std::size_t font = 0;    // index into the sheet's fonts
    HorizontalPlace horizontal = HorizontalPlace::Left;
    VerticalPlace vertical = VerticalPlace::Bottom;
    // A text too long for its cell runs on over empty neighbours on the side its alignment
    // leaves open, and is cut off at the first that holds something. Anything else (a number)
    // is cut off at its own cell.
    bool runsOn = true;
};

// A row (its height) or a column (its width), with its heading ("12", "AB").
struct SheetLine {
    double size = 0.0;
    std::string heading;
};

// A rectangle of the sheet as printed: its shown rows and columns, and its cells.
struct SheetBlock {
    std::vector<SheetLine> rows;
    std::vector<SheetLine> columns;
    std::vector<SheetCell> cells;
    BlockPaging paging;  // page breaks and print titles
};

// Where the sheet's points land on a page: device pixels from the printable area's corner.
struct PageMapping {
    double dpiX = 72.0;
    double dpiY = 72.0;
    double scale = 1.0;  // points on the page per point of the sheet
    double left = 0.0;   // where the sheet's point (0, 0) lands
    double top = 0.0;

    double x(double points) const { return left + length(points, dpiX); }
    double y(double points) const { return top + length(points, dpiY); }
    // A length across, such as a line's width.
    double width(double points) const { return length(points, dpiX); }
    // The font as the page sets it.
    Font font(const Font& f) const {
        Font scaled = f;
        scaled.points *= scale;
        return scaled;
    }

private:
    double length(double points, double dpi) const { return points * scale * dpi / 72.0; }
};

// The baseline of a text in the font placed in a box of the height from top.
double baselineIn(double top, double height, const FontMetrics& m, VerticalPlace place);

// One line of text with its baseline's left end at (left, baseline), cut off outside the box.
bool drawClippedText(PdfJob& job, const PageMapping& to, const Font& font, const std::string& s,
                     double left, double baseline, double boxLeft, double boxTop, double boxWidth,
                     double boxHeight);
// A thin black line, as a gridline.
bool drawGridLine(PdfJob& job, const PageMapping& to, double x0, double y0, double x1, double y1);

// A cell's text as placed in its block: where its baseline starts, and the columns
// [first, end) that it may cover.
struct PlacedText {
    const SheetCell* cell;
    double left;
    double baseline;
    std::size_t first;
    std::size_t end;
};

class BlockLayout {
public:
    BlockLayout(const SheetBlock& block, const std::vector<Font>& fonts,
                const std::vector<FontMetrics>& metrics);

    const SheetBlock& block() const { return block_; }
    // Where each row and column starts, from the block's corner; one more for the far edge.
    const std::vector<double>& x() const { return x_; }
    const std::vector<double>& y() const { return y_; }
    // Row by row, as the block's cells are.
    const std::vector<PlacedText>& texts() const { return texts_; }

private:
    bool occupied(std::size_t index) const;
    void place(std::size_t index);

    const SheetBlock& block_;
    const std::vector<Font>& fonts_;
    const std::vector<FontMetrics>& metrics_;
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<PlacedText> texts_;
};

// The rows [firstRow, endRow) and columns [firstColumn, endColumn) of a block that a page shows.
struct BlockPart {
    std::size_t firstRow = 0;
    std::size_t endRow = 0;
    std::size_t firstColumn = 0;
    std::size_t endColumn = 0;
};

// Draws the part's cells (and its gridlines, when asked) through the mapping of the block's
// points onto the page.
bool drawCells(PdfJob& job, const PageMapping& to, const BlockLayout& layout,
               const std::vector<Font>& fonts, const BlockPart& part, bool gridlines);

}  // namespace printing
