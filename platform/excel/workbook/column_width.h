// Column widths: the model speaks in characters of the standard font's digits, as the
// spreadsheet's ColumnWidth does; the file's <col width> adds the cell padding. The model
// assumes the default fonts' digit width of 7 pixels and a padding of 5 pixels; a print-out
// measures the workbook's own font.
#pragma once

#include <cmath>

namespace excel_model::detail {

inline constexpr double kDigitPixels = 7.0;
inline constexpr double kPaddingPixels = 5.0;

// The widths of a font whose digits are `digit` pixels wide: the file's width of a column of
// so many characters, and the whole pixels that a file's width gives.
inline double fileWidthFromCharacters(double characters, double digit = kDigitPixels) {
    if (characters <= 0.0) return 0.0;
    return std::trunc((characters * digit + kPaddingPixels) / digit * 256.0) / 256.0;
}

inline double pixelsFromFileWidth(double width, double digit = kDigitPixels) {
    return std::trunc((256.0 * width + std::trunc(128.0 / digit)) / 256.0 * digit);
}

inline double charactersFromFileWidth(double width) {
    const double pixels = pixelsFromFileWidth(width);
    if (pixels <= kPaddingPixels) return 0.0;
    return std::trunc((pixels - kPaddingPixels) / kDigitPixels * 100.0 + 0.5) / 100.0;
}

// The standard width of a sheet whose <sheetFormatPr> gives baseColWidth (8 when absent):
// the digits plus padding, rounded up to a multiple of 8 pixels.
inline double charactersFromBaseWidth(double baseColumnWidth) {
    const double pixels = std::ceil((baseColumnWidth * kDigitPixels + kPaddingPixels) / 8.0) * 8.0;
    return std::trunc((pixels - kPaddingPixels) / kDigitPixels * 100.0 + 0.5) / 100.0;
}

}  // namespace excel_model::detail
