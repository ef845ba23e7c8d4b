// A worksheet's cells as the print-out's layout takes them: blocks of its shown rows and columns
// at their sizes in the application's pixels (96 to the inch), each cell with its shown text in
// its font and colour, its alignment, fill and borders, merged areas as one cell, and the
// pictures placed over the cells.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "printing/sheet_cells.h"
#include "workbook/workbook.h"

namespace excel_server {

class PixelMeasure;

class BlockConverter {
public:
    // `fonts`: the printed sheet's fonts, which this adds to; the workbook's default font first.
    BlockConverter(const excel_model::Workbook& workbook, const excel_model::Worksheet& sheet,
                   std::vector<printing::Font>& fonts);
    ~BlockConverter();

    // The widest digit of the workbook's default font in pixels: the unit of column widths.
    double digit() const { return digit_; }
    // The height of a row without one of its own, in points.
    double defaultRow() const { return defaultRow_; }
    bool rowShown(int32_t row) const;
    bool columnShown(int32_t column) const;
    // What a row or column takes on paper, in points: nothing when it is hidden. Rows at their
    // own height, else the default.
    double rowPoints(int32_t row) const;
    double columnPoints(int32_t column) const;

    printing::SheetBlock block(const excel_model::Worksheet::Bounds& area);

private:
    std::size_t fontIndex(const excel_model::Font& font);
    // The look of a cell's text: its font and colour (the number format's, else the font's),
    // alignment, wrap, shrink, indent and turn.
    void setLook(printing::SheetCell& cell, int32_t row, int32_t column, excel_model::CellKind kind,
                 std::optional<uint32_t> formatColor);
    double columnPixels(int32_t column) const;

    const excel_model::Workbook& workbook_;
    const excel_model::Worksheet& sheet_;
    std::vector<printing::Font>& fonts_;
    std::vector<PixelMeasure> measures_;  // by font
    std::vector<double> lineOfFont_;      // by font: the height of a row of its text
    double digit_ = 7;
    double defaultRow_ = 15;
    double indentLevel_ = 0;  // points
};

}  // namespace excel_server
