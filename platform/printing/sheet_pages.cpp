#include "printing/sheet_pages.h"

#include <winerror.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "printing/header_footer.h"
#include "printing/page_headers.h"
#include "printing/pdf_job.h"
#include "printing/printer.h"

namespace printing {

namespace {

constexpr double kPointsPerInch = 72.0;
// Where headers and footers reach when they keep to the standard margins rather than the page's.
constexpr double kStandardSideMargin = 0.7;

struct PlannedPage {
    std::size_t block;
    BlockPage part;
};

// A sheet's pages, planned before any is printed, since headers may tell their number.
struct SheetPlan {
    const PrintedSheet* sheet = nullptr;
    PageSetup page;
    std::vector<FontMetrics> metrics;  // by font
    std::vector<BlockLayout> layouts;  // by block
    double scale = 1.0;
    std::vector<PlannedPage> pages;
};

PageSetup pageOf(const Printer& printer, const SheetPageSetup& setup) {
    PageSetup page = printer.pageSetup();
    if (setup.paper)
        if (auto offered = printer.pageSetupFor(*setup.paper)) page = *offered;
    return setup.landscape ? landscape(page) : page;
}

double paperWidth(const PageSetup& page) { return page.pageWidth * kPointsPerInch / page.dpiX; }
double paperHeight(const PageSetup& page) { return page.pageHeight * kPointsPerInch / page.dpiY; }

// Points between the margins.
double roomAcross(const SheetPlan& plan) {
    return paperWidth(plan.page) - (plan.sheet->setup.left + plan.sheet->setup.right) * kPointsPerInch;
}
double roomDown(const SheetPlan& plan) {
    return paperHeight(plan.page) - (plan.sheet->setup.top + plan.sheet->setup.bottom) * kPointsPerInch;
}

std::unique_ptr<SheetPlan> planSheet(const Printer& printer, const PrintedSheet& sheet) {
    auto plan = std::make_unique<SheetPlan>();
    plan->sheet = &sheet;
    plan->page = pageOf(printer, sheet.setup);
    for (const Font& font : sheet.fonts) plan->metrics.push_back(fontMetrics(font));
    std::vector<BlockSpans> spans;  // refer to the layouts, which must stay where they are
    plan->layouts.reserve(sheet.blocks.size());
    for (const SheetBlock& block : sheet.blocks) {
        const BlockLayout& layout = plan->layouts.emplace_back(block, sheet.fonts, plan->metrics);
        const BlockPaging& paging = block.paging;
        spans.push_back({{layout.y(), paging.firstRow, paging.titleRows, paging.rowBreaks},
                         {layout.x(), paging.firstColumn, paging.titleColumns, paging.columnBreaks}});
    }
    const SheetPageSetup& setup = sheet.setup;
    PagingSetup paging;
    paging.width = roomAcross(*plan);
    paging.height = roomDown(*plan);
    paging.headingWidth = setup.headings ? sheet.headingWidth : 0.0;
    paging.headingHeight = setup.headings ? sheet.headingHeight : 0.0;
    paging.scale = setup.scale;
    paging.fit = setup.fit;
    paging.overThenDown = setup.overThenDown;
    plan->scale = printScale(spans, paging);
    for (std::size_t b = 0; b < spans.size(); ++b)
        for (const BlockPage& part : blockPages(spans[b], paging, plan->scale))
            if (printsAnything(plan->layouts[b], BlockPart{part.rows.lines.first, part.rows.lines.end,
                                                           part.columns.lines.first, part.columns.lines.end}))
                plan->pages.push_back({b, part});
    return plan;
}

// A page's rows or columns as they follow each other on it: the titles, then its own.
std::vector<LineRange> panes(const PageSpan& span) {
    std::vector<LineRange> out;
    if (!span.titles.empty()) out.push_back(span.titles);
    out.push_back(span.lines);
    return out;
}

double extent(const std::vector<double>& edges, const std::vector<LineRange>& panes) {
    double sum = 0;
    for (const LineRange& pane : panes) sum += edges[pane.end] - edges[pane.first];
    return sum;
}

// A row or column as a page shows it: where it starts from the corner of the page's cells
// (after the headings), its size and heading.
struct ShownLine {
    double start;
    double size;
    const std::string* heading;
};

std::vector<ShownLine> shownLines(const std::vector<SheetLine>& lines, const std::vector<LineRange>& panes) {
    std::vector<ShownLine> out;
    double start = 0;
    for (const LineRange& pane : panes)
        for (std::size_t i = pane.first; i < pane.end; ++i) {
            out.push_back({start, lines[i].size, &lines[i].heading});
            start += lines[i].size;
        }
    return out;
}

// One page: its cells in panes (title rows and columns, then its own), the headings, the
// header and the footer.
class PageWriter {
public:
    PageWriter(PdfJob& job, const SheetPlan& plan, const PlannedPage& planned)
        : job_(job), plan_(plan), sheet_(*plan.sheet), setup_(sheet_.setup),
          layout_(plan.layouts[planned.block]), rows_(panes(planned.part.rows)),
          columns_(panes(planned.part.columns)) {
        paper_.dpiX = plan.page.dpiX;
        paper_.dpiY = plan.page.dpiY;
        paper_.left = -plan.page.printableLeft;
        paper_.top = -plan.page.printableTop;
        headingWidth_ = setup_.headings ? sheet_.headingWidth : 0.0;
        headingHeight_ = setup_.headings ? sheet_.headingHeight : 0.0;
        const double width = (headingWidth_ + extent(layout_.x(), columns_)) * plan.scale;
        const double height = (headingHeight_ + extent(layout_.y(), rows_)) * plan.scale;
        left_ = setup_.left * kPointsPerInch;
        top_ = setup_.top * kPointsPerInch;
        if (setup_.centerHorizontally) left_ += std::max(0.0, (roomAcross(plan) - width) / 2);
        if (setup_.centerVertically) top_ += std::max(0.0, (roomDown(plan) - height) / 2);
    }

    bool write(const HeaderValues& values, bool firstOfSheet) {
        if (setup_.headings && !writeHeadings()) return false;
        double y = headingHeight_;
        for (const LineRange& rows : rows_) {
            double x = headingWidth_;
            for (const LineRange& columns : columns_) {
                const PageMapping to = mappingAt(x - layout_.x()[columns.first], y - layout_.y()[rows.first]);
                if (!drawCells(job_, to, layout_, sheet_.fonts, BlockPart{rows.first, rows.end, columns.first, columns.end},
                               setup_.gridlines))
                    return false;
                x += layout_.x()[columns.end] - layout_.x()[columns.first];
            }
            y += layout_.y()[rows.end] - layout_.y()[rows.first];
        }
        return writeHeaderFooter(values, firstOfSheet);
    }

private:
    // The sheet's points, scaled, with (dx, dy) of them at the corner of the page's print-out.
    PageMapping mappingAt(double dx, double dy) const {
        PageMapping m;
        m.dpiX = paper_.dpiX;
        m.dpiY = paper_.dpiY;
        m.scale = plan_.scale;
        m.left = paper_.x(left_) + m.width(dx);
        m.top = paper_.y(top_) + dy * plan_.scale * m.dpiY / kPointsPerInch;
        return m;
    }

    // Column letters above, row numbers to the left, centred in boxes of their own.
    bool writeHeadings() {
        const PageMapping to = mappingAt(0, 0);
        const Font& font = sheet_.fonts.at(0);
        const FontMetrics& metrics = plan_.metrics.at(0);
        const auto columns = shownLines(layout_.block().columns, columns_);
        const auto rows = shownLines(layout_.block().rows, rows_);
        const double right = headingWidth_ + extent(layout_.x(), columns_);
        const double bottom = headingHeight_ + extent(layout_.y(), rows_);
        auto centred = [&](const std::string& s, double boxLeft, double boxTop, double w, double h) {
            const double left = boxLeft + (w - textWidth(font, s)) / 2;
            return drawClippedText(job_, to, font, s, left, baselineIn(boxTop, h, metrics, VerticalPlace::Center),
                                   boxLeft, boxTop, w, h);
        };
        for (const ShownLine& c : columns)
            if (!centred(*c.heading, headingWidth_ + c.start, 0, c.size, headingHeight_)) return false;
        for (const ShownLine& r : rows)
            if (!centred(*r.heading, 0, headingHeight_ + r.start, headingWidth_, r.size)) return false;
        // Their lines: around the corner, between the letters and between the numbers.
        auto line = [&](double x0, double y0, double x1, double y1) { return drawGridLine(job_, to, x0, y0, x1, y1); };
        if (!line(0, 0, right, 0) || !line(0, 0, 0, bottom) || !line(0, headingHeight_, right, headingHeight_) ||
            !line(headingWidth_, 0, headingWidth_, bottom))
            return false;
        for (const ShownLine& c : columns) {
            const double x = headingWidth_ + c.start + c.size;
            if (!line(x, 0, x, headingHeight_)) return false;
        }
        for (const ShownLine& r : rows) {
            const double y = headingHeight_ + r.start + r.size;
            if (!line(0, y, headingWidth_, y)) return false;
        }
        return true;
    }

    bool writeHeaderFooter(const HeaderValues& values, bool firstOfSheet) {
        const HeaderFooterCodes& codes = setup_.headerFooter;
        const bool first = firstOfSheet && codes.differentFirst;
        const bool even = !first && codes.differentOddEven && values.page % 2 == 0;
        const std::string& header = first ? codes.firstHeader : even ? codes.evenHeader : codes.oddHeader;
        const std::string& footer = first ? codes.firstFooter : even ? codes.evenFooter : codes.oddFooter;
        if (header.empty() && footer.empty()) return true;
        HeaderFrame frame;
        frame.left = (codes.alignWithMargins ? setup_.left : kStandardSideMargin) * kPointsPerInch;
        frame.right =
            paperWidth(plan_.page) - (codes.alignWithMargins ? setup_.right : kStandardSideMargin) * kPointsPerInch;
        frame.top = setup_.header * kPointsPerInch;
        frame.bottom = paperHeight(plan_.page) - setup_.footer * kPointsPerInch;
        const PageSetup& page = plan_.page;
        const Rectangle clip{-page.printableLeft, -page.printableTop, page.pageWidth, page.pageHeight};
        const double fontScale = codes.scaleWithDoc ? plan_.scale : 1.0;
        const Font& font = sheet_.fonts.at(0);
        return drawHeader(job_, paper_, clip, parseHeaderFooter(header), values, font, fontScale, frame) &&
               drawFooter(job_, paper_, clip, parseHeaderFooter(footer), values, font, fontScale, frame);
    }

    PdfJob& job_;
    const SheetPlan& plan_;
    const PrintedSheet& sheet_;
    const SheetPageSetup& setup_;
    const BlockLayout& layout_;
    std::vector<LineRange> rows_;
    std::vector<LineRange> columns_;
    PageMapping paper_;  // points of the paper from its corner
    double headingWidth_ = 0;
    double headingHeight_ = 0;
    // Points of the paper where the print-out's corner (the headings' or the cells') goes.
    double left_ = 0;
    double top_ = 0;
};

// Today's date and the time as headers show them ("3/15/2024", "6:05 PM").
void setNow(HeaderValues& values) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    values.date = std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" +
                  std::to_string(local.tm_year + 1900);
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    values.time = std::to_string(hour) + ":" + (local.tm_min < 10 ? "0" : "") + std::to_string(local.tm_min) +
                  (local.tm_hour < 12 ? " AM" : " PM");
}

}  // namespace

SheetPrintout printSheets(const std::string& documentName, const std::vector<PrintedSheet>& sheets) {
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

    std::vector<std::unique_ptr<SheetPlan>> plans;
    std::size_t total = 0;
    for (const PrintedSheet& sheet : sheets) {
        plans.push_back(planSheet(printer, sheet));
        total += plans.back()->pages.size();
    }
    if (total == 0) return result;

    PdfJob job(documentName, printer.spoolFolder());
    HeaderValues values;
    values.file = documentName;
    setNow(values);
    int next = 1;  // the next page's number
    for (const auto& plan : plans) {
        if (plan->pages.empty()) continue;
        next = plan->sheet->setup.firstPageNumber.value_or(next);
        values.sheet = plan->sheet->name;
        for (const PlannedPage& planned : plan->pages) {
            values.page = next++;
            // The number the print-out's last page bears, counting on from this one.
            values.pages = values.page + static_cast<int>(total) - 1 - result.pages;
            if (!job.startPage(plan->page)) {
                result.error = job.error();
                return result;
            }
            ++result.pages;
            PageWriter writer(job, *plan, planned);
            if (!writer.write(values, &planned == &plan->pages.front()) || !job.endPage()) {
                result.error = job.error();
                return result;
            }
        }
    }
    Document document;
    result.error = job.finish(document) ? printer.print(document) : job.error();
    return result;
}

}  // namespace printing
