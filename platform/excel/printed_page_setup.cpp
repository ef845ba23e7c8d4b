#include "printed_page_setup.h"

#include <algorithm>
#include <map>

#include "cell_display.h"

namespace excel_server {

namespace {

using excel_model::Worksheet;
using Picture = Worksheet::Picture;

constexpr double kEmuPerPoint = 12700;  // 914400 to the inch

double points(int64_t emu) { return static_cast<double>(emu) / kEmuPerPoint; }

// The row or column, from `line` to `last`, in which a length (points) from the start of `line`
// ends.
int32_t lineReached(int32_t line, double length, const std::function<double(int32_t)>& size, int32_t last) {
    for (; line < last; ++line) {
        const double here = size(line);
        if (length <= here) break;
        length -= here;
    }
    return line;
}

// The cell where a picture's bottom-right corner lies.
std::pair<int32_t, int32_t> pictureEnd(const Picture& picture, const LineSizes& sizes) {
    switch (picture.anchor) {
    case Picture::Anchor::TwoCell:
        break;
    case Picture::Anchor::OneCell:
        return {lineReached(picture.from.row, points(picture.from.rowOffset + picture.height), sizes.row,
                            Worksheet::kRows),
                lineReached(picture.from.column, points(picture.from.columnOffset + picture.width), sizes.column,
                            Worksheet::kColumns)};
    case Picture::Anchor::Absolute:
        return {lineReached(1, points(picture.y + picture.height), sizes.row, Worksheet::kRows),
                lineReached(1, points(picture.x + picture.width), sizes.column, Worksheet::kColumns)};
    }
    return {picture.to.row, picture.to.column};
}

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

// Whether a text to the cell's left is centred across it: the cell and those between are empty
// and to be centred across, as the text's own cell is.
bool underCentredText(const Worksheet& sheet, int32_t row, int32_t column) {
    using excel_model::HorizontalAlignment;
    for (int32_t c = column; c > 1; --c) {
        if (sheet.alignment(row, c).horizontal != HorizontalAlignment::CenterContinuous) return false;
        if (sheet.cell(row, c - 1).kind != excel_model::CellKind::Empty)
            return sheet.alignment(row, c - 1).horizontal == HorizontalAlignment::CenterContinuous;
    }
    return false;
}

bool printsSomething(const Worksheet& sheet, int32_t row, int32_t column) {
    if (sheet.fill(row, column) || sheet.borders(row, column) != excel_model::CellBorders{}) return true;
    const excel_model::CellValue value = sheet.cell(row, column);
    if (value.kind == excel_model::CellKind::Empty) return underCentredText(sheet, row, column);
    // Whether a text shows at all does not hang on the workbook's date system.
    return !displayText(value, sheet.numberFormat(row, column), false).empty();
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

std::optional<Worksheet::Bounds> printedRange(const Worksheet& sheet, const LineSizes& sizes) {
    int32_t lastRow = 0, lastColumn = 0;
    auto reach = [&](int32_t row, int32_t column) {
        lastRow = std::max(lastRow, row);
        lastColumn = std::max(lastColumn, column);
    };
    // A sheet may hold pictures alone.
    if (const auto used = sheet.usedRange())
        for (int32_t r = used->firstRow; r <= used->lastRow; ++r)
            for (int32_t c = used->firstColumn; c <= used->lastColumn; ++c)
                if (printsSomething(sheet, r, c)) reach(r, c);
    for (const Worksheet::Bounds& merged : sheet.mergedAreas())
        if (printsSomething(sheet, merged.firstRow, merged.firstColumn)) reach(merged.lastRow, merged.lastColumn);
    for (const Picture& picture : sheet.pictures()) {
        const auto [row, column] = pictureEnd(picture, sizes);
        reach(row, column);
    }
    if (lastRow == 0) return std::nullopt;
    return Worksheet::Bounds{1, 1, lastRow, lastColumn};
}

}  // namespace excel_server
