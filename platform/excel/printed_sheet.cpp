#include "printed_sheet.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "cell_display.h"
#include "workbook/cell_reference.h"
#include "workbook/column_width.h"

namespace excel_server {

namespace {

using excel_model::CellKind;
using excel_model::HorizontalAlignment;
using excel_model::VerticalAlignment;
using excel_model::Worksheet;

// The application measures in pixels of 96 to the inch.
constexpr double kPointsPerPixel = 0.75;

printing::Font printFont(const excel_model::Font& font) {
    return {font.name, font.size, font.bold, font.italic};
}

// The application's pixels (96 to the inch) that a text takes in a font: its outlines' width
// with the font's widest digit rounded to whole pixels, as the application measures on screen.
class PixelMeasure {
public:
    explicit PixelMeasure(const printing::Font& font) : font_(font) {
        double widest = 0;
        for (char digit = '0'; digit <= '9'; ++digit)
            widest = std::max(widest, printing::textWidth(font, std::string(1, digit)));
        widest /= kPointsPerPixel;
        digit_ = std::max(1.0, std::round(widest));
        scale_ = widest > 0 ? digit_ / widest : 1.0;
    }
    // The widest digit, the unit of column widths.
    double digit() const { return digit_; }
    double width(const std::string& text) const {
        return printing::textWidth(font_, text) / kPointsPerPixel * scale_;
    }

private:
    printing::Font font_;
    double digit_ = 1;
    double scale_ = 1;
};

// The height the application gives a row of the font's text: the face's full height in
// whole pixels and two more.
double rowPoints(const printing::Font& font) {
    return (std::ceil(printing::fontMetrics(font).fullHeight / kPointsPerPixel) + 2) * kPointsPerPixel;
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

printing::HorizontalPlace horizontalPlace(HorizontalAlignment alignment, CellKind kind) {
    switch (alignment) {
    case HorizontalAlignment::General:
        // Numbers to the right, texts to the left, truth values and errors in the middle.
        if (kind == CellKind::Number) return printing::HorizontalPlace::Right;
        if (kind == CellKind::Text) return printing::HorizontalPlace::Left;
        return printing::HorizontalPlace::Center;
    case HorizontalAlignment::Center:
    case HorizontalAlignment::CenterContinuous:
        return printing::HorizontalPlace::Center;
    case HorizontalAlignment::Right:
        return printing::HorizontalPlace::Right;
    default:
        return printing::HorizontalPlace::Left;
    }
}

printing::VerticalPlace verticalPlace(VerticalAlignment alignment) {
    switch (alignment) {
    case VerticalAlignment::Top:
        return printing::VerticalPlace::Top;
    case VerticalAlignment::Center:
        return printing::VerticalPlace::Center;
    default:
        return printing::VerticalPlace::Bottom;
    }
}

class SheetConverter {
public:
    SheetConverter(const excel_model::Workbook& workbook, const Worksheet& sheet)
        : sheet_(sheet), dates1904_(workbook.dates1904()) {
        printed_.fonts.push_back(printFont(workbook.defaultFont()));
        measures_.emplace_back(printed_.fonts[0]);
        digit_ = measures_[0].digit();
        defaultRow_ = sheet.defaultRowHeight().value_or(rowPoints(printed_.fonts[0]));
        rowOfFont_.push_back(defaultRow_);
    }

    printing::PrintedSheet convert() {
        const Worksheet::PageLayout& layout = sheet_.pageLayout();
        printing::SheetPageSetup& setup = printed_.setup;
        setup.left = layout.leftMargin;
        setup.right = layout.rightMargin;
        setup.top = layout.topMargin;
        setup.bottom = layout.bottomMargin;
        setup.landscape = layout.landscape;
        setup.paper = paperOf(layout.paperSize);
        setup.gridlines = layout.gridLines;
        setup.headings = layout.headings;

        std::vector<Worksheet::Bounds> areas = layout.printArea;
        if (areas.empty()) {
            if (auto used = sheet_.usedRange())
                areas.push_back({1, 1, used->lastRow, used->lastColumn});
        }
        int32_t lastRow = 1;
        for (const auto& area : areas) {
            printed_.blocks.push_back(block(area));
            lastRow = std::max(lastRow, area.lastRow);
        }
        // Row numbers as wide as the longest one, column letters as high as a row.
        printed_.headingWidth =
            (static_cast<double>(std::to_string(lastRow).size()) * digit_ + 6) * kPointsPerPixel;
        printed_.headingHeight = defaultRow_;
        return std::move(printed_);
    }

private:
    std::size_t fontIndex(const excel_model::Font& font) {
        const printing::Font f = printFont(font);
        auto known = std::find(printed_.fonts.begin(), printed_.fonts.end(), f);
        if (known != printed_.fonts.end()) return static_cast<std::size_t>(known - printed_.fonts.begin());
        printed_.fonts.push_back(f);
        measures_.emplace_back(f);
        rowOfFont_.push_back(rowPoints(f));
        return printed_.fonts.size() - 1;
    }

    printing::SheetBlock block(const Worksheet::Bounds& area) {
        printing::SheetBlock b;
        std::vector<int32_t> columns;
        std::vector<double> room;  // pixels for a cell's text
        for (int32_t c = area.firstColumn; c <= area.lastColumn; ++c) {
            const double width = sheet_.columnWidth(c);
            if (width <= 0 || sheet_.columnHidden(c)) continue;
            const double pixels = excel_model::detail::pixelsFromFileWidth(
                excel_model::detail::fileWidthFromCharacters(width, digit_), digit_);
            b.columns.push_back({pixels * kPointsPerPixel, excel_model::detail::columnLetters(c)});
            columns.push_back(c);
            room.push_back(pixels - excel_model::detail::kPaddingPixels);
        }
        for (int32_t r = area.firstRow; r <= area.lastRow; ++r) {
            if (sheet_.rowHidden(r)) continue;
            const std::optional<double> height = sheet_.rowHeight(r);
            if (height && *height <= 0) continue;
            // A row without a height of its own grows with its largest font.
            double rowHeight = height.value_or(defaultRow_);
            const std::size_t rowIndex = b.rows.size();
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const excel_model::CellValue value = sheet_.cell(r, columns[i]);
                if (value.kind == CellKind::Empty) continue;
                printing::SheetCell cell;
                cell.row = rowIndex;
                cell.column = i;
                cell.text = displayText(value, sheet_.numberFormat(r, columns[i]), dates1904_);
                if (cell.text.empty()) continue;
                cell.font = fontIndex(sheet_.font(r, columns[i]));
                const excel_model::Alignment alignment = sheet_.alignment(r, columns[i]);
                cell.horizontal = horizontalPlace(alignment.horizontal, value.kind);
                cell.vertical = verticalPlace(alignment.vertical);
                cell.runsOn = value.kind == CellKind::Text;
                const PixelMeasure& measure = measures_[cell.font];
                if (value.kind == CellKind::Number && measure.width(cell.text) > room[i]) {
                    // Too wide: as many '#' as fit.
                    const double hash = measure.width("#");
                    cell.text.assign(hash > 0 ? static_cast<std::size_t>(std::max(0.0, room[i] / hash)) : 0, '#');
                    if (cell.text.empty()) continue;
                }
                if (!height) rowHeight = std::max(rowHeight, rowOfFont_[cell.font]);
                b.cells.push_back(std::move(cell));
            }
            b.rows.push_back({rowHeight, std::to_string(r)});
        }
        return b;
    }

    const Worksheet& sheet_;
    const bool dates1904_;
    printing::PrintedSheet printed_;
    std::vector<double> rowOfFont_;  // by font index
    std::vector<PixelMeasure> measures_;  // by font index
    double digit_ = 7;
    double defaultRow_ = 15;
};

}  // namespace

printing::PrintedSheet printedSheet(const excel_model::Workbook& workbook, const Worksheet& sheet) {
    return SheetConverter(workbook, sheet).convert();
}

}  // namespace excel_server
