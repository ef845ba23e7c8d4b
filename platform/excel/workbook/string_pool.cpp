#include "string_pool.h"

#include <utility>

namespace excel_model::detail {

uint32_t StringPool::intern(std::string_view text) {
    if (auto found = index_.find(text); found != index_.end()) return found->second;
    const auto index = static_cast<uint32_t>(texts_.size());
    texts_.emplace_back(text);
    index_.emplace(texts_.back(), index);
    return index;
}

uint32_t StringPool::addShared(std::string text, std::string runs) {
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
