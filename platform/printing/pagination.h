// How a sheet's blocks of rows and columns fall onto pages: the scale they print at, and the
// rows and columns each page shows, in the order the pages come. Lengths are in points of the
// sheet unless said otherwise.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace printing {

// Lines [first, end) of a block's rows or columns.
struct LineRange {
    std::size_t first = 0;
    std::size_t end = 0;
    bool empty() const { return first >= end; }
    bool operator==(const LineRange&) const = default;
};

// What a block says about its pages besides its sizes.
struct BlockPaging {
    // A manual page break after each of these rows or columns (indices into the block).
    std::vector<std::size_t> rowBreaks;
    std::vector<std::size_t> columnBreaks;
    // Print titles: rows repeated at the top of every page whose own rows start below them,
    // columns at the left of every page whose own columns start right of them.
    LineRange titleRows;
    LineRange titleColumns;
    // The first row and column of the printed area: the block holds the lines before them
    // only as titles.
    std::size_t firstRow = 0;
    std::size_t firstColumn = 0;
};

// At most this many pages across and down; 0 for as many as needed.
struct FitToPages {
    int wide = 1;
    int tall = 1;
};

// One direction of a block, its rows or its columns.
struct BlockAxis {
    const std::vector<double>& edges;  // where each line starts; one more entry for the far edge
    std::size_t first;                 // the first printed line
    LineRange titles;
    const std::vector<std::size_t>& breaks;
};

// A page's lines in one direction: the titles it repeats (empty for none) and its own run.
struct PageSpan {
    LineRange titles;
    LineRange lines;
};

// Splits the printed lines into runs that fit into `room` together with the titles each
// repeats, every run holding one line at least; with `manualBreaks`, a run also ends after a
// line the axis breaks after. A run that fills the room exactly still fits.
std::vector<PageSpan> splitLines(const BlockAxis& axis, double room, bool manualBreaks);

// The part of one block that a page shows.
struct BlockPage {
    PageSpan rows;
    PageSpan columns;
};

// A block and what the pages must leave room for.
struct BlockSpans {
    BlockAxis rows;
    BlockAxis columns;
};

struct PagingSetup {
    // Points on paper between the margins.
    double width = 0;
    double height = 0;
    // Sheet points that every page gives the headings (row numbers, column letters).
    double headingWidth = 0;
    double headingHeight = 0;
    int scale = 100;                 // percent; fitting chooses its own
    std::optional<FitToPages> fit;
    bool overThenDown = false;       // else down, then over
};

// The scale (points on paper per point of the sheet) the blocks print at: the setup's own,
// 10 to 400 %; or, fitting, the largest whole percent from 100 down to 10 at which every
// block takes no more pages across and down than asked (it may take more at 10 %).
double printScale(const std::vector<BlockSpans>& blocks, const PagingSetup& setup);

// A block's pages at that scale, in the setup's page order. Fitting ignores manual breaks.
std::vector<BlockPage> blockPages(const BlockSpans& block, const PagingSetup& setup, double scale);

}  // namespace printing
