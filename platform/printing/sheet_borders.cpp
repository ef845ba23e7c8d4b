// Cell borders as the spreadsheet prints them, at its screen pixels (0.75 point): thin lines
// one pixel wide, medium two, thick three, a double line two of one pixel with one between,
// hair half a pixel; dashes and dots in lengths of whole pixels.
#include <algorithm>
#include <map>
#include <utility>

#include "printing/sheet_drawing.h"

namespace printing {

namespace {

constexpr double kPixel = 0.75;  // points

// Where two cells' borders meet on one edge, the heavier one prints: the wider first, and
// among lines as wide the more solid; a double line wins over all.
int weight(BorderStyle style) {
    switch (style) {
    case BorderStyle::None: return 0;
    case BorderStyle::Hair: return 1;
    case BorderStyle::Dotted: return 2;
    case BorderStyle::DashDotDot: return 3;
    case BorderStyle::DashDot: return 4;
    case BorderStyle::Dashed: return 5;
    case BorderStyle::Thin: return 6;
    case BorderStyle::MediumDashDotDot: return 7;
    case BorderStyle::SlantDashDot: return 8;
    case BorderStyle::MediumDashDot: return 9;
    case BorderStyle::MediumDashed: return 10;
    case BorderStyle::Medium: return 11;
    case BorderStyle::Thick: return 12;
    case BorderStyle::Double: return 13;
    }
    return 0;
}

struct Stroke {
    double width;                // points
    std::vector<double> dashes;  // points drawn and left out in turn
};

Stroke strokeOf(BorderStyle style) {
    const double p = kPixel;
    switch (style) {
    case BorderStyle::Hair: return {p / 2, {}};
    case BorderStyle::Dotted: return {p, {p, p}};
    case BorderStyle::Dashed: return {p, {3 * p, p}};
    case BorderStyle::DashDot: return {p, {9 * p, 3 * p, 3 * p, 3 * p}};
    case BorderStyle::DashDotDot: return {p, {9 * p, 3 * p, 3 * p, 3 * p, 3 * p, 3 * p}};
    case BorderStyle::Medium: return {2 * p, {}};
    case BorderStyle::MediumDashed: return {2 * p, {9 * p, 3 * p}};
    case BorderStyle::MediumDashDot: return {2 * p, {9 * p, 3 * p, 3 * p, 3 * p}};
    case BorderStyle::MediumDashDotDot: return {2 * p, {9 * p, 3 * p, 3 * p, 3 * p, 3 * p, 3 * p}};
    case BorderStyle::SlantDashDot: return {2 * p, {10 * p, p, 3 * p, p}};
    case BorderStyle::Thick: return {3 * p, {}};
    case BorderStyle::Thin:
    case BorderStyle::Double:
    case BorderStyle::None: break;
    }
    return {p, {}};
}

// Edges by the line they lie on (a row's top or a column's left, counted in the block) and
// the cell along it.
using Edges = std::map<std::pair<std::size_t, std::size_t>, BorderEdge>;

void record(Edges& edges, std::size_t line, std::size_t along, const BorderEdge& edge) {
    if (edge.style == BorderStyle::None) return;
    auto [at, added] = edges.emplace(std::pair{line, along}, edge);
    if (!added && weight(edge.style) > weight(at->second.style)) at->second = edge;
}

// A run of edges along a line, from `from` to `to` across it, at `at` down it (or the other
// way round for lines down).
bool drawRun(PdfJob& job, const PageMapping& to, const BorderEdge& edge, bool across, double at, double from,
             double until) {
    const Stroke stroke = strokeOf(edge.style);
    Pen pen{to.width(stroke.width), edge.color, {}};
    for (double d : stroke.dashes) pen.dashes.push_back(to.width(d));
    // Solid lines reach on by half their width, closing the corners where two meet.
    const double reach = stroke.dashes.empty() ? stroke.width / 2 : 0.0;
    auto line = [&](double offset) {
        const double a = at + offset;
        return across ? job.drawLine(to.x(from - reach), to.y(a), to.x(until + reach), to.y(a), pen)
                      : job.drawLine(to.x(a), to.y(from - reach), to.x(a), to.y(until + reach), pen);
    };
    if (edge.style == BorderStyle::Double) return line(-kPixel) && line(kPixel);
    return line(0);
}

// Draws each run of like edges along a line as one line.
bool drawEdges(PdfJob& job, const PageMapping& to, const Edges& edges, bool across, const std::vector<double>& lines,
               const std::vector<double>& cells) {
    for (auto run = edges.begin(); run != edges.end();) {
        auto end = std::next(run);
        std::size_t along = run->first.second + 1;
        while (end != edges.end() && end->first.first == run->first.first && end->first.second == along &&
               end->second == run->second) {
            ++end;
            ++along;
        }
        if (!drawRun(job, to, run->second, across, lines[run->first.first], cells[run->first.second], cells[along]))
            return false;
        run = end;
    }
    return true;
}

}  // namespace

bool drawBorders(PdfJob& job, const PageMapping& to, const BlockLayout& layout, const BlockPart& part) {
    Edges across;  // by row line, then column
    Edges down;    // by column line, then row
    const auto& cells = layout.block().cells;
    auto cell = std::partition_point(cells.begin(), cells.end(),
                                     [&](const SheetCell& c) { return c.row < part.firstRow; });
    for (; cell != cells.end() && cell->row < part.endRow; ++cell) {
        const std::size_t r = cell->row, c = cell->column;
        if (c < part.firstColumn || c >= part.endColumn) continue;
        record(across, r, c, cell->borders.top);
        record(across, r + 1, c, cell->borders.bottom);
        record(down, c, r, cell->borders.left);
        record(down, c + 1, r, cell->borders.right);
    }
    // A merged area prints as one cell: nothing inside it.
    for (const auto& m : layout.merged()) {
        const BlockPart& area = m.area;
        if (area.endRow <= part.firstRow || area.firstRow >= part.endRow || area.endColumn <= part.firstColumn ||
            area.firstColumn >= part.endColumn)
            continue;
        for (std::size_t r = area.firstRow + 1; r < area.endRow; ++r)
            for (std::size_t c = area.firstColumn; c < area.endColumn; ++c) across.erase({r, c});
        for (std::size_t c = area.firstColumn + 1; c < area.endColumn; ++c)
            for (std::size_t r = area.firstRow; r < area.endRow; ++r) down.erase({c, r});
    }
    return drawEdges(job, to, across, true, layout.y(), layout.x()) &&
           drawEdges(job, to, down, false, layout.x(), layout.y());
}

}  // namespace printing
