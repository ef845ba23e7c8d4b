/*
 * Maps error values to their displayed texts and back, counts text length in UTF-16 units, and
 * builds a CellValue of one kind per factory.
 */
#include "workbook.h"

#include <utility>

namespace excel_model {

namespace {
// The order must match ErrorValue's numbering, since both functions below convert by position.
constexpr std::string_view kErrorTexts[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                            "#NAME?", "#NUM!",   "#N/A"};
}

std::string_view errorText(ErrorValue error) {
    return kErrorTexts[static_cast<std::size_t>(error)];
}

std::optional<ErrorValue> parseErrorText(std::string_view text) {
    for (std::size_t i = 0; i < std::size(kErrorTexts); ++i) {
        // The match is exact and case-sensitive, so "#n/a" or surrounding blanks give nothing.
        if (kErrorTexts[i] == text) return static_cast<ErrorValue>(i);
    }
    return std::nullopt;
}

std::size_t textLength(std::string_view text) {
    std::size_t length = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The text is taken as UTF-8, and continuation bytes are skipped.
        if ((byte & 0xC0) != 0x80) ++length;  // a character starts here
        // A lead byte of 0xF0 or more starts a character beyond U+FFFF, which counts 2, as in
        // UTF-16.
        if (byte >= 0xF0) ++length;          // beyond the basic plane: a surrogate pair
    }
    return length;
}

CellValue CellValue::fromNumber(double d) {
    CellValue v;
    v.kind = CellKind::Number;
    v.number = d;
    return v;
}

CellValue CellValue::fromText(std::string s) {
    CellValue v;
    v.kind = CellKind::Text;
    v.text = std::move(s);
    return v;
}

CellValue CellValue::fromBoolean(bool b) {
    CellValue v;
    v.kind = CellKind::Boolean;
    v.boolean = b;
    return v;
}

CellValue CellValue::fromError(ErrorValue e) {
    CellValue v;
    v.kind = CellKind::Error;
    v.error = e;
    return v;
}

}  // namespace excel_model
