// What a workbook's sheets share (texts and cell formats), and the storage of a sheet's cells.
#pragma once

#include "chunk_pool.h"
#include "memory_budget.h"
#include "string_pool.h"
#include "styles.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace excel_model::detail {

struct SharedParts {
    MemoryBudget budget;  // first: the others charge it
    StringPool strings{budget};
    Styles styles;
    ChunkPool chunks{budget};
    // A cell was written or cleared: the formulas' cached results may be stale.
    bool cellsChanged = false;
};

// The cells of kChunkRows consecutive rows of one column: 13 bytes a cell, no heap object per
// cell. A cell is "present" when it has a value or a cell format of its own; an absent cell
// takes its format from its row or column.
inline constexpr int32_t kChunkRows = 256;

enum CellTag : uint8_t {
    kKindMask = 0x07,  // CellKind
    kPresent = 0x08,
    kFormula = 0x10,  // the sheet holds a formula for the cell
    kInlineText = 0x20,  // a text the file held inline, written back inline
};

struct Chunk {
    // Number: the double's bits; text: the string pool index; boolean: 0/1; error: ErrorValue.
    std::array<uint64_t, kChunkRows> payload;
    std::array<uint32_t, kChunkRows> style;
    std::array<uint8_t, kChunkRows> tag;
    int32_t present = 0;
};

}  // namespace excel_model::detail
