/*
 * Prints worksheets to a printer through a PDF job. For each sheet it takes a page setup, measures
 * the room left inside the margins and headings, and splits every block's columns and rows into
 * bands that fit that room. It then writes one page for each pair of column band and row band.
 * BlockLayout places each cell's text once per block, in the block's own points. PageWriter shifts
 * those positions onto its page and draws headings, gridlines and texts, each text clipped to the
 * columns the page shows. The first failed job call stops the printout, and its error is returned.
 */
#include "printing/sheet_pages.h"

#include <winerror.h>

#include <algorithm>
#include <cmath>

#include "printing/pdf_job.h"
#include "printing/printer.h"

namespace printing {

namespace {

constexpr double kPointsPerInch = 72.0;
// A cell's text keeps two of the spreadsheet's 96-per-inch pixels from its cell's left edge
// and three from its right edge (its gridline among them), and one from its bottom.
constexpr double kLeftInset = 1.5;
constexpr double kRightInset = 2.25;
constexpr double kBottomInset = 0.75;
// The gridline width in points; line() turns it into device pixels, so at 600 dpi it is 0.5 * 600
// / 72, about 4.17 pixels.
constexpr double kGridline = 0.5;

// A half-open range [first, end) of rows or columns that one page shows.
struct Band {
    std::size_t first;
    std::size_t end;
};

// Splits lines into runs that fit into the room, each holding one line at least.
std::vector<Band> bands(const std::vector<SheetLine>& lines, double room) {
    // Sizes 30, 40, 50 with room 80 give {0, 2} and {2, 3}: 70 fits, and adding 50 would not. No
    // lines give no bands.
    std::vector<Band> out;
    std::size_t first = 0;
    double used = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The i > first test gives a line larger than the room a band of its own, so no band is
        // ever empty.
        if (i > first && used + lines[i].size > room) {
            out.push_back({first, i});
            first = i;
            used = 0;
        }
        used += lines[i].size;
    }
    if (first < lines.size()) out.push_back({first, lines.size()});
    return out;
}

// Where each line starts, from the block's edge; one more entry for the far edge.
std::vector<double> offsets(const std::vector<SheetLine>& lines) {
    // Sizes 20 and 15 give {0, 20, 35}, so x_[c + 1] is the right edge of every column c.
    std::vector<double> out{0.0};
    for (const auto& line : lines) out.push_back(out.back() + line.size);
    return out;
}

// Example with ascent 9, descent 3, top 0 and height 15: Top gives 9. Center gives (15 - 12) / 2 +
// 9 = 10.5. Bottom gives 15 - 0.75 - 3 = 11.25.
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

// A cell's text as placed in its block: where its baseline starts, and the columns
// [first, end) that it may cover.
struct PlacedText {
    // left and baseline are in the block's points, before any page offset is added.
    const SheetCell* cell;
    double left;
    double baseline;
    std::size_t first;
    std::size_t end;
};

class BlockLayout {
public:
    BlockLayout(const SheetBlock& block, const std::vector<Font>& fonts,
                const std::vector<FontMetrics>& metrics)
        : block_(block), fonts_(fonts), metrics_(metrics), x_(offsets(block.columns)),
          y_(offsets(block.rows)) {
        // Texts are pushed in cell order, so texts_ is in row order only if the block's cells are;
        // write() relies on that order.
        for (std::size_t i = 0; i < block.cells.size(); ++i) place(i);
    }

    const std::vector<double>& x() const { return x_; }
    const std::vector<double>& y() const { return y_; }
    // Row by row, as the block's cells are.
    const std::vector<PlacedText>& texts() const { return texts_; }

private:
    // An index past the last cell counts as empty.
    bool occupied(std::size_t index) const {
        return index < block_.cells.size() && !block_.cells[index].text.empty();
    }

    void place(std::size_t index) {
        const SheetCell& cell = block_.cells[index];
        // Cells with no text, or outside the block's rows or columns, get no PlacedText at all.
        if (cell.text.empty() || cell.row >= block_.rows.size() ||
            cell.column >= block_.columns.size())
            return;
        const Font& font = fonts_.at(cell.font);
        const std::size_t c = cell.column;
        // The width the text can use inside its own column: a column of 50 leaves 50 - 1.5 - 2.25
        // = 46.25.
        const double room = block_.columns[c].size - kLeftInset - kRightInset;
        const double baseline = baselineIn(y_[cell.row], block_.rows[cell.row].size,
                                           metrics_.at(cell.font), cell.vertical);
        PlacedText placed{&cell, 0.0, baseline, c, c + 1};
        const double width = textWidth(font, cell.text);
        if (width > room && cell.runsOn) {
            // The empty neighbours of its row that it may cover.
            const bool rowBefore = index > 0 && block_.cells[index - 1].row == cell.row;
            const bool rowAfter =
                index + 1 < block_.cells.size() && block_.cells[index + 1].row == cell.row;
            const std::size_t leftLimit =
                rowBefore && occupied(index - 1) ? block_.cells[index - 1].column + 1 : 0;
            const std::size_t rightLimit = rowAfter && occupied(index + 1)
                                               ? block_.cells[index + 1].column
                                               : block_.columns.size();
            // A left-aligned text grows only to the right, a right-aligned one only to the left,
            // and a centred one one column each way per step.
            const bool toRight = cell.horizontal != HorizontalPlace::Right;
            const bool toLeft = cell.horizontal != HorizontalPlace::Left;
            double covered = room;
            // Example: width 120, room 46.25, left-aligned, columns of 50, no limiting neighbour.
            // Adding columns gives 96.25 and then 146.25, so the text covers c to c + 2.
            while (covered < width) {
                const bool right = toRight && placed.end < rightLimit;
                const bool left = toLeft && placed.first > leftLimit;
                if (!right && !left) break;
                if (right) covered += block_.columns[placed.end++].size;
                if (left) covered += block_.columns[--placed.first].size;
            }
        }
        // The start comes from the cell's own column only. A centred overflow therefore spreads
        // evenly past both sides, and a right-aligned one ends kRightInset inside its own cell.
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

    const SheetBlock& block_;
    const std::vector<Font>& fonts_;
    const std::vector<FontMetrics>& metrics_;
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<PlacedText> texts_;
};

// One page of a block: the rows and columns it shows, placed from the page's margins.
class PageWriter {
public:
    // left_ and top_ are where the band's first column and row begin on the page, in points.
    // Example: a 0.75 in margin is 54 pt, plus a heading 30 wide gives 84. If the band starts at x
    // 300, dx_ is -216.
    PageWriter(PdfJob& job, const PageSetup& page, const PrintedSheet& sheet,
               const FontMetrics& headingMetrics, const BlockLayout& layout, Band rows, Band columns)
        : job_(job), page_(page), sheet_(sheet), headingMetrics_(headingMetrics), layout_(layout),
          rows_(rows), columns_(columns) {
        const double headingWidth = sheet.setup.headings ? sheet.headingWidth : 0.0;
        const double headingHeight = sheet.setup.headings ? sheet.headingHeight : 0.0;
        left_ = sheet.setup.left * kPointsPerInch + headingWidth;
        top_ = sheet.setup.top * kPointsPerInch + headingHeight;
        dx_ = left_ - layout.x()[columns.first];
        dy_ = top_ - layout.y()[rows.first];
    }

    // Headings and grid come first, so the texts are drawn over the lines.
    bool write(const SheetBlock& block) {
        if (sheet_.setup.headings && !writeHeadings(block)) return false;
        if (sheet_.setup.gridlines && !writeGrid()) return false;
        const auto& x = layout_.x();
        const auto& y = layout_.y();
        const auto& texts = layout_.texts();
        // A binary search for the first text in the band's rows, which is valid only because texts
        // are in row order.
        auto t = std::partition_point(texts.begin(), texts.end(),
                                      [&](const PlacedText& p) { return p.cell->row < rows_.first; });
        for (; t != texts.end() && t->cell->row < rows_.end; ++t) {
            // The covered columns are cut to the page's band. A text that runs in from a column on
            // an earlier page is still drawn, clipped; one whose columns are all off this page is
            // skipped.
            const std::size_t first = std::max(t->first, columns_.first);
            const std::size_t end = std::min(t->end, columns_.end);
            if (first >= end) continue;
            const std::size_t row = t->cell->row;
            if (!text(sheet_.fonts.at(t->cell->font), t->cell->text, t->left + dx_, t->baseline + dy_,
                      x[first] + dx_, y[row] + dy_, x[end] - x[first], block.rows[row].size))
                return false;
        }
        return true;
    }

private:
    // Points to device pixels from the printable area's corner: 84 pt at 600 dpi is 700 px, less
    // printableLeft.
    double px(double points) const { return points * page_.dpiX / kPointsPerInch - page_.printableLeft; }
    double py(double points) const { return points * page_.dpiY / kPointsPerInch - page_.printableTop; }

    bool text(const Font& font, const std::string& s, double left, double baseline, double boxLeft,
              double boxTop, double boxWidth, double boxHeight) {
        // The clip box is rounded outward to whole pixels. A box that rounds to nothing draws
        // nothing and counts as success.
        const int x0 = static_cast<int>(std::floor(px(boxLeft)));
        const int y0 = static_cast<int>(std::floor(py(boxTop)));
        const int x1 = static_cast<int>(std::ceil(px(boxLeft + boxWidth)));
        const int y1 = static_cast<int>(std::ceil(py(boxTop + boxHeight)));
        if (x1 <= x0 || y1 <= y0) return true;
        return job_.drawText(font, s, px(left), py(baseline), Rectangle{x0, y0, x1 - x0, y1 - y0});
    }

    bool line(double x0, double y0, double x1, double y1) {
        // The line width is scaled by dpiX for both directions.
        return job_.drawLine(px(x0), py(y0), px(x1), py(y1), kGridline * page_.dpiX / kPointsPerInch);
    }

    bool writeGrid() {
        const auto& x = layout_.x();
        const auto& y = layout_.y();
        const double left = x[columns_.first] + dx_, right = x[columns_.end] + dx_;
        const double top = y[rows_.first] + dy_, bottom = y[rows_.end] + dy_;
        // Uses <= so both outer edges are drawn: n columns give n + 1 lines.
        for (std::size_t c = columns_.first; c <= columns_.end; ++c)
            if (!line(x[c] + dx_, top, x[c] + dx_, bottom)) return false;
        for (std::size_t r = rows_.first; r <= rows_.end; ++r)
            if (!line(left, y[r] + dy_, right, y[r] + dy_)) return false;
        return true;
    }

    // Column letters above, row numbers to the left, centred in boxes of their own.
    bool writeHeadings(const SheetBlock& block) {
        // Headings use font 0 and its metrics (metrics.at(0)); at() throws std::out_of_range when
        // the sheet has no fonts.
        const Font& font = sheet_.fonts.at(0);
        const auto& x = layout_.x();
        const auto& y = layout_.y();
        // The top-left corner of the heading area, one heading width and height before where the
        // cells begin.
        const double cornerLeft = left_ - sheet_.headingWidth;
        const double cornerTop = top_ - sheet_.headingHeight;
        const double right = x[columns_.end] + dx_;
        const double bottom = y[rows_.end] + dy_;
        auto centred = [&](const std::string& s, double boxLeft, double boxTop, double w, double h) {
            // The text is centred across by its measured width, and down by baselineIn's Center
            // case.
            const double left = boxLeft + (w - textWidth(font, s)) / 2;
            return text(font, s, left, baselineIn(boxTop, h, headingMetrics_, VerticalPlace::Center), boxLeft, boxTop,
                        w, h);
        };
        for (std::size_t c = columns_.first; c < columns_.end; ++c)
            if (!centred(block.columns[c].heading, x[c] + dx_, cornerTop, block.columns[c].size,
                         sheet_.headingHeight))
                return false;
        for (std::size_t r = rows_.first; r < rows_.end; ++r)
            if (!centred(block.rows[r].heading, cornerLeft, y[r] + dy_, sheet_.headingWidth,
                         block.rows[r].size))
                return false;
        // Their lines: around the corner, between the letters and between the numbers.
        if (!line(cornerLeft, cornerTop, right, cornerTop) || !line(cornerLeft, cornerTop, cornerLeft, bottom) ||
            !line(cornerLeft, top_, right, top_) || !line(left_, cornerTop, left_, bottom))
            return false;
        // These start one past the first column and row, because the lines at left_ and top_ are
        // already drawn just above.
        for (std::size_t c = columns_.first + 1; c <= columns_.end; ++c)
            if (!line(x[c] + dx_, cornerTop, x[c] + dx_, top_)) return false;
        for (std::size_t r = rows_.first + 1; r <= rows_.end; ++r)
            if (!line(cornerLeft, y[r] + dy_, left_, y[r] + dy_)) return false;
        return true;
    }

    PdfJob& job_;
    const PageSetup& page_;
    const PrintedSheet& sheet_;
    const FontMetrics& headingMetrics_;
    const BlockLayout& layout_;
    Band rows_;
    Band columns_;
    double left_ = 0;
    double top_ = 0;
    double dx_ = 0;
    double dy_ = 0;
};

PageSetup pageOf(const Printer& printer, const SheetPageSetup& setup) {
    // The printer's default setup is used unless it offers one for the sheet's paper. Landscape is
    // applied after that choice.
    PageSetup page = printer.pageSetup();
    if (setup.paper)
        if (auto offered = printer.pageSetupFor(*setup.paper)) page = *offered;
    return setup.landscape ? landscape(page) : page;
}

}  // namespace

SheetPrintout printSheets(const std::string& documentName, const std::vector<PrintedSheet>& sheets) {
    // A missing default printer, or a name that findPrinter cannot find, gives
    // ERROR_INVALID_PRINTER_NAME and no pages.
    const auto name = defaultPrinterName();
    auto printer = name ? findPrinter(*name) : nullptr;
    if (!printer) {
        SheetPrintout result;
        result.error = ERROR_INVALID_PRINTER_NAME;
        return result;
    }
    return printSheets(*printer, documentName, sheets);
}

SheetPrintout printSheets(Printer& printer, const std::string& documentName,
                          const std::vector<PrintedSheet>& sheets) {
    SheetPrintout result;
    result.printer = printer.name();

    PdfJob job(documentName, printer.spoolFolder());
    for (const PrintedSheet& sheet : sheets) {
        const PageSetup page = pageOf(printer, sheet.setup);
        // The room across in points: page pixels over dpi, less the margins and the heading width.
        // Example: 5100 px at 600 dpi is 612 pt; less 1.4 in (100.8 pt) and 30 gives 481.2.
        const double width = page.pageWidth * kPointsPerInch / page.dpiX -
                             (sheet.setup.left + sheet.setup.right) * kPointsPerInch -
                             (sheet.setup.headings ? sheet.headingWidth : 0.0);
        const double height = page.pageHeight * kPointsPerInch / page.dpiY -
                              (sheet.setup.top + sheet.setup.bottom) * kPointsPerInch -
                              (sheet.setup.headings ? sheet.headingHeight : 0.0);
        std::vector<FontMetrics> metrics;
        // Metrics are kept in the same order as the fonts, so a cell's font index selects both.
        for (const Font& font : sheet.fonts) metrics.push_back(fontMetrics(font));
        for (const SheetBlock& block : sheet.blocks) {
            if (block.rows.empty() || block.columns.empty()) continue;
            const BlockLayout layout(block, sheet.fonts, metrics);
            // Column bands are the outer loop, so pages run down a block's rows before moving
            // across.
            for (const Band& columns : bands(block.columns, width)) {
                for (const Band& rows : bands(block.rows, height)) {
                    if (!job.startPage(page)) {
                        result.error = job.error();
                        return result;
                    }
                    // Counted once startPage has succeeded, even if writing that page then fails.
                    ++result.pages;
                    PageWriter writer(job, page, sheet, metrics.at(0), layout, rows, columns);
                    if (!writer.write(block) || !job.endPage()) {
                        result.error = job.error();
                        return result;
                    }
                }
            }
        }
    }
    // With no pages the job is neither finished nor printed, and error keeps its default.
    if (result.pages == 0) return result;
    Document document;
    // The document is sent to the printer only when the job finishes; otherwise the job's error is
    // returned.
    result.error = job.finish(document) ? printer.print(document) : job.error();
    return result;
}

}  // namespace printing
