/*
 * Implements the helpers that the part readers share: strict integer and number parsing with
 * std::from_chars, attribute lookup and serialization over the parser's attribute array, parsing
 * of cell blocks checked against the grid, and feeding a whole part to the XML parser in one call.
 * The functions hold no state and may be called in any order.
 */
#include "part_reading.h"

#include "cell_reference.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace excel_model::detail {

// Built from kMaxCellTextLength as thousands and remainder around a comma: 32767 gives "32" and
// "767", joined as "32,767".
const std::string kTooLong = "longer than " + std::to_string(kMaxCellTextLength / 1000) + "," +
                             std::to_string(kMaxCellTextLength % 1000) + " characters";

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The whole text must be a decimal integer in the int64 range: from_chars takes a leading '-' but
// no '+' and no blanks, so " 5", "+5" and "5x" give nothing, as does a value that overflows.
std::optional<int64_t> parseInteger(std::string_view text) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Strips spaces, tabs and line breaks at both ends and then one leading '+', which from_chars
// would refuse, so "+1e3 " gives 1000. from_chars reads "inf" and "nan", and isfinite refuses
// them; an out-of-range value fails in from_chars itself.
std::optional<double> parseDouble(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r')) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Null counts as false, and only the exact texts "1" and "true" count as true.
bool isTrue(const char* value) {
    return value && (std::string_view(value) == "1" || std::string_view(value) == "true");
}

const char* prefixedAttribute(XmlAttributes attributes, std::string_view local) {
    // Attributes come as name, value, name, value and so on, ending at a null name. A name equal
    // to the bare local name is skipped, so "id" is found only as a prefixed name such as "r:id".
    for (auto a = attributes; *a; a += 2) {
        const std::string_view name = a[0];
        if (name != local && localName(name) == local) return a[1];
    }
    return nullptr;
}

std::string attributesExcept(XmlAttributes attributes, std::initializer_list<std::string_view> skip) {
    std::string out;
    for (auto a = attributes; *a; a += 2) {
        // Names are compared in full, prefix included; every other attribute is appended in its
        // file order.
        if (std::find(skip.begin(), skip.end(), std::string_view(a[0])) != skip.end()) continue;
        appendAttribute(out, a[0], a[1]);
    }
    return out;
}

std::optional<Worksheet::Bounds> parseBounds(std::string_view ref) {
    const std::size_t colon = ref.find(':');
    auto first = parseCellReference(ref.substr(0, colon));
    // With no colon the first corner doubles as the last, so "B2" gives a one-cell block.
    auto last = colon == std::string_view::npos ? first : parseCellReference(ref.substr(colon + 1));
    if (!first || !last) return std::nullopt;
    // Both corners must lie on the kRows x kColumns grid before min and max order them, so "C5:B2"
    // gives the same block as "B2:C5".
    for (const auto& [row, column] : {*first, *last}) {
        if (row < 1 || row > Worksheet::kRows || column < 1 || column > Worksheet::kColumns) return std::nullopt;
    }
    return Worksheet::Bounds{static_cast<int32_t>(std::min(first->first, last->first)),
                             static_cast<int32_t>(std::min(first->second, last->second)),
                             static_cast<int32_t>(std::max(first->first, last->first)),
                             static_cast<int32_t>(std::max(first->second, last->second))};
}

void parseWhole(XmlHandler& handler, const std::string& partName, const std::string& data) {
    XmlParser parser(handler, partName);
    // The last argument marks this data as the end of the part, so the parser finishes within this
    // one call.
    parser.feed(data.data(), data.size(), true);
}

}  // namespace excel_model::detail
