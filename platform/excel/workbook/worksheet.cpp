/*
 * Stores a worksheet's cells sparsely: columns are grouped into pages of kPageColumns, each column
 * keeps groups of kGroupBands chunk pointers, and each chunk holds tag, style and payload arrays
 * for kChunkRows rows plus a count of present cells. Chunks come from the shared pool and go back
 * to it when a chunk empties or the sheet is destroyed. A cell's style falls back to its row's
 * custom format, then to its column's style. Array formulas, merged areas and pivot tables can
 * refuse a change to a block, and clearing a whole pivot table marks it removed.
 */
#include "workbook.h"

#include "shared_parts.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <string>
#include <utility>

namespace excel_model {

using detail::Chunk;
using detail::kChunkRows;
using detail::kFormula;
using detail::kKindMask;
using detail::kPresent;

namespace {

// Rows and columns are 1-based; anything outside 1..kRows or 1..kColumns throws out_of_range.
void checkCell(int32_t row, int32_t column) {
    if (row < 1 || row > Worksheet::kRows || column < 1 || column > Worksheet::kColumns) {
        throw std::out_of_range("cell (" + std::to_string(row) + ", " + std::to_string(column) +
                                ") lies outside the sheet");
    }
}

// Both corners must lie in the sheet and the first must not be below or right of the last; a
// single cell is a valid block.
void checkBlock(int32_t firstRow, int32_t firstColumn, int32_t lastRow, int32_t lastColumn) {
    checkCell(firstRow, firstColumn);
    checkCell(lastRow, lastColumn);
    if (firstRow > lastRow || firstColumn > lastColumn) {
        throw std::out_of_range("block corners are out of order");
    }
}

// Row 1 stands in for every row, so only the column range is checked.
void checkColumns(int32_t firstColumn, int32_t lastColumn) {
    checkBlock(1, firstColumn, 1, lastColumn);
}

// Numbers keep their raw bits so cell() can restore them exactly with bit_cast; text is stored as
// the id the pool returns from intern; Empty gives 0.
uint64_t payloadOf(detail::StringPool& strings, const CellValue& value) {
    switch (value.kind) {
    case CellKind::Number: return std::bit_cast<uint64_t>(value.number);
    case CellKind::Text: return strings.intern(value.text);
    case CellKind::Boolean: return value.boolean ? 1 : 0;
    case CellKind::Error: return static_cast<uint64_t>(value.error);
    case CellKind::Empty: break;
    }
    return 0;
}

// The test is inclusive on all four edges, so a block equal to the area covers it.
bool covers(const Worksheet::Bounds& block, const Worksheet::Bounds& area) {
    return block.firstRow <= area.firstRow && area.lastRow <= block.lastRow && block.firstColumn <= area.firstColumn &&
           area.lastColumn <= block.lastColumn;
}

// Serialized attributes (` name="value"`, values escaped) without the ones named.
std::string attributesWithout(std::string_view serialized, std::initializer_list<std::string_view> names) {
    // Each attribute starts with its leading space at `at`, its name runs to '=', and it ends at
    // the quote that closes its value; e.g. ` t="shared" ref="A1:A3" ca="1"` without {t, ref}
    // yields ` ca="1"`. The loop stops at the first attribute without '=' or a closing quote,
    // keeping what it has.
    std::string kept;
    std::size_t at = 0;
    while (at < serialized.size()) {
        const std::size_t equals = serialized.find('=', at);
        const std::size_t end = serialized.find('"', serialized.find('"', equals) + 1);
        if (equals == std::string_view::npos || end == std::string_view::npos) break;
        const std::string_view name = serialized.substr(at + 1, equals - at - 1);
        if (std::find(names.begin(), names.end(), name) == names.end()) kept += serialized.substr(at, end + 1 - at);
        at = end + 1;
    }
    return kept;
}

}  // namespace

Worksheet::Worksheet(detail::SharedParts& shared) : shared_(shared) {}
// Chunks belong to the shared pool, so every one this sheet still holds is handed back rather than
// freed here.
Worksheet::~Worksheet() {
    for (const auto& page : pages_) {
        if (!page) continue;
        for (const auto& cells : *page) {
            for (int32_t band = 0; band < cells.bandCount(); ++band) {
                if (Chunk* c = cells.at(band)) shared_.chunks.release(c);
            }
        }
    }
}

// Reading never allocates: a band whose group was never created reads as no chunk.
Chunk* Worksheet::ColumnCells::at(int32_t band) const {
    const auto group = static_cast<std::size_t>(band / kGroupBands);
    if (group >= groups_.size() || !groups_[group]) return nullptr;
    return (*groups_[group])[band % kGroupBands];
}

// Grows the group list and creates the group as needed, returning a reference so the caller can
// set or null the pointer in place.
Chunk*& Worksheet::ColumnCells::slot(int32_t band) {
    const auto group = static_cast<std::size_t>(band / kGroupBands);
    if (group >= groups_.size()) groups_.resize(group + 1);
    if (!groups_[group]) groups_[group] = std::make_unique<std::array<Chunk*, kGroupBands>>();
    return (*groups_[group])[band % kGroupBands];
}

const Worksheet::ColumnCells* Worksheet::columnCells(int32_t column) const {
    const auto page = static_cast<std::size_t>((column - 1) / kPageColumns);
    if (page >= pages_.size() || !pages_[page]) return nullptr;
    return &(*pages_[page])[(column - 1) % kPageColumns];
}

// Reuses the const lookup, so it likewise returns null for a page never created instead of
// allocating one.
Worksheet::ColumnCells* Worksheet::columnCells(int32_t column) {
    return const_cast<ColumnCells*>(std::as_const(*this).columnCells(column));
}

Chunk* Worksheet::chunk(int32_t row, int32_t column) const {
    const ColumnCells* cells = columnCells(column);
    return cells ? cells->at((row - 1) / kChunkRows) : nullptr;
}

// Creates the page, the pointer group and the chunk on demand; the page is charged to the budget
// before it is made.
Chunk& Worksheet::chunkForWrite(int32_t row, int32_t column) {
    const auto page = static_cast<std::size_t>((column - 1) / kPageColumns);
    if (page >= pages_.size()) pages_.resize(page + 1);
    // A page's column slots are charged; the pointer groups within are small beside the
    // chunks they point to, which the pool charges.
    if (!pages_[page]) {
        shared_.budget.charge(sizeof(ColumnPage));
        pages_[page] = std::make_unique<ColumnPage>();
    }
    Chunk*& slot = (*pages_[page])[(column - 1) % kPageColumns].slot((row - 1) / kChunkRows);
    if (!slot) slot = shared_.chunks.allocate();
    return *slot;
}

void Worksheet::dropChunkIfUnused(int32_t row, int32_t column) {
    ColumnCells* cells = columnCells(column);
    const int32_t band = (row - 1) / kChunkRows;
    // Checking at() first keeps slot() from creating a pointer group just to find it empty.
    if (!cells || !cells->at(band)) return;
    Chunk*& slot = cells->slot(band);
    if (slot && slot->present == 0) {
        shared_.chunks.release(slot);
        slot = nullptr;
    }
}

void Worksheet::forgetFormula(int32_t row, int32_t column) {
    auto found = formulas_.find(cellKey(row, column));
    if (found == formulas_.end()) return;
    Formula& formula = found->second;
    // A shared master's text is kept in sharedOrigins_ under its shared index, with the cell's
    // position and its attributes minus t, ref and si; the text is moved out before the entry is
    // erased.
    if (formula.sharedMaster) {
        sharedOrigins_[formula.sharedIndex] =
            SharedOrigin{row, column, std::move(formula.text), attributesWithout(formula.attributes, {"t", "ref", "si"})};
    }
    formulas_.erase(found);
}

// Returns the first guard found, in the order array formula, merged area, pivot table. A partly
// overlapped array formula refuses any change; a merged area refuses only a clear that splits it;
// a live pivot table refuses a clear that splits it and any other change that touches it. E.g.
// clearing A1:B2 against merged A2:A3 meets it without covering it, giving MergedArea.
std::optional<Worksheet::Guarded> Worksheet::refusedChange(const Bounds& block, bool clearing) const {
    auto meets = [&](const Bounds& area) {
        return area.firstRow <= block.lastRow && block.firstRow <= area.lastRow &&
               area.firstColumn <= block.lastColumn && block.firstColumn <= area.lastColumn;
    };
    auto partly = [&](const Bounds& area) { return meets(area) && !covers(block, area); };
    for (const auto& [key, formula] : formulas_) {
        if (formula.arrayRange && partly(*formula.arrayRange)) return Guarded::ArrayFormula;
    }
    for (const Bounds& area : mergedAreas_) {
        if (clearing && partly(area)) return Guarded::MergedArea;
    }
    for (const PivotTable& pivot : pivotTables_) {
        if (!pivot.removed && (clearing ? partly(pivot.location) : meets(pivot.location))) return Guarded::PivotTable;
    }
    return std::nullopt;
}

// A row with a custom format wins over the column's style; the emptiness test skips the lookup on
// sheets with no row info.
uint32_t Worksheet::defaultStyle(int32_t row, int32_t column) const {
    if (!rowInfo_.empty()) {
        if (auto info = rowInfo_.find(row); info != rowInfo_.end() && info->second.customFormat) {
            return info->second.style;
        }
    }
    return columnInfo_.at(column).style;
}

uint32_t Worksheet::styleAt(int32_t row, int32_t column) const {
    if (const Chunk* c = chunk(row, column)) {
        const int32_t i = (row - 1) % kChunkRows;
        if (c->tag[i] & kPresent) return c->style[i];
    }
    return defaultStyle(row, column);
}

void Worksheet::setStyle(int32_t row, int32_t column, uint32_t style) {
    Chunk& c = chunkForWrite(row, column);
    const int32_t i = (row - 1) % kChunkRows;
    // A new cell gets only kPresent, so it has kind Empty and exists just to carry its style.
    if (!(c.tag[i] & kPresent)) {
        c.tag[i] = kPresent;
        ++c.present;
    }
    c.style[i] = style;
}

// A cell with no chunk, or one present only for its style, reads as empty.
CellValue Worksheet::cell(int32_t row, int32_t column) const {
    checkCell(row, column);
    const Chunk* c = chunk(row, column);
    if (!c) return CellValue::empty();
    const int32_t i = (row - 1) % kChunkRows;
    const uint64_t payload = c->payload[i];
    switch (static_cast<CellKind>(c->tag[i] & kKindMask)) {
    case CellKind::Number: return CellValue::fromNumber(std::bit_cast<double>(payload));
    case CellKind::Text: return CellValue::fromText(shared_.strings.text(static_cast<uint32_t>(payload)));
    case CellKind::Boolean: return CellValue::fromBoolean(payload != 0);
    case CellKind::Error: return CellValue::fromError(static_cast<ErrorValue>(payload));
    case CellKind::Empty: break;
    }
    return CellValue::empty();
}

void Worksheet::setCell(int32_t row, int32_t column, const CellValue& value) {
    checkCell(row, column);
    // An empty value goes through clearContents, so formula, style and chunk cleanup match a
    // one-cell clear.
    if (value.kind == CellKind::Empty) {
        clearContents(row, column, row, column);
        return;
    }
    storeValue(row, column, value.kind, payloadOf(shared_.strings, value));
}

void Worksheet::setNumber(int32_t row, int32_t column, double value) {
    checkCell(row, column);
    storeValue(row, column, CellKind::Number, std::bit_cast<uint64_t>(value));
}

void Worksheet::storeValue(int32_t row, int32_t column, CellKind kind, uint64_t payload) {
    shared_.cellsChanged = true;
    Chunk& c = chunkForWrite(row, column);
    const int32_t i = (row - 1) % kChunkRows;
    // A newly present cell takes its default style so it looks the same after the write;
    // overwriting a formula cell first forgets the formula.
    if (!(c.tag[i] & kPresent)) {
        c.style[i] = defaultStyle(row, column);
        ++c.present;
    } else if (c.tag[i] & kFormula) {
        forgetFormula(row, column);
    }
    // Rewriting the whole tag also drops the kFormula bit.
    c.tag[i] = kPresent | static_cast<uint8_t>(kind);
    c.payload[i] = payload;
}

void Worksheet::clearContents(int32_t firstRow, int32_t firstColumn, int32_t lastRow,
                              int32_t lastColumn) {
    checkBlock(firstRow, firstColumn, lastRow, lastColumn);
    // A pivot table cleared whole is gone with its report.
    for (PivotTable& pivot : pivotTables_) {
        if (covers({firstRow, firstColumn, lastRow, lastColumn}, pivot.location)) pivot.removed = true;
    }
    shared_.cellsChanged = true;
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
        // A column whose page was never created has nothing to clear.
        if (!columnCells(column)) continue;
        for (int32_t row = firstRow; row <= lastRow;) {
            // Each pass handles the rows of one chunk: were kChunkRows 16, row 20 is in band 1 and
            // the pass ends at min(lastRow, 32).
            const int32_t chunkEnd = std::min(lastRow, ((row - 1) / kChunkRows + 1) * kChunkRows);
            if (Chunk* c = chunk(row, column)) {
                for (int32_t r = row; r <= chunkEnd; ++r) {
                    const int32_t i = (r - 1) % kChunkRows;
                    if (!(c->tag[i] & kPresent)) continue;
                    if (c->tag[i] & kFormula) forgetFormula(r, column);
                    // A cell whose format is the one it would take anyway need not stay.
                    if (c->style[i] == defaultStyle(r, column)) {
                        c->tag[i] = 0;
                        --c->present;
                    } else {
                        c->tag[i] = kPresent;
                    }
                    c->payload[i] = 0;
                }
                // Runs after each chunk's pass, so a chunk left with no present cell goes back to
                // the pool.
                dropChunkIfUnused(row, column);
            }
            row = chunkEnd + 1;
        }
    }
}

std::string Worksheet::numberFormat(int32_t row, int32_t column) const {
    checkCell(row, column);
    return shared_.styles.formatCode(styleAt(row, column));
}

void Worksheet::setNumberFormat(int32_t firstRow, int32_t firstColumn, int32_t lastRow,
                                int32_t lastColumn, const std::string& format) {
    checkBlock(firstRow, firstColumn, lastRow, lastColumn);
    auto& styles = shared_.styles;
    // Each style the block uses is mapped by withFormat to a style with this format id; the
    // one-entry cache skips repeat lookups.
    const uint32_t id = styles.formatId(format);
    // Most cells share a handful of formats: remember the last translation.
    uint32_t lastFrom = UINT32_MAX, lastTo = 0;
    auto translate = [&](uint32_t from) {
        if (from != lastFrom) {
            lastFrom = from;
            lastTo = styles.withFormat(from, id);
        }
        return lastTo;
    };
    // For rows 1 to kRows the column styles change too, so cells never stored also show the new
    // format through defaultStyle.
    const bool wholeColumns = firstRow == 1 && lastRow == kRows;
    if (wholeColumns) {
        columnInfo_.edit(firstColumn, lastColumn,
                         [&](detail::ColumnInfo& info) { info.style = translate(info.style); });
    }
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
        if (wholeColumns) {
            if (const ColumnCells* cells = columnCells(column)) {
                for (int32_t band = 0; band < cells->bandCount(); ++band) {
                    Chunk* c = cells->at(band);
                    if (!c) continue;
                    for (int32_t i = 0; i < kChunkRows; ++i) {
                        if (c->tag[i] & kPresent) c->style[i] = translate(c->style[i]);
                    }
                }
            }
            // Rows with a format of their own would hide the column's: their cells get it.
            for (const auto& [row, rowInfo] : rowInfo_) {
                const Chunk* c = chunk(row, column);
                const bool present = c && (c->tag[(row - 1) % kChunkRows] & kPresent);
                if (rowInfo.customFormat && !present) {
                    // Such a row's custom format would otherwise keep showing in this column, so a
                    // style-only cell with the translated row style is created.
                    setStyle(row, column, translate(rowInfo.style));
                }
            }
        } else {
            // In a partial block every cell becomes present, empty ones included, to hold the
            // translated style.
            for (int32_t row = firstRow; row <= lastRow; ++row) {
                setStyle(row, column, translate(styleAt(row, column)));
            }
        }
    }
}

double Worksheet::columnWidth(int32_t column) const {
    checkColumns(column, column);
    const double width = columnInfo_.at(column).width;
    // A negative width marks the column as unset, which reads as the sheet's default width.
    return width < 0.0 ? defaultWidth_ : width;
}

std::optional<double> Worksheet::fileColumnWidth(int32_t column) const {
    checkColumns(column, column);
    const double width = columnInfo_.at(column).fileWidth;
    if (width < 0.0) return std::nullopt;
    return width;
}

void Worksheet::setColumnWidth(int32_t firstColumn, int32_t lastColumn, double width) {
    checkColumns(firstColumn, lastColumn);
    // The negated test also rejects NaN, which fails both comparisons.
    if (!(width >= 0.0 && width <= 255.0)) {
        throw std::invalid_argument("column width " + std::to_string(width) +
                                    " lies outside 0 to 255");
    }
    columnInfo_.edit(firstColumn, lastColumn, [&](detail::ColumnInfo& info) {
        info.width = width;
        // Setting a width drops the width read from the file, so fileColumnWidth reports none
        // afterwards.
        info.fileWidth = -1.0;
    });
}

void Worksheet::renameTableColumns(std::size_t table, std::vector<std::string> names) {
    Table& target = tables_.at(table);
    if (names.size() != target.columnNames.size()) {
        throw std::invalid_argument("a table of " + std::to_string(target.columnNames.size()) +
                                    " columns cannot take " + std::to_string(names.size()) + " names");
    }
    // Identical names return early and leave the table unmarked as renamed.
    if (names == target.columnNames) return;
    target.columnNames = std::move(names);
    // The flag vector is sized to the table count on demand, so it may be shorter than tables_
    // until a rename.
    renamedTables_.resize(tables_.size());
    renamedTables_[table] = true;
}

std::optional<Worksheet::Bounds> Worksheet::usedRange() const {
    std::optional<Bounds> bounds;
    // Columns are scanned left to right over created pages only, so the first column with a
    // present cell fixes firstColumn and each later one moves lastColumn. Style-only cells count
    // as used.
    for (int32_t column = 1; column <= static_cast<int32_t>(pages_.size()) * kPageColumns; ++column) {
        const ColumnCells* cells = columnCells(column);
        if (!cells) {
            // Together with the loop's increment this jumps to the first column of the next page;
            // columns are always at a page start when this happens.
            column += kPageColumns - 1;  // a page nobody stored a cell in
            continue;
        }
        int32_t first = 0, last = 0;
        // Searches bands forward for the first present row and then backward for the last,
        // stopping each search at the first hit.
        for (int32_t k = 0; k < cells->bandCount() && first == 0; ++k) {
            const Chunk* c = cells->at(k);
            if (!c) continue;
            for (int32_t i = 0; i < kChunkRows; ++i) {
                if (c->tag[i] & kPresent) {
                    first = k * kChunkRows + i + 1;
                    break;
                }
            }
        }
        // A column with a page slot but no present cell does not widen the range.
        if (first == 0) continue;
        for (int32_t k = cells->bandCount() - 1; k >= 0 && last == 0; --k) {
            const Chunk* c = cells->at(k);
            if (!c) continue;
            for (int32_t i = kChunkRows - 1; i >= 0; --i) {
                if (c->tag[i] & kPresent) {
                    last = k * kChunkRows + i + 1;
                    break;
                }
            }
        }
        if (!bounds) {
            bounds = Bounds{first, column, last, column};
        } else {
            bounds->firstRow = std::min(bounds->firstRow, first);
            bounds->lastRow = std::max(bounds->lastRow, last);
            bounds->lastColumn = column;
        }
    }
    return bounds;
}

}  // namespace excel_model
