#include "printing/sheet_cells.h"

#include <algorithm>
#include <cmath>

namespace printing {

namespace {

// A cell's text keeps two of the spreadsheet's 96-per-inch pixels from its cell's left edge
// and three from its right edge (its gridline among them), and one from its bottom.
constexpr double kLeftInset = 1.5;
constexpr double kRightInset = 2.25;
constexpr double kBottomInset = 0.75;
constexpr double kGridline = 0.5;

// Where each line starts, from the block's edge; one more entry for the far edge.
std::vector<double> offsets(const std::vector<SheetLine>& lines) {
    std::vector<double> out{0.0};
    for (const auto& line : lines) out.push_back(out.back() + line.size);
    return out;
}

bool drawGrid(PdfJob& job, const PageMapping& to, const BlockLayout& layout, const BlockPart& part) {
    const auto& x = layout.x();
    const auto& y = layout.y();
    const double left = x[part.firstColumn], right = x[part.endColumn];
    const double top = y[part.firstRow], bottom = y[part.endRow];
    for (std::size_t c = part.firstColumn; c <= part.endColumn; ++c)
        if (!drawGridLine(job, to, x[c], top, x[c], bottom)) return false;
    for (std::size_t r = part.firstRow; r <= part.endRow; ++r)
        if (!drawGridLine(job, to, left, y[r], right, y[r])) return false;
    return true;
}

}  // namespace

double baselineIn(double top, double height, const FontMetrics& m, VerticalPlace place) {
    switch (place) {
    case VerticalPlace::Top:
        return top + m.ascent;
    case VerticalPlace::Center:
        return top + (height - m.ascent - m.descent) / 2 + m.ascent;
    case VerticalPlace::Bottom:
        break;
    }
    return top + height - kBottomInset - m.descent;
}

bool drawClippedText(PdfJob& job, const PageMapping& to, const Font& font, const std::string& s,
                     double left, double baseline, double boxLeft, double boxTop, double boxWidth,
                     double boxHeight) {
    const int x0 = static_cast<int>(std::floor(to.x(boxLeft)));
    const int y0 = static_cast<int>(std::floor(to.y(boxTop)));
    const int x1 = static_cast<int>(std::ceil(to.x(boxLeft + boxWidth)));
    const int y1 = static_cast<int>(std::ceil(to.y(boxTop + boxHeight)));
    if (x1 <= x0 || y1 <= y0) return true;
    return job.drawText(to.font(font), s, to.x(left), to.y(baseline), Rectangle{x0, y0, x1 - x0, y1 - y0});
}

bool drawGridLine(PdfJob& job, const PageMapping& to, double x0, double y0, double x1, double y1) {
    return job.drawLine(to.x(x0), to.y(y0), to.x(x1), to.y(y1), to.width(kGridline));
}

BlockLayout::BlockLayout(const SheetBlock& block, const std::vector<Font>& fonts,
                         const std::vector<FontMetrics>& metrics)
    : block_(block), fonts_(fonts), metrics_(metrics), x_(offsets(block.columns)),
      y_(offsets(block.rows)) {
    for (std::size_t i = 0; i < block.cells.size(); ++i) place(i);
}

bool BlockLayout::occupied(std::size_t index) const {
    return index < block_.cells.size() && !block_.cells[index].text.empty();
}

void BlockLayout::place(std::size_t index) {
    const SheetCell& cell = block_.cells[index];
    if (cell.text.empty() || cell.row >= block_.rows.size() || cell.column >= block_.columns.size())
        return;
    const Font& font = fonts_.at(cell.font);
    const std::size_t c = cell.column;
    const double room = block_.columns[c].size - kLeftInset - kRightInset;
    const double baseline =
        baselineIn(y_[cell.row], block_.rows[cell.row].size, metrics_.at(cell.font), cell.vertical);
    PlacedText placed{&cell, 0.0, baseline, c, c + 1};
    const double width = textWidth(font, cell.text);
    if (width > room && cell.runsOn) {
        // The empty neighbours of its row that it may cover.
        const bool rowBefore = index > 0 && block_.cells[index - 1].row == cell.row;
        const bool rowAfter = index + 1 < block_.cells.size() && block_.cells[index + 1].row == cell.row;
        const std::size_t leftLimit = rowBefore && occupied(index - 1) ? block_.cells[index - 1].column + 1 : 0;
        const std::size_t rightLimit =
            rowAfter && occupied(index + 1) ? block_.cells[index + 1].column : block_.columns.size();
        const bool toRight = cell.horizontal != HorizontalPlace::Right;
        const bool toLeft = cell.horizontal != HorizontalPlace::Left;
        double covered = room;
        while (covered < width) {
            const bool right = toRight && placed.end < rightLimit;
            const bool left = toLeft && placed.first > leftLimit;
            if (!right && !left) break;
            if (right) covered += block_.columns[placed.end++].size;
            if (left) covered += block_.columns[--placed.first].size;
        }
    }
    switch (cell.horizontal) {
    case HorizontalPlace::Left:
        placed.left = x_[c] + kLeftInset;
        break;
    case HorizontalPlace::Right:
        placed.left = x_[c + 1] - kRightInset - width;
        break;
    case HorizontalPlace::Center:
        placed.left = (x_[c] + kLeftInset + x_[c + 1] - kRightInset - width) / 2;
        break;
    }
    texts_.push_back(std::move(placed));
}

bool drawCells(PdfJob& job, const PageMapping& to, const BlockLayout& layout,
               const std::vector<Font>& fonts, const BlockPart& part, bool gridlines) {
    if (gridlines && !drawGrid(job, to, layout, part)) return false;
    const auto& x = layout.x();
    const auto& y = layout.y();
    const auto& texts = layout.texts();
    auto t = std::partition_point(texts.begin(), texts.end(),
                                  [&](const PlacedText& p) { return p.cell->row < part.firstRow; });
    for (; t != texts.end() && t->cell->row < part.endRow; ++t) {
        const std::size_t first = std::max(t->first, part.firstColumn);
        const std::size_t end = std::min(t->end, part.endColumn);
        if (first >= end) continue;
        const std::size_t row = t->cell->row;
        if (!drawClippedText(job, to, fonts.at(t->cell->font), t->cell->text, t->left, t->baseline,
                             x[first], y[row], x[end] - x[first], y[row + 1] - y[row]))
            return false;
    }
    return true;
}

}  // namespace printing
