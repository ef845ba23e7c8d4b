// What the readers of a package's parts share: limits, number parsing, attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "workbook.h"
#include "xml.h"

namespace excel_model::detail {

constexpr std::size_t kMaxSheets = 4096;
// The longest value text of a cell that is not a text: far more than any number needs.
constexpr std::size_t kMaxValueText = 256;
// A text's characters may be written as _xHHHH_, seven bytes each: a longer raw text is too
// long for a cell whatever it holds.
constexpr std::size_t kMaxRawText = 7 * kMaxCellTextLength;
// What a map entry costs besides its contents.
constexpr std::size_t kNodeOverhead = 64;

// "longer than 32,767 characters", for refusals.
extern const std::string kTooLong;

bool endsWith(std::string_view text, std::string_view suffix);
std::optional<int64_t> parseInteger(std::string_view text);
// A finite number, blanks around it allowed.
std::optional<double> parseDouble(std::string_view text);
bool isTrue(const char* value);
// The value of a prefixed attribute (the relationships namespace's "r:id", "r:embed") by its local
// name, or null.
const char* prefixedAttribute(XmlAttributes attributes, std::string_view local);
// Serializes attributes, leaving out the ones named.
std::string attributesExcept(XmlAttributes attributes, std::initializer_list<std::string_view> skip);
// The block "B2:C5" (or the one cell "B2") names, corners in any order; nothing for a malformed
// one or one off the grid.
std::optional<Worksheet::Bounds> parseBounds(std::string_view ref);
// Parses a part read whole.
void parseWhole(XmlHandler& handler, const std::string& partName, const std::string& data);

}  // namespace excel_model::detail
