// The texts of a workbook's cells, each kept once; cells hold an index into the pool.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace excel_model::detail {

class MemoryBudget;

// Each text is charged to the workbook's budget as it is added.
class StringPool {
public:
    explicit StringPool(MemoryBudget& budget) : budget_(budget) {}

    // The index of `text`, adding it when it is new.
    uint32_t intern(std::string_view text);
    // Appends an entry of a file's shared-string table, so that it keeps its index there.
    // `runs` is the entry's rich-text markup as read (empty for a plain text); it is written
    // back as it was while cells still use the entry. The markup comes charged already (it was
    // collected with the budget).
    uint32_t addShared(std::string text, std::string runs);

    const std::string& text(uint32_t index) const { return texts_[index]; }
    // The rich-text markup of an entry, or null for a plain one.
    const std::string* runs(uint32_t index) const;
    std::size_t size() const { return texts_.size(); }

private:
    MemoryBudget& budget_;
    std::deque<std::string> texts_;  // a deque, so that the index's views stay valid
    std::unordered_map<std::string_view, uint32_t> index_;
    std::unordered_map<uint32_t, std::string> runs_;
};

}  // namespace excel_model::detail
