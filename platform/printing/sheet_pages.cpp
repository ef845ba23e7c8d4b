#include "printing/sheet_pages.h"

#include <winerror.h>

#include <algorithm>
#include <cmath>

#include "printing/pdf_job.h"
#include "printing/printer.h"

namespace printing {

namespace {

constexpr double kPointsPerInch = 72.0;

struct Band {
    std::size_t first;
    std::size_t end;
};

// Splits lines into runs that fit into the room, each holding one line at least.
std::vector<Band> bands(const std::vector<SheetLine>& lines, double room) {
    std::vector<Band> out;
    std::size_t first = 0;
    double used = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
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

// One page of a block: the rows and columns it shows, placed from the page's margins.
class PageWriter {
public:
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

    bool write(const SheetBlock& block) {
        if (sheet_.setup.headings && !writeHeadings(block)) return false;
        return drawCells(job_, blockMapping(), layout_, sheet_.fonts,
                         BlockPart{rows_.first, rows_.end, columns_.first, columns_.end},
                         sheet_.setup.gridlines);
    }

private:
    // Points of the page on its device pixels.
    PageMapping pageMapping() const {
        PageMapping m;
        m.dpiX = page_.dpiX;
        m.dpiY = page_.dpiY;
        m.left = -page_.printableLeft;
        m.top = -page_.printableTop;
        return m;
    }
    double px(double points) const { return pageMapping().x(points); }
    double py(double points) const { return pageMapping().y(points); }
    // The block's points: shifted so that the page's first row and column start at the margins.
    PageMapping blockMapping() const {
        PageMapping m = pageMapping();
        m.left = px(dx_);
        m.top = py(dy_);
        return m;
    }

    bool text(const Font& font, const std::string& s, double left, double baseline, double boxLeft,
              double boxTop, double boxWidth, double boxHeight) {
        return drawClippedText(job_, pageMapping(), font, s, left, baseline, boxLeft, boxTop, boxWidth,
                               boxHeight);
    }

    bool line(double x0, double y0, double x1, double y1) {
        return drawGridLine(job_, pageMapping(), x0, y0, x1, y1);
    }

    // Column letters above, row numbers to the left, centred in boxes of their own.
    bool writeHeadings(const SheetBlock& block) {
        const Font& font = sheet_.fonts.at(0);
        const auto& x = layout_.x();
        const auto& y = layout_.y();
        const double cornerLeft = left_ - sheet_.headingWidth;
        const double cornerTop = top_ - sheet_.headingHeight;
        const double right = x[columns_.end] + dx_;
        const double bottom = y[rows_.end] + dy_;
        auto centred = [&](const std::string& s, double boxLeft, double boxTop, double w, double h) {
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
    PageSetup page = printer.pageSetup();
    if (setup.paper)
        if (auto offered = printer.pageSetupFor(*setup.paper)) page = *offered;
    return setup.landscape ? landscape(page) : page;
}

}  // namespace

SheetPrintout printSheets(const std::string& documentName, const std::vector<PrintedSheet>& sheets) {
    SheetPrintout result;
    const auto name = defaultPrinterName();
    auto printer = name ? findPrinter(*name) : nullptr;
    if (!printer) {
        result.error = ERROR_INVALID_PRINTER_NAME;
        return result;
    }
    result.printer = printer->name();

    PdfJob job(documentName, printer->spoolFolder());
    for (const PrintedSheet& sheet : sheets) {
        const PageSetup page = pageOf(*printer, sheet.setup);
        const double width = page.pageWidth * kPointsPerInch / page.dpiX -
                             (sheet.setup.left + sheet.setup.right) * kPointsPerInch -
                             (sheet.setup.headings ? sheet.headingWidth : 0.0);
        const double height = page.pageHeight * kPointsPerInch / page.dpiY -
                              (sheet.setup.top + sheet.setup.bottom) * kPointsPerInch -
                              (sheet.setup.headings ? sheet.headingHeight : 0.0);
        std::vector<FontMetrics> metrics;
        for (const Font& font : sheet.fonts) metrics.push_back(fontMetrics(font));
        for (const SheetBlock& block : sheet.blocks) {
            if (block.rows.empty() || block.columns.empty()) continue;
            const BlockLayout layout(block, sheet.fonts, metrics);
            for (const Band& columns : bands(block.columns, width)) {
                for (const Band& rows : bands(block.rows, height)) {
                    if (!job.startPage(page)) {
                        result.error = job.error();
                        return result;
                    }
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
    if (result.pages == 0) return result;
    Document document;
    result.error = job.finish(document) ? printer->print(document) : job.error();
    return result;
}

}  // namespace printing
