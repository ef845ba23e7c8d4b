#include "display_text.h"

#include <cmath>
#include <string>

#include "cell_display.h"
#include "date_text.h"
#include "fraction_text.h"
#include "number_format.h"
#include "number_text.h"

namespace excel_server {

namespace {

// What a cell shows for a number it cannot show in its format.
constexpr char kUnshowable[] = "########";

bool showsOnlyZeros(const std::string& text) {
    for (char c : text)
        if (c >= '1' && c <= '9') return false;
    return true;
}

// `magnitude` (not negative) under `section`; nothing for a date it cannot show.
std::optional<std::string> sectionText(const FormatSection& section, double magnitude, bool dates1904) {
    if (section.dateOrTime) return dateTimeText(section, magnitude, dates1904);
    if (section.has(Code::Slash)) return fractionText(section, magnitude);
    if (section.has(Code::TextAt) && !section.has(Code::Digit)) return generalMagnitude(magnitude);
    return placeholderText(section, magnitude);
}

// The text a section showed, with its fill taken out of the text and noted.
CellDisplay shownBy(const FormatSection& section, std::string text) {
    CellDisplay shown{std::move(text), section.color};
    const std::size_t mark = shown.text.find(kFillMark);
    if (mark == std::string::npos) return shown;
    std::erase(shown.text, kFillMark);
    shown.fill = section.fill;
    shown.fillAt = mark;
    return shown;
}

}  // namespace

std::string generalNumberText(double value) {
    if (!std::isfinite(value)) return "#NUM!";  // no cell holds such a number
    std::string text = generalMagnitude(std::fabs(value));
    return value < 0 && text != "0" ? "-" + text : text;
}

CellDisplay formattedNumber(double value, std::string_view format, bool dates1904) {
    if (!std::isfinite(value)) return {"#NUM!", std::nullopt};
    const NumberFormat parsed = parseNumberFormat(format);
    if (parsed.general || parsed.numberSections.empty()) return {generalNumberText(value), std::nullopt};
    const ChosenSection chosen = sectionForNumber(parsed, value);
    if (!chosen.section) return {kUnshowable, std::nullopt};
    const FormatSection& section = *chosen.section;
    // The 1900 date system has no days before its first; the 1904 one counts them back with a sign.
    if (section.dateOrTime && value < 0 && !dates1904) return {kUnshowable, section.color};
    std::optional<std::string> text = sectionText(section, std::fabs(value), dates1904);
    if (!text) return {kUnshowable, section.color};
    if (chosen.minus && !showsOnlyZeros(*text)) text->insert(0, 1, '-');
    return shownBy(section, std::move(*text));
}

CellDisplay formattedText(std::string_view text, std::string_view format) {
    const NumberFormat parsed = parseNumberFormat(format);
    if (!parsed.textSection) return {std::string(text), std::nullopt};
    std::string out;
    for (const Token& t : parsed.textSection->tokens) {
        if (t.code == Code::Literal) out += t.text;
        if (t.code == Code::TextAt) out += text;
    }
    return shownBy(*parsed.textSection, std::move(out));
}

NumberKind numberKind(std::string_view format) {
    const NumberFormat parsed = parseNumberFormat(format);
    if (parsed.general || parsed.numberSections.empty()) return NumberKind::Plain;
    const FormatSection& first = parsed.numberSections[0];
    if (first.dateOrTime) return NumberKind::Date;
    return first.currency ? NumberKind::Currency : NumberKind::Plain;
}

}  // namespace excel_server
