// What one workbook may keep in memory: its cells, texts, formats and what it holds of its
// file's parts. Everything the model keeps is charged as it grows, so that a file that would need
// more is refused as soon as it does, not after it was read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>

namespace excel_model::detail {

// Derives from bad_alloc: a value put through the automation interface that would take the
// workbook beyond its budget fails as memory running out does.
struct BudgetExceeded : std::bad_alloc {
    const char* what() const noexcept override { return "the workbook needs more than 768 MiB of memory"; }
};

class MemoryBudget {
public:
    // About three full sheets of the classic 65536 x 256 grid of numbers.
    static constexpr std::size_t kBytes = std::size_t{768} << 20;

    void charge(std::size_t bytes) {
        if (bytes > kBytes - used_) throw BudgetExceeded();
        used_ += bytes;
    }
    void release(std::size_t bytes) { used_ -= std::min(bytes, used_); }
    std::size_t used() const { return used_; }

private:
    std::size_t used_ = 0;
};

}  // namespace excel_model::detail
