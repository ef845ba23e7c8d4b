#include "printed_sheet.h"

#include <algorithm>

#include "printed_block.h"
#include "printed_page_setup.h"

namespace excel_server {

namespace {

using excel_model::Worksheet;

// The application measures in pixels of 96 to the inch.
constexpr double kPointsPerPixel = 0.75;

class SheetConverter {
public:
    SheetConverter(const excel_model::Workbook& workbook, const Worksheet& sheet)
        : sheet_(sheet), cells_(workbook, sheet, printed_.fonts) {}

    printing::PrintedSheet convert() {
        const Worksheet::PageLayout& layout = sheet_.pageLayout();
        printed_.setup = printedPageSetup(layout);
        std::vector<Worksheet::Bounds> areas = layout.printArea;
        if (areas.empty()) {
            const LineSizes sizes{[this](int32_t r) { return cells_.rowPoints(r); },
                                  [this](int32_t c) { return cells_.columnPoints(c); }};
            if (auto printed = printedRange(sheet_, sizes)) areas.push_back(*printed);
        }
        int32_t lastRow = 1;
        for (const auto& area : areas) {
            printed_.blocks.push_back(pagedBlock(area));
            lastRow = std::max(lastRow, area.lastRow);
        }
        // Row numbers as wide as the longest one, column letters as high as a row.
        printed_.headingWidth =
            (static_cast<double>(std::to_string(lastRow).size()) * cells_.digit() + 6) * kPointsPerPixel;
        printed_.headingHeight = cells_.defaultRow();
        return std::move(printed_);
    }

private:
    // The rows or columns of [from, to) that print.
    template <typename Shown>
    static std::size_t shownCount(int32_t from, int32_t to, Shown shown) {
        std::size_t count = 0;
        for (int32_t i = from; i < to; ++i) count += shown(i) ? 1 : 0;
        return count;
    }

    // Where an area's print titles and page breaks fall among the lines of its block, which
    // starts at `blockFirst`: titles within the area or before it, breaks after a line of the
    // area before its last.
    struct LinePaging {
        printing::LineRange titles;
        std::size_t first = 0;
        std::vector<std::size_t> breaks;
    };
    template <typename Shown>
    static LinePaging linePaging(int32_t blockFirst, int32_t areaFirst, int32_t areaLast,
                                 const std::optional<std::pair<int32_t, int32_t>>& titles,
                                 const std::vector<int32_t>& breaks, Shown shown) {
        LinePaging paging;
        paging.first = shownCount(blockFirst, areaFirst, shown);
        if (titles && titles->first <= areaLast)
            paging.titles = {shownCount(blockFirst, titles->first, shown),
                             shownCount(blockFirst, std::min(titles->second, areaLast) + 1, shown)};
        for (int32_t line : breaks)
            if (line >= areaFirst && line < areaLast && shown(line))
                paging.breaks.push_back(shownCount(blockFirst, line + 1, shown) - 1);
        return paging;
    }

    // A print area with the rows and columns its titles add before it, and its breaks.
    printing::SheetBlock pagedBlock(const Worksheet::Bounds& area) {
        const Worksheet::PageLayout& layout = sheet_.pageLayout();
        Worksheet::Bounds whole = area;
        if (layout.titleRows && layout.titleRows->first <= area.lastRow)
            whole.firstRow = std::min(whole.firstRow, layout.titleRows->first);
        if (layout.titleColumns && layout.titleColumns->first <= area.lastColumn)
            whole.firstColumn = std::min(whole.firstColumn, layout.titleColumns->first);
        printing::SheetBlock b = cells_.block(whole);
        LinePaging rows = linePaging(whole.firstRow, area.firstRow, area.lastRow, layout.titleRows, layout.rowBreaks,
                                     [this](int32_t r) { return cells_.rowShown(r); });
        LinePaging columns = linePaging(whole.firstColumn, area.firstColumn, area.lastColumn, layout.titleColumns,
                                        layout.columnBreaks, [this](int32_t c) { return cells_.columnShown(c); });
        b.paging = {std::move(rows.breaks), std::move(columns.breaks), rows.titles, columns.titles, rows.first,
                    columns.first};
        return b;
    }

    const Worksheet& sheet_;
    printing::PrintedSheet printed_;
    BlockConverter cells_;  // adds the fonts to the printed sheet's
};

}  // namespace

printing::PrintedSheet printedSheet(const excel_model::Workbook& workbook, const Worksheet& sheet) {
    return SheetConverter(workbook, sheet).convert();
}

}  // namespace excel_server
