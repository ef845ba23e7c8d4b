// Storage for the chunks of a workbook's sheets, taken from large blocks: a full sheet needs
// 65536 chunks, and getting each from the system page by page costs more than filling it.
#pragma once

#include <cstddef>
#include <vector>

namespace excel_model::detail {

struct Chunk;
class MemoryBudget;

class ChunkPool {
public:
    // Every block taken from the system is charged to `budget`.
    explicit ChunkPool(MemoryBudget& budget) : budget_(budget) {}
    ~ChunkPool();
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;

    // A chunk of empty cells.
    Chunk* allocate();
    // Keeps the chunk for reuse by this workbook.
    void release(Chunk* chunk);

private:
    MemoryBudget& budget_;
    std::vector<void*> blocks_;
    std::vector<Chunk*> free_;
    std::size_t blockSize_ = 0;  // grows, so that small workbooks stay small
    std::size_t carved_ = 0;     // chunks taken from the newest block
};

}  // namespace excel_model::detail
