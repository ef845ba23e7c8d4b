/*
 * Lays out a block of spreadsheet cells in points and draws any page's part of it into a PdfJob
 * through a PageMapping. BlockLayout is built once per block. It adds up column and row sizes into
 * edge offsets, notes merged areas and the columns each row has taken, then places each cell's
 * text as lines, each with its position and width and a box of the columns it may cover. drawCells
 * draws one BlockPart in layers: gridlines, fills, borders, texts and pictures, stopping at the
 * first failed call. Several scans jump to the part's first row with partition_point, so the
 * block's cells must be ordered by row; texts follow the same order because they are placed in
 * cell order.
 */
#include "printing/sheet_cells.h"

#include <algorithm>
#include <cmath>

#include "printing/sheet_drawing.h"
#include "printing/sheet_text.h"

namespace printing {

namespace {

// A cell's text keeps two of the spreadsheet's 96-per-inch pixels from its cell's left edge
// and three from its right edge (its gridline among them), and one from its bottom.
constexpr double kLeftInset = 1.5;
// Insets are in points, at 0.75 point per pixel: 2.25 is three pixels and 1.5 is two.
constexpr double kRightInset = 2.25;
constexpr double kBottomInset = 0.75;
// Half a point, turned into device pixels by to.width when drawn.
constexpr double kGridline = 0.5;

// The whole device pixels that a box of points touches; nothing for a box of none.
std::optional<Rectangle> deviceBox(const PageMapping& to, double left, double top, double right, double bottom) {
    // Rounding outward takes in every pixel the box touches. For example, 10.2 to 20.7 becomes x
    // 10 with width 11.
    const int x0 = static_cast<int>(std::floor(to.x(left)));
    const int y0 = static_cast<int>(std::floor(to.y(top)));
    const int x1 = static_cast<int>(std::ceil(to.x(right)));
    const int y1 = static_cast<int>(std::ceil(to.y(bottom)));
    // A box of zero or negative size yields nothing, and callers then treat the text as drawn.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rectangle{x0, y0, x1 - x0, y1 - y0};
}

// Where each line starts, from the block's edge; one more entry for the far edge.
std::vector<double> offsets(const std::vector<SheetLine>& lines) {
    // For sizes 10 and 20 the result is {0, 10, 30}. Entry i is the leading edge of line i, and
    // the last entry is the far edge.
    std::vector<double> out{0.0};
    for (const auto& line : lines) out.push_back(out.back() + line.size);
    return out;
}

// Only exactly ±90 is laid out as upright. Other angles are laid out as flat lines and only turned
// when drawn.
bool turned(const SheetCell& cell) { return cell.rotation == 90 || cell.rotation == -90; }

bool isMerged(const SheetCell& cell) { return cell.rowSpan > 1 || cell.columnSpan > 1; }

// The room for a cell's text across a width.
double roomIn(const SheetCell& cell, double width) { return width - kLeftInset - kRightInset - cell.indent; }

// The part of an area on the page, empty when it is elsewhere.
BlockPart within(const BlockPart& area, const BlockPart& part) {
    // The intersection of the two areas. For example, area rows 3–8 on a part with rows 5–20 gives
    // rows 5–8.
    BlockPart in{std::max(area.firstRow, part.firstRow), std::min(area.endRow, part.endRow),
                 std::max(area.firstColumn, part.firstColumn), std::min(area.endColumn, part.endColumn)};
    if (in.firstRow >= in.endRow || in.firstColumn >= in.endColumn) return {};
    return in;
}

bool empty(const BlockPart& area) { return area.firstRow >= area.endRow || area.firstColumn >= area.endColumn; }

// Gridlines around cells, not through merged areas nor through texts that run on over their
// neighbours.
class Grid {
public:
    // across_ holds rows+1 lines by the columns, and down_ holds columns+1 lines by the rows. A
    // merged area loses its inner lines. Because the loops start from the unclipped area's first
    // line + 1, an area that began on an earlier page also loses the part's first edge line inside
    // it.
    Grid(const BlockLayout& layout, const BlockPart& part)
        : layout_(layout), part_(part), rows_(part.endRow - part.firstRow),
          columns_(part.endColumn - part.firstColumn), across_(columns_ * (rows_ + 1), false),
          down_((columns_ + 1) * rows_, false) {
        for (const auto& m : layout.merged()) {
            const BlockPart area = within(m.area, part);
            for (std::size_t r = area.firstRow; r < area.endRow; ++r)
                for (std::size_t c = std::max(area.firstColumn, m.area.firstColumn + 1); c < area.endColumn; ++c)
                    leaveOutDown(r, c);
            for (std::size_t r = std::max(area.firstRow, m.area.firstRow + 1); r < area.endRow; ++r)
                for (std::size_t c = area.firstColumn; c < area.endColumn; ++c) leaveOutAcross(r, c);
        }
        const auto& x = layout.x();
        const auto& texts = layout.texts();
        auto t = std::partition_point(texts.begin(), texts.end(),
                                      [&](const PlacedText& p) { return p.cell->row < part.firstRow; });
        // Only flat, unmerged texts whose box spans two or more columns hide lines. A column line
        // is left out in that row when it lies strictly inside a line's extent. For example, text
        // from 10 to 70 hides a line at 40 but not one at 70.
        for (; t != texts.end() && t->cell->row < part.endRow; ++t) {
            if (t->box.endColumn - t->box.firstColumn < 2 || isMerged(*t->cell) || turned(*t->cell)) continue;
            for (const PlacedLine& line : t->lines)
                for (std::size_t c = t->box.firstColumn + 1; c < t->box.endColumn; ++c)
                    if (x[c] > line.x && x[c] < line.x + line.width) leaveOutDown(t->cell->row, c);
        }
    }

    // Each run of lines that are not left out is drawn as one stroke. r = end + 1 steps past the
    // left-out segment that ended the run.
    bool draw(PdfJob& job, const PageMapping& to) const {
        const auto& x = layout_.x();
        const auto& y = layout_.y();
        for (std::size_t c = 0; c <= columns_; ++c) {
            const double at = x[part_.firstColumn + c];
            for (std::size_t r = 0; r < rows_;) {
                std::size_t end = r;
                while (end < rows_ && !down_[c * rows_ + end]) ++end;
                if (end > r && !drawGridLine(job, to, at, y[part_.firstRow + r], at, y[part_.firstRow + end]))
                    return false;
                r = end + 1;
            }
        }
        for (std::size_t r = 0; r <= rows_; ++r) {
            const double at = y[part_.firstRow + r];
            for (std::size_t c = 0; c < columns_;) {
                std::size_t end = c;
                while (end < columns_ && !across_[r * columns_ + end]) ++end;
                if (end > c && !drawGridLine(job, to, x[part_.firstColumn + c], at, x[part_.firstColumn + end], at))
                    return false;
                c = end + 1;
            }
        }
        return true;
    }

private:
    // The line down at the left of column c in row r.
    void leaveOutDown(std::size_t r, std::size_t c) {
        // c may equal endColumn, the part's right edge line. In leaveOutAcross, r may likewise
        // equal endRow.
        if (r >= part_.firstRow && r < part_.endRow && c >= part_.firstColumn && c <= part_.endColumn)
            down_[(c - part_.firstColumn) * rows_ + (r - part_.firstRow)] = true;
    }
    // The line across at the top of row r in column c.
    void leaveOutAcross(std::size_t r, std::size_t c) {
        if (r >= part_.firstRow && r <= part_.endRow && c >= part_.firstColumn && c < part_.endColumn)
            across_[(r - part_.firstRow) * columns_ + (c - part_.firstColumn)] = true;
    }

    const BlockLayout& layout_;
    // This is held by reference, so a Grid must not outlive the part it was given.
    const BlockPart& part_;
    std::size_t rows_;
    std::size_t columns_;
    std::vector<bool> across_;  // left out, by line and column
    std::vector<bool> down_;    // left out, by line and row
};

// Both corners are mapped before subtracting, so fills of neighbouring cells meet on the same
// device edge.
bool drawFill(PdfJob& job, const PageMapping& to, const BlockLayout& layout, const BlockPart& area,
              std::uint32_t color) {
    const auto& x = layout.x();
    const auto& y = layout.y();
    const double left = to.x(x[area.firstColumn]), top = to.y(y[area.firstRow]);
    return job.fillRectangle(left, top, to.x(x[area.endColumn]) - left, to.y(y[area.endRow]) - top, color);
}

bool drawFills(PdfJob& job, const PageMapping& to, const BlockLayout& layout, const BlockPart& part) {
    const auto& cells = layout.block().cells;
    auto cell = std::partition_point(cells.begin(), cells.end(),
                                     [&](const SheetCell& c) { return c.row < part.firstRow; });
    for (; cell != cells.end() && cell->row < part.endRow; ++cell) {
        // Merged cells are filled from merged() below instead. A merged area whose cell lies on a
        // row before the part is never reached by this scan.
        if (!cell->fill || isMerged(*cell)) continue;
        const BlockPart area = within(layout.areaOf(*cell), part);
        if (!empty(area) && !drawFill(job, to, layout, area, *cell->fill)) return false;
    }
    // A merged area may start on an earlier page.
    for (const auto& m : layout.merged()) {
        const BlockPart area = within(m.area, part);
        if (m.cell->fill && !empty(area) && !drawFill(job, to, layout, area, *m.cell->fill)) return false;
    }
    return true;
}

bool drawPlacedText(PdfJob& job, const PageMapping& to, const BlockLayout& layout, const std::vector<Font>& fonts,
                    const PlacedText& text, const BlockPart& part) {
    // Clipping to the text's box on this page cuts off text that runs past the page's edge.
    const BlockPart box = within(text.box, part);
    if (empty(box)) return true;
    const auto& x = layout.x();
    const auto& y = layout.y();
    const SheetCell& cell = *text.cell;
    // A copy, scaled by the shrink-to-fit factor worked out in place.
    Font font = fonts.at(cell.font);
    font.points *= text.fontScale;
    const auto clip = deviceBox(to, x[box.firstColumn], y[box.firstRow], x[box.endColumn], y[box.endRow]);
    if (!clip) return true;
    for (const PlacedLine& line : text.lines)
        if (!job.drawText(to.font(font), line.text, to.x(line.x), to.y(line.y), *clip, cell.color, cell.rotation))
            return false;
    return true;
}

}  // namespace

// Only the Bottom case keeps an inset. For example, with top 0, height 15, ascent 9 and descent 3,
// Center gives (15 − 12) / 2 + 9 = 10.5 and Bottom gives 15 − 0.75 − 3 = 11.25.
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
    const auto clip = deviceBox(to, boxLeft, boxTop, boxLeft + boxWidth, boxTop + boxHeight);
    // An empty box draws nothing and counts as success.
    return !clip || job.drawText(to.font(font), s, to.x(left), to.y(baseline), *clip);
}

bool drawGridLine(PdfJob& job, const PageMapping& to, double x0, double y0, double x1, double y1) {
    return job.drawLine(to.x(x0), to.y(y0), to.x(x1), to.y(y1), to.width(kGridline));
}

double neededHeight(const SheetCell& cell, const Font& font, double columnWidth) {
    // Upright text needs its full length plus an inset at both ends, matching what placeTurned
    // leaves.
    if (turned(cell)) return textWidth(font, cell.text) + 2 * kLeftInset;
    const double line = lineHeight(font);
    if (!cell.wrap) return line;
    return line * static_cast<double>(wrapLines(font, cell.text, roomIn(cell, columnWidth)).size());
}

// taken lists, for each row, the [first, end) column ranges held by merged areas or by cells with
// text; these stop text from running on. Cells outside the block are skipped. The ranges are
// sorted before place looks them up with lower_bound.
BlockLayout::BlockLayout(const SheetBlock& block, const std::vector<Font>& fonts,
                         const std::vector<FontMetrics>& metrics)
    : block_(block), fonts_(fonts), metrics_(metrics), x_(offsets(block.columns)), y_(offsets(block.rows)) {
    for (const Font& font : fonts) lineHeights_.push_back(lineHeight(font));
    Taken taken(block.rows.size());
    for (const SheetCell& cell : block.cells) {
        if (cell.row >= block.rows.size() || cell.column >= block.columns.size()) continue;
        const BlockPart area = areaOf(cell);
        if (isMerged(cell)) {
            merged_.push_back({area, &cell});
            for (std::size_t r = area.firstRow; r < area.endRow; ++r)
                taken[r].emplace_back(area.firstColumn, area.endColumn);
        } else if (!cell.text.empty()) {
            taken[cell.row].emplace_back(cell.column, cell.column + 1);
        }
    }
    for (auto& row : taken) std::sort(row.begin(), row.end());
    for (const SheetCell& cell : block.cells) place(cell, taken);
}

// A span of 0 counts as 1, and the area is clamped to the block. For example, row 8 with a span of
// 5 in a 10-row block gives rows 8–10.
BlockPart BlockLayout::areaOf(const SheetCell& cell) const {
    return {cell.row, std::min(cell.row + std::max<std::size_t>(cell.rowSpan, 1), block_.rows.size()),
            cell.column, std::min(cell.column + std::max<std::size_t>(cell.columnSpan, 1), block_.columns.size())};
}

void BlockLayout::place(const SheetCell& cell, const Taken& taken) {
    if (cell.text.empty() || cell.row >= block_.rows.size() || cell.column >= block_.columns.size()) return;
    PlacedText placed{&cell, 1.0, {}, areaOf(cell)};
    if (turned(cell)) {
        placeTurned(cell, placed);
    } else {
        const Font& font = fonts_.at(cell.font);
        const BlockPart& area = placed.box;
        // Centred across the empty cells after it, or aligned in its own cell or merged area.
        const std::size_t alignEnd =
            isMerged(cell) ? area.endColumn : std::min(cell.column + std::max<std::size_t>(cell.centredAcross, 1), block_.columns.size());
        const double left = x_[area.firstColumn], right = x_[alignEnd];
        const double room = roomIn(cell, right - left);
        if (!isMerged(cell)) placed.box.endColumn = alignEnd;
        std::vector<std::string> lines;
        if (cell.wrap) lines = wrapLines(font, cell.text, room);
        else lines.push_back(cell.text);
        std::vector<double> widths;
        for (const auto& line : lines) widths.push_back(textWidth(font, line));
        // Shrinking applies to a single unwrapped line. Room 40 for a width of 50 gives fontScale
        // 0.8.
        if (cell.shrink && !cell.wrap && widths[0] > room && room > 0) {
            placed.fontScale = room / widths[0];
            widths[0] = room;
        }
        if (!cell.wrap && !cell.shrink && !isMerged(cell) && cell.runsOn && widths[0] > room) {
            // The empty neighbours of its row that it may cover.
            const auto& row = taken[cell.row];
            // The cell's own range is in taken, so before finds it. prev(before) is then the
            // nearest range to its left, and after is the first range at or past alignEnd.
            const auto after = std::lower_bound(row.begin(), row.end(), std::pair{alignEnd, std::size_t{0}});
            const auto before = std::lower_bound(row.begin(), row.end(), std::pair{cell.column, std::size_t{0}});
            const std::size_t leftLimit = before == row.begin() ? 0 : std::min(std::prev(before)->second, cell.column);
            const std::size_t rightLimit = after == row.end() ? block_.columns.size() : after->first;
            // Right-aligned text grows leftward only, left-aligned text rightward only, and
            // centred text both ways. Each pass adds one column per side until the covered width
            // reaches the text's width or both limits are hit.
            const bool toRight = cell.horizontal != HorizontalPlace::Right;
            const bool toLeft = cell.horizontal != HorizontalPlace::Left;
            double covered = room;
            while (covered < widths[0]) {
                const bool more = toRight && placed.box.endColumn < rightLimit;
                const bool less = toLeft && placed.box.firstColumn > leftLimit;
                if (!more && !less) break;
                if (more) covered += block_.columns[placed.box.endColumn++].size;
                if (less) covered += block_.columns[--placed.box.firstColumn].size;
            }
        }
        // Scaling the metrics keeps a shrunk text's baseline placed for its smaller size.
        FontMetrics m = metrics_.at(cell.font);
        m.ascent *= placed.fontScale;
        m.descent *= placed.fontScale;
        const double pitch = lineHeights_.at(cell.font);
        const double top = y_[area.firstRow], height = y_[area.endRow] - top;
        // The height the lines after the first add. With 3 lines and a pitch of 12 this is 24:
        // Bottom moves the first baseline up by all of it and Center by half.
        const double more = pitch * static_cast<double>(lines.size() - 1);
        double baseline = baselineIn(top, height, m, cell.vertical);
        if (cell.vertical == VerticalPlace::Bottom) baseline -= more;
        else if (cell.vertical == VerticalPlace::Center) baseline -= more / 2;
        // Alignment uses the cell's own edges (or its centred-across span), even when run-on
        // widened the box; the box only widens the clip. Center ignores the indent.
        for (std::size_t i = 0; i < lines.size(); ++i, baseline += pitch) {
            double x = 0;
            switch (cell.horizontal) {
            case HorizontalPlace::Left:
                x = left + kLeftInset + cell.indent;
                break;
            case HorizontalPlace::Right:
                x = right - kRightInset - cell.indent - widths[i];
                break;
            case HorizontalPlace::Center:
                x = (left + kLeftInset + right - kRightInset - widths[i]) / 2;
                break;
            }
            placed.lines.push_back({std::move(lines[i]), x, baseline, widths[i]});
        }
    }
    // The index lets a page that starts inside a merged area find its text, which a scan from the
    // page's first row would miss. It is the index the text receives on the next line.
    if (isMerged(cell)) mergedTexts_.push_back(texts_.size());
    texts_.push_back(std::move(placed));
}

// A text turned a quarter: its baseline runs up (90) or down (-90) its cell, the ascent to the
// left of it going up and to the right going down.
void BlockLayout::placeTurned(const SheetCell& cell, PlacedText& placed) const {
    // The text is measured at full size; turned text is never shrunk. x is where the baseline runs
    // across the cell. For example, Left upward gives left + 1.5 + indent + ascent.
    const BlockPart& area = placed.box;
    const double left = x_[area.firstColumn], right = x_[area.endColumn];
    const double top = y_[area.firstRow], bottom = y_[area.endRow];
    const FontMetrics& m = metrics_.at(cell.font);
    const double width = textWidth(fonts_.at(cell.font), cell.text);
    const bool up = cell.rotation == 90;
    // Across: the sides of the line of glyphs, from its baseline.
    const double before = up ? m.ascent : m.descent;
    const double after = up ? m.descent : m.ascent;
    double x = 0;
    switch (cell.horizontal) {
    case HorizontalPlace::Left:
        x = left + kLeftInset + cell.indent + before;
        break;
    case HorizontalPlace::Right:
        x = right - kRightInset - cell.indent - after;
        break;
    case HorizontalPlace::Center:
        x = (left + right + before - after) / 2;
        break;
    }
    // Down: where the text's top and bottom ends go.
    double textTop = 0;
    switch (cell.vertical) {
    case VerticalPlace::Top:
        textTop = top + kLeftInset;
        break;
    case VerticalPlace::Bottom:
        textTop = bottom - kLeftInset - width;
        break;
    case VerticalPlace::Center:
        textTop = (top + bottom - width) / 2;
        break;
    }
    // Upward text starts at its bottom end, so its baseline begins at textTop + width.
    placed.lines.push_back({cell.text, x, up ? textTop + width : textTop, width});
}

// Gridlines do not count. Borders and fills count only for cells whose own row and column lie in
// the part; merged fills, texts and pictures count where they overlap it. A picture that only
// touches the part's edge does not count.
bool printsAnything(const BlockLayout& layout, const BlockPart& part) {
    const auto& cells = layout.block().cells;
    auto cell = std::partition_point(cells.begin(), cells.end(),
                                     [&](const SheetCell& c) { return c.row < part.firstRow; });
    for (; cell != cells.end() && cell->row < part.endRow; ++cell) {
        if (cell->column < part.firstColumn || cell->column >= part.endColumn) continue;
        const CellBorders& b = cell->borders;
        if (cell->fill || b.left.style != BorderStyle::None || b.right.style != BorderStyle::None ||
            b.top.style != BorderStyle::None || b.bottom.style != BorderStyle::None)
            return true;
    }
    for (const auto& m : layout.merged())
        if (m.cell->fill && !empty(within(m.area, part))) return true;
    const auto& texts = layout.texts();
    auto text = std::partition_point(texts.begin(), texts.end(),
                                     [&](const PlacedText& t) { return t.cell->row < part.firstRow; });
    for (; text != texts.end() && text->cell->row < part.endRow; ++text)
        if (!empty(within(text->box, part))) return true;
    for (std::size_t i : layout.mergedTexts())
        if (!empty(within(texts[i].box, part))) return true;
    const double left = layout.x()[part.firstColumn], right = layout.x()[part.endColumn];
    const double top = layout.y()[part.firstRow], bottom = layout.y()[part.endRow];
    return std::any_of(layout.block().pictures.begin(), layout.block().pictures.end(), [&](const SheetPicture& p) {
        return p.left < right && p.left + p.width > left && p.top < bottom && p.top + p.height > top;
    });
}

bool drawCells(PdfJob& job, const PageMapping& to, const BlockLayout& layout, const std::vector<Font>& fonts,
               const BlockPart& part, bool gridlines) {
    // Each layer is drawn over the earlier ones: gridlines, fills, borders, texts and pictures.
    if (gridlines && !Grid(layout, part).draw(job, to)) return false;
    if (!drawFills(job, to, layout, part) || !drawBorders(job, to, layout, part)) return false;
    const auto& texts = layout.texts();
    auto t = std::partition_point(texts.begin(), texts.end(),
                                  [&](const PlacedText& p) { return p.cell->row < part.firstRow; });
    for (; t != texts.end() && t->cell->row < part.endRow; ++t)
        if (!drawPlacedText(job, to, layout, fonts, *t, part)) return false;
    // Merged areas that start on an earlier page.
    for (std::size_t i : layout.mergedTexts()) {
        const PlacedText& text = texts[i];
        // Merged texts whose row lies in the part were drawn by the loop above. Only those
        // starting on an earlier row are drawn here, so none is drawn twice.
        if (text.cell->row < part.firstRow && !drawPlacedText(job, to, layout, fonts, text, part)) return false;
    }
    return drawPictures(job, to, layout, part);
}

}  // namespace printing
