/*
 * Prints sheets of plain texts as a grid on the default printer, one line per row and one column
 * per cell index. Column widths come from the widest text in each column, between half an inch and
 * three inches. Columns are grouped into bands that fit the printable width. Each band is printed
 * top to bottom in runs of rows per page before the next band starts. Pages go into a PdfJob, and
 * the job is finished and sent to the printer only if at least one page was drawn.
 */
#include "printing/text_pages.h"

#include <winerror.h>

#include <algorithm>
#include <cmath>

#include "printing/pdf_job.h"
#include "printing/printer.h"

namespace printing {

namespace {

// A line is a sixth of an inch (12 points); columns are at least half an inch and at most
// three inches wide, with a little room between them.
constexpr double kLineInches = 1.0 / 6;
constexpr double kMinColumnInches = 0.5;
constexpr double kMaxColumnInches = 3.0;
constexpr double kGapInches = 0.08;

// Text with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string validUtf8(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The sequence length comes from the lead byte's high bits: 0xxxxxxx is 1, 110xxxxx is 2,
        // 1110xxxx is 3 and 11110xxx is 4. Continuation bytes and 0xF8 and above give 0, which
        // always fails.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Lead bytes 0xC0 and 0xC1 could only encode values below 0x80 in two bytes, so they are
        // rejected.
        bool ok = n > 0 && i + n <= s.size() && !(n == 2 && c < 0xC2);
        for (std::size_t k = 1; ok && k < n; ++k)
            ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok && n == 3) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            // After 0xE0 the second byte must be 0xA0 or more to avoid an overlong form. After
            // 0xED it must stay below 0xA0, which keeps out surrogate code points.
            ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0);
        }
        if (ok && n == 4) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            // Leads above 0xF4, overlong forms after 0xF0, and values past U+10FFFF after 0xF4 are
            // all rejected.
            ok = c <= 0xF4 && !(c == 0xF0 && d < 0x90) && !(c == 0xF4 && d >= 0x90);
        }
        if (ok) {
            out.append(s, i, n);
            i += n;
        } else {
            // Only one byte is skipped, so each byte of a bad sequence becomes its own U+FFFD. For
            // example, a cut-off "\xE2\x82" gives two replacements.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// A half-open range [first, end) of column indices that share one page width.
struct Band {
    std::size_t first;
    std::size_t end;
};

// Splits widths into runs that fit into the room, each holding one item at least.
std::vector<Band> bands(const std::vector<int>& sizes, int room) {
    std::vector<Band> out;
    std::size_t first = 0;
    int used = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // The i > first test lets a band always take at least one item, even one wider than the
        // room. For example, sizes 1800, 1800, 1800 in a room of 4800 give bands [0,2) and [2,3).
        if (i > first && used + sizes[i] > room) {
            out.push_back({first, i});
            first = i;
            used = 0;
        }
        used += sizes[i];
    }
    if (first < sizes.size()) out.push_back({first, sizes.size()});
    return out;
}

}  // namespace

TextPrintout printTextSheets(const std::string& documentName, const std::vector<TextSheet>& sheets) {
    TextPrintout result;
    const auto name = defaultPrinterName();
    auto printer = name ? findPrinter(*name) : nullptr;
    if (!printer) {
        result.error = ERROR_INVALID_PRINTER_NAME;
        return result;
    }
    result.printer = printer->name();
    const PageSetup page = printer->pageSetup();
    // At 600 dpi a line is 100 pixels. The floor of 1 keeps the division for rowsPerPage from
    // dividing by zero.
    const int line = std::max(1, static_cast<int>(std::lround(kLineInches * page.dpiY)));
    const int gap = static_cast<int>(std::lround(kGapInches * page.dpiX));
    const int minColumn = static_cast<int>(std::lround(kMinColumnInches * page.dpiX));
    // The cap also keeps a single column plus its gap within the printable width.
    const int maxColumn = std::min(static_cast<int>(std::lround(kMaxColumnInches * page.dpiX)),
                                   std::max(1, page.printableWidth - gap));
    // For example, a printable height of 6300 at 100 pixels a line gives 63 rows. The result is at
    // least 1, so every page holds a row.
    const std::size_t rowsPerPage = std::max(1, page.printableHeight / line);

    PdfJob job(documentName, printer->spoolFolder());
    for (const TextSheet& sheet : sheets) {
        // The used part: up to the last row and column that hold text.
        std::size_t rowCount = 0, columnCount = 0;
        // Only cells with text set the used extent. Trailing empty rows and cells are ignored.
        for (std::size_t r = 0; r < sheet.rows.size(); ++r)
            for (std::size_t c = 0; c < sheet.rows[r].size(); ++c)
                if (!sheet.rows[r][c].text.empty()) {
                    rowCount = std::max(rowCount, r + 1);
                    columnCount = std::max(columnCount, c + 1);
                }
        // A sheet with no text adds no page. Every other sheet starts on a fresh page because
        // pages are started per sheet.
        if (rowCount == 0) continue;

        std::vector<int> widths(columnCount, minColumn);
        for (std::size_t r = 0; r < rowCount; ++r)
            for (std::size_t c = 0; c < sheet.rows[r].size() && c < columnCount; ++c) {
                const auto& text = sheet.rows[r][c].text;
                if (text.empty()) continue;
                const int w = static_cast<int>(std::ceil(PdfJob::textWidth(line, validUtf8(text))));
                // A width never shrinks below earlier texts or minColumn, and never grows past
                // maxColumn. A text's measured width plus the gap sets its column.
                widths[c] = std::clamp(w + gap, widths[c], maxColumn);
            }

        // Bands form the outer loop and row runs the inner loop, so pages go down through the rows
        // and then across to the next band.
        for (const Band& columns : bands(widths, page.printableWidth)) {
            for (std::size_t top = 0; top < rowCount; top += rowsPerPage) {
                // On failure, the pages counted so far are returned with the job's error, and
                // nothing is printed.
                if (!job.startPage(page)) {
                    result.error = job.error();
                    return result;
                }
                ++result.pages;
                const std::size_t bottom = std::min(rowCount, top + rowsPerPage);
                for (std::size_t r = top; r < bottom; ++r) {
                    int x = 0;
                    for (std::size_t c = columns.first; c < columns.end; ++c) {
                        // The gap stays outside the text box, so neighbouring texts are separated
                        // by it.
                        const int cellWidth = widths[c] - gap;
                        // Missing or empty cells draw nothing but still take their column's width.
                        if (c < sheet.rows[r].size() && !sheet.rows[r][c].text.empty())
                            job.drawText(x, static_cast<int>((r - top) * line), cellWidth, line,
                                         validUtf8(sheet.rows[r][c].text),
                                         sheet.rows[r][c].alignRight);
                        x += widths[c];
                    }
                }
                job.endPage();
            }
        }
    }
    // With no pages the job is neither finished nor printed, and the error stays 0.
    if (result.pages == 0) return result;
    Document document;
    result.error = job.finish(document) ? printer->print(document) : job.error();
    return result;
}

}  // namespace printing
