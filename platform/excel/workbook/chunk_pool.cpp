/*
 * Hands out Chunk objects carved from blocks that double from 64 KiB up to 2 MiB, reusing released
 * chunks first. Each block is charged to the memory budget before it is allocated, and the blocks
 * are freed only when the pool is destroyed.
 */
#include "chunk_pool.h"

#include "memory_budget.h"
#include "shared_parts.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace excel_model::detail {

namespace {
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kLargestBlock = 2 * 1024 * 1024;  // one huge page where the system has them
}  // namespace

ChunkPool::~ChunkPool() {
    for (void* block : blocks_) std::free(block);
}

Chunk* ChunkPool::allocate() {
    Chunk* chunk;
    if (!free_.empty()) {
        chunk = free_.back();
        free_.pop_back();
    } else {
        // A new block starts once the current one cannot hold another Chunk; space left over in
        // the old block stays unused.
        if (blocks_.empty() || (carved_ + 1) * sizeof(Chunk) > blockSize_) {
            blockSize_ = blockSize_ == 0 ? kFirstBlock : std::min(blockSize_ * 2, kLargestBlock);
            budget_.charge(blockSize_);
            void* block = std::aligned_alloc(blockSize_, blockSize_);
            if (!block) throw std::bad_alloc();
            if (blockSize_ == kLargestBlock) ::madvise(block, blockSize_, MADV_HUGEPAGE);
            blocks_.push_back(block);
            carved_ = 0;
        }
        chunk = static_cast<Chunk*>(blocks_.back()) + carved_++;
    }
    // Reused chunks are constructed afresh as well, so every allocation starts value-initialised.
    return new (chunk) Chunk{};
}

void ChunkPool::release(Chunk* chunk) {
    // The chunk keeps its memory and waits on the free list for the next allocate.
    free_.push_back(chunk);
}

}  // namespace excel_model::detail
