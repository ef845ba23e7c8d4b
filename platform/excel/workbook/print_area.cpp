/*
 * Parses a defined name's list of ranges. parsePrintArea splits the text at commas outside quoted
 * sheet names and drops each range's sheet prefix up to its '!'. parseRange then turns each range
 * into a block cut to the grid. parsePrintTitles keeps those blocks that span whole rows or whole
 * columns. A single malformed range makes the whole list come back empty.
 */
#include "print_area.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "cell_reference.h"

namespace excel_model::detail {

namespace {

struct Corner {
    std::optional<int64_t> row;     // nothing for a whole column ("C")
    std::optional<int64_t> column;  // nothing for a whole row ("7")
};

// '$' marks are dropped first. A cell reference gives both row and column, and digits alone give a
// row of at least 1. Otherwise the text is tried as a column by appending row 1, so "C" is read as
// "C1" and only its column is kept.
std::optional<Corner> parseCorner(std::string_view text) {
    std::string plain;
    for (char c : text)
        if (c != '$') plain += c;
    if (plain.empty()) return std::nullopt;
    if (auto cell = parseCellReference(plain)) return Corner{cell->first, cell->second};
    if (std::all_of(plain.begin(), plain.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int64_t row = 0;
        auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), row);
        if (error != std::errc() || row < 1) return std::nullopt;
        return Corner{row, std::nullopt};
    }
    if (auto cell = parseCellReference(plain + "1")) return Corner{std::nullopt, cell->second};
    return std::nullopt;
}

// One range, its sheet name left off.
std::optional<Worksheet::Bounds> parseRange(std::string_view text) {
    const auto colon = text.find(':');
    auto first = parseCorner(text.substr(0, colon));
    auto last = colon == std::string_view::npos ? first : parseCorner(text.substr(colon + 1));
    // Both corners must be of the same kind: "A1:C" mixes a cell with a column and gives nothing.
    if (!first || !last || first->row.has_value() != last->row.has_value() ||
        first->column.has_value() != last->column.has_value())
        return std::nullopt;
    // A missing row spans the full height and a missing column the full width: "$E:$F" gives rows
    // 1 to kRows and columns 5 to 6.
    const int64_t r1 = first->row.value_or(1), r2 = last->row.value_or(Worksheet::kRows);
    const int64_t c1 = first->column.value_or(1), c2 = last->column.value_or(Worksheet::kColumns);
    // Only the far edge is cut to the grid. A digits-only range lying wholly beyond kRows leaves
    // top above bottom, and the range is refused.
    const int64_t top = std::min(r1, r2), bottom = std::min<int64_t>(std::max(r1, r2), Worksheet::kRows);
    const int64_t left = std::min(c1, c2), right = std::min<int64_t>(std::max(c1, c2), Worksheet::kColumns);
    if (top > bottom || left > right) return std::nullopt;
    return Worksheet::Bounds{static_cast<int32_t>(top), static_cast<int32_t>(left),
                             static_cast<int32_t>(bottom), static_cast<int32_t>(right)};
}

}  // namespace

std::vector<Worksheet::Bounds> parsePrintArea(std::string_view text) {
    std::vector<Worksheet::Bounds> areas;
    bool quoted = false;
    std::size_t start = 0, bang = std::string_view::npos;
    // The loop runs one past the end so that the last range is handled like one ending at a comma.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '\'') {
            quoted = !quoted;  // a doubled quote inside a name toggles twice
        } else if (i < text.size() && quoted) {
            continue;
        } else if (i < text.size() && text[i] == '!') {
            bang = i;
        } else if (i == text.size() || text[i] == ',') {
            // A '!' found before this range's start belongs to an earlier range, so only one at or
            // after start cuts off the sheet name.
            const std::size_t from = bang == std::string_view::npos || bang < start ? start : bang + 1;
            auto range = parseRange(text.substr(from, i - from));
            // One bad range refuses the whole list. "#REF!", for instance, leaves an empty range
            // after its '!'.
            if (!range) return {};
            areas.push_back(*range);
            start = i + 1;
        }
    }
    return areas;
}

PrintTitles parsePrintTitles(std::string_view text) {
    PrintTitles titles;
    // A block spanning every column gives the title rows, and one spanning every row gives the
    // title columns. A later block of either kind replaces an earlier one, and other blocks are
    // ignored.
    for (const Worksheet::Bounds& area : parsePrintArea(text)) {
        if (area.firstColumn == 1 && area.lastColumn == Worksheet::kColumns)
            titles.rows = {area.firstRow, area.lastRow};
        else if (area.firstRow == 1 && area.lastRow == Worksheet::kRows)
            titles.columns = {area.firstColumn, area.lastColumn};
    }
    return titles;
}

}  // namespace excel_model::detail
