#include "printed_page_setup.h"

#include <algorithm>
#include <map>

#include "cell_display.h"

namespace excel_server {

namespace {

using excel_model::Worksheet;

// Paper sizes in hundredths of a millimetre for the page setup's paper codes.
std::optional<printing::Paper> paperOf(uint32_t code) {
    static const std::map<uint32_t, printing::Paper> kPapers = {
        {1, {21590, 27940}},   // letter
        {3, {27940, 43180}},   // tabloid
        {5, {21590, 35560}},   // legal
        {7, {18415, 26670}},   // executive
        {8, {29700, 42000}},   // A3
        {9, {21000, 29700}},   // A4
        {11, {14800, 21000}},  // A5
        {13, {18200, 25700}},  // B5 (JIS)
    };
    auto paper = kPapers.find(code);
    if (paper == kPapers.end()) return std::nullopt;
    return paper->second;
}

bool printsSomething(const Worksheet& sheet, int32_t row, int32_t column, bool dates1904) {
    if (sheet.fill(row, column) || sheet.borders(row, column) != excel_model::CellBorders{}) return true;
    const excel_model::CellValue value = sheet.cell(row, column);
    return value.kind != excel_model::CellKind::Empty &&
           !displayText(value, sheet.numberFormat(row, column), dates1904).empty();
}

}  // namespace

printing::SheetPageSetup printedPageSetup(const Worksheet::PageLayout& layout) {
    printing::SheetPageSetup setup;
    setup.left = layout.leftMargin;
    setup.right = layout.rightMargin;
    setup.top = layout.topMargin;
    setup.bottom = layout.bottomMargin;
    setup.header = layout.headerMargin;
    setup.footer = layout.footerMargin;
    setup.landscape = layout.landscape;
    setup.paper = paperOf(layout.paperSize);
    setup.gridlines = layout.gridLines;
    setup.headings = layout.headings;
    setup.scale = layout.scale;
    if (layout.fitToPage) setup.fit = printing::FitToPages{layout.fitToWidth, layout.fitToHeight};
    setup.overThenDown = layout.overThenDown;
    setup.centerHorizontally = layout.horizontalCentered;
    setup.centerVertically = layout.verticalCentered;
    setup.firstPageNumber = layout.firstPageNumber;
    const auto& from = layout.headerFooter;
    printing::HeaderFooterCodes& to = setup.headerFooter;
    to.oddHeader = from.oddHeader;
    to.oddFooter = from.oddFooter;
    to.evenHeader = from.evenHeader;
    to.evenFooter = from.evenFooter;
    to.firstHeader = from.firstHeader;
    to.firstFooter = from.firstFooter;
    to.differentOddEven = from.differentOddEven;
    to.differentFirst = from.differentFirst;
    to.scaleWithDoc = from.scaleWithDoc;
    to.alignWithMargins = from.alignWithMargins;
    return setup;
}

std::optional<Worksheet::Bounds> printedRange(const Worksheet& sheet, bool dates1904) {
    const auto used = sheet.usedRange();
    if (!used) return std::nullopt;
    int32_t lastRow = 0, lastColumn = 0;
    auto reach = [&](int32_t row, int32_t column) {
        lastRow = std::max(lastRow, row);
        lastColumn = std::max(lastColumn, column);
    };
    for (int32_t r = used->firstRow; r <= used->lastRow; ++r)
        for (int32_t c = used->firstColumn; c <= used->lastColumn; ++c)
            if (printsSomething(sheet, r, c, dates1904)) reach(r, c);
    for (const Worksheet::Bounds& merged : sheet.mergedAreas())
        if (printsSomething(sheet, merged.firstRow, merged.firstColumn, dates1904)) reach(merged.lastRow, merged.lastColumn);
    for (const Worksheet::Picture& picture : sheet.pictures()) {
        reach(picture.from.row, picture.from.column);
        if (picture.anchor == Worksheet::Picture::Anchor::TwoCell) reach(picture.to.row, picture.to.column);
    }
    if (lastRow == 0) return std::nullopt;
    return Worksheet::Bounds{1, 1, lastRow, lastColumn};
}

}  // namespace excel_server
