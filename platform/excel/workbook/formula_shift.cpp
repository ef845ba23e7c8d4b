#include "formula_shift.h"

#include "workbook.h"

#include <optional>

namespace excel_model::detail {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Characters of names, numbers and references.
bool isWordChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '$' || c == '\\'; }

// One part of a reference: a column ("$AB") or a row ("$12").
struct Part {
    bool absolute = false;
    int64_t index = 0;
};

// Reads an optional "$" and up to three letters (a column) or digits (a row) from `text` at
// `at`; nothing when they are not there or name no column or row of the grid.
std::optional<Part> readPart(std::string_view text, std::size_t& at, bool column) {
    Part part;
    std::size_t i = at;
    if (i < text.size() && text[i] == '$') part.absolute = true, ++i;
    const std::size_t begin = i;
    while (i < text.size() && (column ? isLetter(text[i]) : isDigit(text[i])) && i - begin < 8) {
        const char c = text[i++];
        part.index = column ? part.index * 26 + ((c | 0x20) - 'a' + 1) : part.index * 10 + (c - '0');
    }
    const int64_t limit = column ? Worksheet::kColumns : Worksheet::kRows;
    if (i == begin || (column && i - begin > 3) || part.index < 1 || part.index > limit) return std::nullopt;
    at = i;
    return part;
}

std::string partText(const Part& part, bool column) {
    std::string text = part.absolute ? "$" : "";
    if (!column) return text + std::to_string(part.index);
    std::string letters;
    for (int64_t n = part.index; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return text + letters;
}

// Moves a relative part; false when it leaves the grid.
bool move(Part& part, int64_t by, bool column) {
    if (part.absolute) return true;
    part.index += by;
    return part.index >= 1 && part.index <= (column ? Worksheet::kColumns : Worksheet::kRows);
}

// Copies a quoted run (opening quote at `at`, a doubled quote inside it) and gives the index after it.
std::size_t copyQuoted(std::string_view text, std::size_t at, std::string& out) {
    const char quote = text[at];
    std::size_t i = at + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        ++i;
    }
    out.append(text.substr(at, i - at));
    return i;
}

}  // namespace

std::string shiftedFormula(std::string_view formula, int64_t rows, int64_t columns) {
    std::string out;
    out.reserve(formula.size() + 8);
    std::size_t i = 0;
    while (i < formula.size()) {
        const char c = formula[i];
        if (c == '"' || c == '\'') {
            i = copyQuoted(formula, i, out);
            continue;
        }
        if (c == '[') {  // a structured reference or an external book's number, nested brackets included
            const std::size_t begin = i;
            int depth = 0;
            do {
                if (formula[i] == '[') ++depth;
                if (formula[i] == ']') --depth;
                ++i;
            } while (i < formula.size() && depth > 0);
            out.append(formula.substr(begin, i - begin));
            continue;
        }
        if (!isWordChar(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < formula.size() && isWordChar(formula[end])) ++end;
        const std::string_view word = formula.substr(i, end - i);
        const char next = end < formula.size() ? formula[end] : '\0';
        // A word followed by "(" is a function, by "!" a sheet name.
        const bool standsAlone = next != '(' && next != '!';
        const std::size_t start = i;
        if (standsAlone) {
            // A cell: column then row.
            std::size_t at = i;
            auto column = readPart(formula, at, true);
            std::size_t rowAt = at;
            auto row = column ? readPart(formula, rowAt, false) : std::nullopt;
            if (column && row && rowAt == end) {
                if (move(*column, columns, true) && move(*row, rows, false))
                    out += partText(*column, true) + partText(*row, false);
                else
                    out += "#REF!";
                i = end;
                continue;
            }
            // Whole columns ("A:C") or whole rows ("1:3").
            for (bool isColumn : {true, false}) {
                std::size_t first = i;
                auto from = readPart(formula, first, isColumn);
                if (!from || first != end || next != ':') continue;
                std::size_t second = end + 1;
                auto to = readPart(formula, second, isColumn);
                if (!to || (second < formula.size() && isWordChar(formula[second]))) continue;
                const int64_t by = isColumn ? columns : rows;
                if (move(*from, by, isColumn) && move(*to, by, isColumn))
                    out += partText(*from, isColumn) + ":" + partText(*to, isColumn);
                else
                    out += "#REF!";
                i = second;
                break;
            }
            if (i != start) continue;
        }
        out.append(word);
        i = end;
    }
    return out;
}

}  // namespace excel_model::detail
