// A1-style cell references of the file format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace excel_model::detail {

// Row and column of "B12" (12, 2). References beyond the classic grid are given as they are
// (up to sizes no file format has), for the caller to judge; nothing for a malformed one.
std::optional<std::pair<int64_t, int64_t>> parseCellReference(std::string_view text);
// "B12" for (12, 2); "A" to "IV" and on for columns.
std::string cellReferenceText(int64_t row, int64_t column);
// The letters of a column.
std::string columnLetters(int64_t column);

}  // namespace excel_model::detail
