// The cells of a worksheet as printed: where each cell's text goes in its block of rows and
// columns, and the drawing of the part of a block that a page shows, through the page's
// mapping of the sheet's points to the device's pixels. Lengths are in points of the sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printing/fonts.h"
#include "printing/image.h"
#include "printing/pagination.h"
#include "printing/pdf_job.h"

namespace printing {

enum class HorizontalPlace { Left, Center, Right };
enum class VerticalPlace { Bottom, Top, Center };

enum class BorderStyle {
    None, Thin, Medium, Thick, Dashed, Dotted, Double, Hair, MediumDashed, DashDot, MediumDashDot,
    DashDotDot, MediumDashDotDot, SlantDashDot
};

struct BorderEdge {
    BorderStyle style = BorderStyle::None;
    std::uint32_t color = 0x000000;  // 0xRRGGBB
    bool operator==(const BorderEdge&) const = default;
};

struct CellBorders {
    BorderEdge left, right, top, bottom;
    bool operator==(const CellBorders&) const = default;
};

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
    std::uint32_t color = 0x000000;  // of the text, 0xRRGGBB
    std::optional<std::uint32_t> fill = std::nullopt;
    CellBorders borders = {};
    // A merged area: the rows and columns from this cell that print as one cell, with this
    // cell's text, fill and alignment. The cells it covers come with their borders only.
    std::size_t rowSpan = 1;
    std::size_t columnSpan = 1;
    // The columns from this one that the text is centred across (the following empty cells
    // that are to be centred with it).
    std::size_t centredAcross = 1;
    bool wrap = false;    // broken into lines that fit the cell, which it does not leave
    bool shrink = false;  // made smaller until it fits the cell
    double indent = 0.0;  // from the side it is aligned to
    int rotation = 0;     // degrees counterclockwise: 0, 90 (read upwards) or -90 (downwards)
};

// A row (its height) or a column (its width), with its heading ("12", "AB").
struct SheetLine {
    double size = 0.0;
    std::string heading;
};

// A picture placed over the cells, from the block's top-left corner.
struct SheetPicture {
    std::shared_ptr<const Image> image;
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// A rectangle of the sheet as printed: its shown rows and columns, its cells (row by row, and
// in a row column by column) and the pictures over them.
struct SheetBlock {
    std::vector<SheetLine> rows;
    std::vector<SheetLine> columns;
    std::vector<SheetCell> cells;
    std::vector<SheetPicture> pictures;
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

// The rows [firstRow, endRow) and columns [firstColumn, endColumn) of a part of a block: what a
// page shows of it, or a merged area.
struct BlockPart {
    std::size_t firstRow = 0;
    std::size_t endRow = 0;
    std::size_t firstColumn = 0;
    std::size_t endColumn = 0;
};

// The height a row must have to show the cell's text whole in a column of the width: all its
// lines when it wraps, its length when it is turned, a line of its font otherwise.
double neededHeight(const SheetCell& cell, const Font& font, double columnWidth);

// A line of a cell's text as placed: the start of its baseline, and its length.
struct PlacedLine {
    std::string text;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
};

// A cell's text as placed in its block, and the rows and columns it may cover.
struct PlacedText {
    const SheetCell* cell = nullptr;
    double fontScale = 1.0;  // below 1 where it was shrunk to fit
    std::vector<PlacedLine> lines;
    BlockPart box;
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
    // The merged areas with the cells that print in them, and the texts of those that have one.
    struct MergedArea {
        BlockPart area;
        const SheetCell* cell;
    };
    const std::vector<MergedArea>& merged() const { return merged_; }
    const std::vector<std::size_t>& mergedTexts() const { return mergedTexts_; }
    // The area a cell prints in: itself, or its merged area within the block.
    BlockPart areaOf(const SheetCell& cell) const;

private:
    // Columns [first, end) of each row taken by a text or a merged area: a text does not run
    // on over them.
    using Taken = std::vector<std::vector<std::pair<std::size_t, std::size_t>>>;
    void place(const SheetCell& cell, const Taken& taken);
    void placeTurned(const SheetCell& cell, PlacedText& placed) const;

    const SheetBlock& block_;
    const std::vector<Font>& fonts_;
    const std::vector<FontMetrics>& metrics_;
    std::vector<double> lineHeights_;  // by font
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<PlacedText> texts_;
    std::vector<MergedArea> merged_;
    std::vector<std::size_t> mergedTexts_;
};

// Whether anything prints on the part: a text (its own or one running into it), a fill, a
// border or a picture.
bool printsAnything(const BlockLayout& layout, const BlockPart& part);

// Draws the part's cells (and its gridlines, when asked) and the pictures over them through
// the mapping of the block's points onto the page.
bool drawCells(PdfJob& job, const PageMapping& to, const BlockLayout& layout,
               const std::vector<Font>& fonts, const BlockPart& part, bool gridlines);

}  // namespace printing
