/*
 * Rebuilds table column names after a block of cells changes. For each table whose header row lies
 * in the block and whose columns overlap it, each overlapped header cell gets a name from its
 * displayed text, or "Column<n>" when empty. Names outside the overlap stay. A clash, compared
 * without case, gets the lowest suffix from 2 up. The name is written back to the cell as text,
 * and the full list goes to the sheet by table index.
 */
#include "table_headers.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "cell_display.h"

namespace excel_server {

namespace {

// Table column names compare without regard to case.
bool sameName(const std::string& a, const std::string& b) {
    // The four-iterator std::equal also compares lengths, so "Name" and "Names" differ. Each byte
    // passes through unsigned char because std::tolower needs a non-negative value.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

}  // namespace

void renameTableColumns(excel_model::Worksheet& sheet, const Block& block, bool dates1904) {
    // The loop goes by index because the sheet renames a table's columns by its position t.
    for (std::size_t t = 0; t < sheet.tables().size(); ++t) {
        const excel_model::Worksheet::Table& table = sheet.tables()[t];
        const auto& range = table.range;
        const int headerRow = range.firstRow;
        // A table is skipped when it has no header row, its header row lies outside the block's
        // rows, or its columns do not overlap the block's.
        if (!table.hasHeaderRow || headerRow < block.firstRow || headerRow > block.lastRow ||
            range.lastColumn < block.firstColumn || range.firstColumn > block.lastColumn)
            continue;
        const int first = std::max(range.firstColumn, block.firstColumn);
        const int last = std::min(range.lastColumn, block.lastColumn);
        // `names` is indexed by column position within the table, so it needs one entry per table
        // column.
        std::vector<std::string> names = table.columnNames;
        // The names of the columns outside the block stay; the others are made one by one.
        auto taken = [&](const std::string& name, int position) {
            // A name clashes only with settled entries: columns outside the overlap, and overlap
            // columns left of `position` that were already rebuilt. Old names to the right are
            // ignored. For example, headers "x", "x" and empty over A:C give "x", "x2" and
            // "Column3".
            for (int other = 0; other < static_cast<int>(names.size()); ++other) {
                const int column = range.firstColumn + other;
                const bool settled = column < first || column > last || other < position;
                if (settled && other != position && sameName(names[other], name)) return true;
            }
            return false;
        };
        for (int column = first; column <= last; ++column) {
            const int position = column - range.firstColumn;
            const excel_model::CellValue cell = sheet.cell(headerRow, column);
            const std::string shown = cell.kind == excel_model::CellKind::Empty
                                          ? "Column" + std::to_string(position + 1)
                                          : displayText(cell, sheet.numberFormat(headerRow, column), dates1904);
            std::string name = shown;
            // Tries `shown`, then shown2, shown3 and so on, until no settled column uses the name.
            for (int n = 2; taken(name, position); ++n) name = shown + std::to_string(n);
            names[position] = name;
            // Header cells hold texts: a number written there becomes the text it showed.
            if (name != shown || cell.kind != excel_model::CellKind::Text)
                sheet.setCell(headerRow, column, excel_model::CellValue::fromText(name));
        }
        sheet.renameTableColumns(t, std::move(names));
    }
}

}  // namespace excel_server
