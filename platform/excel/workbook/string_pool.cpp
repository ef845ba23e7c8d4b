#include "string_pool.h"

#include "memory_budget.h"

#include <utility>

namespace excel_model::detail {

namespace {
// The text's place in the pool and in its index, besides its characters.
constexpr std::size_t kEntryOverhead = sizeof(std::string) + 64;
}  // namespace

uint32_t StringPool::intern(std::string_view text) {
    if (auto found = index_.find(text); found != index_.end()) return found->second;
    budget_.charge(text.size() + kEntryOverhead);
    const auto index = static_cast<uint32_t>(texts_.size());
    texts_.emplace_back(text);
    index_.emplace(texts_.back(), index);
    return index;
}

uint32_t StringPool::addShared(std::string text, std::string runs) {
    budget_.charge(text.size() + kEntryOverhead);
    const auto index = static_cast<uint32_t>(texts_.size());
    texts_.push_back(std::move(text));
    if (runs.empty()) {
        index_.emplace(texts_.back(), index);  // keeps the first of equal entries
    } else {
        runs_.emplace(index, std::move(runs));
    }
    return index;
}

const std::string* StringPool::runs(uint32_t index) const {
    auto found = runs_.find(index);
    return found == runs_.end() ? nullptr : &found->second;
}

}  // namespace excel_model::detail
