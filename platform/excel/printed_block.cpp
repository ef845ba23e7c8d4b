#include "printed_block.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "cell_display.h"
#include "printed_pictures.h"
#include "printing/sheet_text.h"
#include "workbook/cell_reference.h"
#include "workbook/column_width.h"

namespace excel_server {

using excel_model::CellKind;
using excel_model::HorizontalAlignment;
using excel_model::VerticalAlignment;
using excel_model::Worksheet;

namespace {

// The application measures in pixels of 96 to the inch.
constexpr double kPointsPerPixel = 0.75;
// An indent level is three spaces of the workbook's default font (10 pixels for Calibri 11).
constexpr double kSpacesPerIndent = 3;

printing::Underline underlineOf(excel_model::Font::Underline underline) {
    switch (underline) {
    case excel_model::Font::Underline::None: return printing::Underline::None;
    case excel_model::Font::Underline::Single:
    case excel_model::Font::Underline::SingleAccounting: return printing::Underline::Single;
    case excel_model::Font::Underline::Double:
    case excel_model::Font::Underline::DoubleAccounting: return printing::Underline::Double;
    }
    return printing::Underline::None;
}

printing::Font printFont(const excel_model::Font& font) {
    return {font.name, font.size, font.bold, font.italic, underlineOf(font.underline), font.strike};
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

printing::BorderEdge edgeOf(const excel_model::BorderEdge& edge) {
    // The two lists of styles name the same styles in the same order.
    return {static_cast<printing::BorderStyle>(edge.style), edge.color};
}

printing::CellBorders bordersOf(const excel_model::CellBorders& b) {
    return {edgeOf(b.left), edgeOf(b.right), edgeOf(b.top), edgeOf(b.bottom)};
}

// The merged areas that start at a cell of a block, by the rows they cover.
class MergedAreas {
public:
    MergedAreas(const Worksheet& sheet, const Worksheet::Bounds& block) {
        for (const Worksheet::Bounds& area : sheet.mergedAreas()) {
            if (area.firstRow < block.firstRow || area.firstRow > block.lastRow ||
                area.firstColumn < block.firstColumn || area.firstColumn > block.lastColumn)
                continue;
            for (int32_t r = area.firstRow; r <= std::min(area.lastRow, block.lastRow); ++r) byRow_[r].push_back(&area);
        }
    }
    // The merged area that holds the cell, if one does.
    const Worksheet::Bounds* at(int32_t row, int32_t column) const {
        auto areas = byRow_.find(row);
        if (areas == byRow_.end()) return nullptr;
        for (const Worksheet::Bounds* area : areas->second)
            if (column >= area->firstColumn && column <= area->lastColumn) return area;
        return nullptr;
    }

private:
    std::unordered_map<int32_t, std::vector<const Worksheet::Bounds*>> byRow_;
};

}  // namespace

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
    double width(const std::string& text) const { return printing::textWidth(font_, text) / kPointsPerPixel * scale_; }

private:
    printing::Font font_;
    double digit_ = 1;
    double scale_ = 1;
};

BlockConverter::BlockConverter(const excel_model::Workbook& workbook, const Worksheet& sheet,
                               std::vector<printing::Font>& fonts)
    : workbook_(workbook), sheet_(sheet), fonts_(fonts) {
    const std::size_t normal = fontIndex(workbook.defaultFont());
    digit_ = measures_[normal].digit();
    defaultRow_ = sheet.defaultRowHeight().value_or(lineOfFont_[normal]);
    lineOfFont_[normal] = defaultRow_;
    indentLevel_ = kSpacesPerIndent * printing::textWidth(fonts_[normal], " ");
}

BlockConverter::~BlockConverter() = default;

bool BlockConverter::rowShown(int32_t row) const {
    const std::optional<double> height = sheet_.rowHeight(row);
    return !sheet_.rowHidden(row) && !(height && *height <= 0);
}

bool BlockConverter::columnShown(int32_t column) const {
    return sheet_.columnWidth(column) > 0 && !sheet_.columnHidden(column);
}

std::size_t BlockConverter::fontIndex(const excel_model::Font& font) {
    const printing::Font f = printFont(font);
    auto known = std::find(fonts_.begin(), fonts_.end(), f);
    if (known != fonts_.end()) return static_cast<std::size_t>(known - fonts_.begin());
    fonts_.push_back(f);
    measures_.emplace_back(f);
    lineOfFont_.push_back(printing::lineHeight(f));
    return fonts_.size() - 1;
}

// A width the file gives is in the workbook's own digits; one set since, in characters.
double BlockConverter::columnPixels(int32_t column) const {
    using namespace excel_model::detail;
    const double fileWidth = sheet_.fileColumnWidth(column).value_or(fileWidthFromCharacters(sheet_.columnWidth(column), digit_));
    return pixelsFromFileWidth(fileWidth, digit_);
}

double BlockConverter::rowPoints(int32_t row) const {
    return rowShown(row) ? sheet_.rowHeight(row).value_or(defaultRow_) : 0.0;
}

double BlockConverter::columnPoints(int32_t column) const {
    return columnShown(column) ? columnPixels(column) * kPointsPerPixel : 0.0;
}

void BlockConverter::setLook(printing::SheetCell& cell, int32_t row, int32_t column, CellKind kind,
                             std::optional<uint32_t> formatColor) {
    const excel_model::Font& font = sheet_.font(row, column);
    cell.font = fontIndex(font);
    cell.color = formatColor.value_or(font.color.value_or(0x000000));
    const excel_model::Alignment alignment = sheet_.alignment(row, column);
    cell.horizontal = horizontalPlace(alignment.horizontal, kind);
    cell.vertical = verticalPlace(alignment.vertical);
    cell.wrap = alignment.wrap;
    cell.shrink = alignment.shrink && !alignment.wrap;
    if (alignment.horizontal == HorizontalAlignment::Left || alignment.horizontal == HorizontalAlignment::Right)
        cell.indent = alignment.indent * indentLevel_;
    if (alignment.rotation == 90 || alignment.rotation == -90) cell.rotation = alignment.rotation;
    cell.runsOn = kind == CellKind::Text && !cell.wrap && !cell.shrink && cell.rotation == 0;
}

printing::SheetBlock BlockConverter::block(const Worksheet::Bounds& area) {
    printing::SheetBlock b;
    std::vector<int32_t> columns;  // the sheet's, by the block's
    SheetLines columnLines{area.firstColumn, {}, [this](int32_t c) { return columnPoints(c); }};
    for (int32_t c = area.firstColumn; c <= area.lastColumn; ++c) {
        if (!columnShown(c)) {
            columnLines.inBlock.push_back(0);
            continue;
        }
        const double pixels = columnPixels(c);
        b.columns.push_back({pixels * kPointsPerPixel, excel_model::detail::columnLetters(c)});
        columnLines.inBlock.push_back(pixels * kPointsPerPixel);
        columns.push_back(c);
    }
    // The block's columns from `from` that lie in the sheet's columns up to `last`.
    auto columnsUpTo = [&](std::size_t from, int32_t last) {
        std::size_t end = from;
        while (end < columns.size() && columns[end] <= last) ++end;
        return end - from;
    };
    auto widthOf = [&](std::size_t from, std::size_t count) {
        double points = 0;
        for (std::size_t j = from; j < from + count; ++j) points += b.columns[j].size;
        return points;
    };
    const MergedAreas merged(sheet_, area);
    SheetLines rowLines{area.firstRow, {}, [this](int32_t r) { return rowPoints(r); }};
    for (int32_t r = area.firstRow; r <= area.lastRow; ++r) {
        if (!rowShown(r)) {
            rowLines.inBlock.push_back(0);
            continue;
        }
        const std::optional<double> height = sheet_.rowHeight(r);
        // A row without a height of its own grows to show its texts: their fonts, wrapped lines
        // and turned texts.
        double rowHeight = height.value_or(defaultRow_);
        const std::size_t rowIndex = b.rows.size();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int32_t c = columns[i];
            const Worksheet::Bounds* mergedArea = merged.at(r, c);
            printing::SheetCell cell;
            cell.row = rowIndex;
            cell.column = i;
            cell.borders = bordersOf(sheet_.borders(r, c));
            if (mergedArea && (mergedArea->firstRow != r || mergedArea->firstColumn != c)) {
                // Covered by a merged area: its borders alone, on the area's edges.
                if (cell.borders != printing::CellBorders{}) b.cells.push_back(std::move(cell));
                continue;
            }
            cell.fill = sheet_.fill(r, c);
            const excel_model::CellValue value = sheet_.cell(r, c);
            CellDisplay display;
            if (value.kind != CellKind::Empty) display = cellDisplay(value, sheet_.numberFormat(r, c), workbook_.dates1904());
            if (mergedArea) {
                int32_t rows = 0;
                for (int32_t covered = r; covered <= std::min(mergedArea->lastRow, area.lastRow); ++covered)
                    rows += rowShown(covered) ? 1 : 0;
                cell.rowSpan = static_cast<std::size_t>(rows);
                cell.columnSpan = columnsUpTo(i, mergedArea->lastColumn);
            }
            if (display.text.empty()) {
                // A merged area holds off the texts of its neighbours even when it shows none.
                if (cell.fill || cell.borders != printing::CellBorders{} || mergedArea) b.cells.push_back(std::move(cell));
                continue;
            }
            setLook(cell, r, c, value.kind, display.color);
            if (sheet_.alignment(r, c).horizontal == HorizontalAlignment::CenterContinuous && !mergedArea) {
                // Centred across the empty cells after it that are to be centred with it.
                while (i + cell.centredAcross < columns.size()) {
                    const int32_t next = columns[i + cell.centredAcross];
                    if (sheet_.cell(r, next).kind != CellKind::Empty || merged.at(r, next) ||
                        sheet_.alignment(r, next).horizontal != HorizontalAlignment::CenterContinuous)
                        break;
                    ++cell.centredAcross;
                }
            }
            const double width = widthOf(i, cell.columnSpan);
            const PixelMeasure& measure = measures_[cell.font];
            const double roomPixels = width / kPointsPerPixel - excel_model::detail::kPaddingPixels;
            if (value.kind == CellKind::Number && !cell.shrink && cell.rotation == 0 &&
                measure.width(display.text) > roomPixels) {
                // Too wide: as many '#' as fit.
                const double hash = measure.width("#");
                display.text.assign(hash > 0 ? static_cast<std::size_t>(std::max(0.0, roomPixels / hash)) : 0, '#');
            } else if (!display.fill.empty() && !cell.wrap && !cell.shrink && cell.rotation == 0) {
                // The format's fill takes up the room the text leaves in its cell.
                const double fillWidth = measure.width(display.fill);
                const double free = roomPixels - measure.width(display.text);
                if (fillWidth > 0 && free >= fillWidth) {
                    std::string fill;
                    for (auto n = static_cast<std::size_t>(free / fillWidth); n > 0; --n) fill += display.fill;
                    display.text.insert(display.fillAt, fill);
                }
            }
            cell.text = std::move(display.text);
            if (!height) {
                // A merged area's wrapped or turned text makes no row taller, as in the application.
                const bool oneLine = mergedArea || (!cell.wrap && cell.rotation == 0);
                rowHeight = std::max(rowHeight, oneLine ? lineOfFont_[cell.font]
                                                        : printing::neededHeight(cell, fonts_[cell.font], width));
            }
            b.cells.push_back(std::move(cell));
        }
        b.rows.push_back({rowHeight, std::to_string(r)});
        rowLines.inBlock.push_back(rowHeight);
    }
    b.pictures = printedPictures(workbook_, sheet_, columnLines, rowLines);
    return b;
}

}  // namespace excel_server
