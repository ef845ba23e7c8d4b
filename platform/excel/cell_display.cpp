/*
 * Turns a cell value into what it shows. Numbers and texts go through the format, booleans show
 * TRUE or FALSE and errors their error text, both without a colour, and an empty cell shows
 * nothing.
 */
#include "cell_display.h"

#include "display_text.h"

namespace excel_server {

CellDisplay cellDisplay(const excel_model::CellValue& cell, std::string_view format, bool dates1904) {
    switch (cell.kind) {
    case excel_model::CellKind::Number: return formattedNumber(cell.number, format, dates1904);
    case excel_model::CellKind::Text: return formattedText(cell.text, format);
    case excel_model::CellKind::Boolean: return {cell.boolean ? "TRUE" : "FALSE", std::nullopt};
    case excel_model::CellKind::Error: return {std::string(excel_model::errorText(cell.error)), std::nullopt};
    case excel_model::CellKind::Empty: break;
    }
    return {};
}

std::string displayText(const excel_model::CellValue& cell, std::string_view format, bool dates1904) {
    return cellDisplay(cell, format, dates1904).text;
}

double textWidth(std::string_view text) {
    double width = 0;
    for (char byte : text)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) width += 1;  // count code points
    return width;
}

}  // namespace excel_server
