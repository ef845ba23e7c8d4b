// What a worksheet looks like beyond its values: cell fonts, fills, borders and alignment, row
// heights.
#include "workbook.h"

#include "shared_parts.h"

#include <stdexcept>
#include <string>

namespace excel_model {

namespace {
// Rows and columns count from 1. Each accessor below calls this first, so a cell outside the grid
// throws std::out_of_range naming that cell before its style is looked up.
void checkCell(int32_t row, int32_t column) {
    if (row < 1 || row > Worksheet::kRows || column < 1 || column > Worksheet::kColumns)
        throw std::out_of_range("cell (" + std::to_string(row) + ", " + std::to_string(column) +
                                ") lies outside the sheet");
}
}  // namespace

const Font& Worksheet::font(int32_t row, int32_t column) const {
    checkCell(row, column);
    return shared_.styles.font(styleAt(row, column));
}

Alignment Worksheet::alignment(int32_t row, int32_t column) const {
    checkCell(row, column);
    const uint32_t style = styleAt(row, column);
    // A style index past the end of the styles table gives a default Alignment rather than reading
    // the table.
    return style < shared_.styles.size() ? shared_.styles.format(style).alignment : Alignment{};
}

std::optional<uint32_t> Worksheet::fill(int32_t row, int32_t column) const {
    checkCell(row, column);
    return shared_.styles.fill(styleAt(row, column));
}

CellBorders Worksheet::borders(int32_t row, int32_t column) const {
    checkCell(row, column);
    return shared_.styles.borders(styleAt(row, column));
}

// A negative height marks a row whose height was never set. A row with no entry, or with no
// height, gives nullopt so the caller can fall back to the sheet's default.
std::optional<double> Worksheet::rowHeight(int32_t row) const {
    auto info = rowInfo_.find(row);
    if (info == rowInfo_.end() || info->second.height < 0) return std::nullopt;
    return info->second.height;
}

bool Worksheet::rowHidden(int32_t row) const {
    auto info = rowInfo_.find(row);
    // A row with no entry in rowInfo_ counts as visible.
    return info != rowInfo_.end() && info->second.hidden;
}

bool Worksheet::columnHidden(int32_t column) const {
    // A column outside 1..kColumns reads as visible instead of throwing as the cell accessors do.
    return column >= 1 && column <= kColumns && columnInfo_.at(column).hidden;
}

const Font& Workbook::defaultFont() const { return shared_->styles.defaultFont(); }

}  // namespace excel_model
