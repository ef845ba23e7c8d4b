/*
 * Decides how a sheet's blocks fall onto pages. splitLines greedily packs the printed lines of one
 * axis into runs that fit the room, repeating titles where needed. printScale either clamps the
 * setup's percent or searches down from 100 %, with fits() splitting every block without manual
 * breaks. blockPages splits rows and columns at the chosen scale and combines their runs in page
 * order.
 */
#include "printing/pagination.h"

#include <algorithm>

namespace printing {

namespace {

// Lengths are sums of many lines: a run that fills the room exactly may come out a hair
// longer in floating point, and must still fit.
constexpr double kSlack = 1e-6;
constexpr int kMinScale = 10;
constexpr int kMaxScale = 400;

double length(const std::vector<double>& edges, LineRange lines) {
    // Edges are running starts, so a range's length is a difference. Edges {0, 15, 30, 45} give
    // the lines [1, 3) a length of 30.
    return lines.empty() ? 0.0 : edges[lines.end] - edges[lines.first];
}

bool breaksAfter(const std::vector<std::size_t>& breaks, std::size_t line) {
    return std::find(breaks.begin(), breaks.end(), line) != breaks.end();
}

bool fits(const std::vector<BlockSpans>& blocks, const PagingSetup& setup, double scale) {
    const int wide = setup.fit->wide;
    const int tall = setup.fit->tall;
    // Paper room turns into sheet points by dividing by the scale: 500 points at 0.5 give 1000
    // before the headings.
    const double width = setup.width / scale - setup.headingWidth;
    const double height = setup.height / scale - setup.headingHeight;
    for (const BlockSpans& block : blocks) {
        // A limit of 0 checks nothing in that direction.
        if (wide > 0 && splitLines(block.columns, width, false).size() > static_cast<std::size_t>(wide))
            return false;
        if (tall > 0 && splitLines(block.rows, height, false).size() > static_cast<std::size_t>(tall))
            return false;
    }
    return true;
}

}  // namespace

std::vector<PageSpan> splitLines(const BlockAxis& axis, double room, bool manualBreaks) {
    std::vector<PageSpan> out;
    // Fewer than two edges mean there are no lines and no pages.
    if (axis.edges.size() < 2) return out;
    const std::size_t count = axis.edges.size() - 1;
    const double titles = length(axis.edges, axis.titles);
    std::size_t first = axis.first;
    while (first < count) {
        PageSpan span;
        // A page repeats the titles once its own lines start past them.
        if (!axis.titles.empty() && first >= axis.titles.end) span.titles = axis.titles;
        const double own = room - (span.titles.empty() ? 0.0 : titles);
        // Starting at first + 1 gives every run at least one line, even a line longer than the
        // room.
        std::size_t end = first + 1;
        while (end < count && !(manualBreaks && breaksAfter(axis.breaks, end - 1)) &&
               axis.edges[end + 1] - axis.edges[first] <= own + kSlack)
            ++end;
        span.lines = {first, end};
        out.push_back(span);
        first = end;
    }
    return out;
}

double printScale(const std::vector<BlockSpans>& blocks, const PagingSetup& setup) {
    if (!setup.fit) return std::clamp(setup.scale, kMinScale, kMaxScale) / 100.0;
    int percent = 100;
    while (percent > kMinScale && !fits(blocks, setup, percent / 100.0)) --percent;
    return percent / 100.0;
}

std::vector<BlockPage> blockPages(const BlockSpans& block, const PagingSetup& setup, double scale) {
    // Matches fits(), which also splits without manual breaks.
    const bool manualBreaks = !setup.fit;
    const auto rows = splitLines(block.rows, setup.height / scale - setup.headingHeight, manualBreaks);
    const auto columns = splitLines(block.columns, setup.width / scale - setup.headingWidth, manualBreaks);
    std::vector<BlockPage> pages;
    if (setup.overThenDown) {
        // Over then down: every column run of a row band comes before the next band.
        for (const PageSpan& r : rows)
            for (const PageSpan& c : columns) pages.push_back({r, c});
    } else {
        for (const PageSpan& c : columns)
            for (const PageSpan& r : rows) pages.push_back({r, c});
    }
    return pages;
}

}  // namespace printing
