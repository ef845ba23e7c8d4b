/*
 * Turns a header or footer code string into left, centre and right sections of styled runs, and a
 * run into the text it prints. parseHeaderFooter reads the string once and hands each character or
 * "&" code to a SectionWriter. The writer keeps a pointer to the section being filled and the
 * style in force. Plain characters join the last run while its style matches, and each field gets
 * a run of its own. runText later swaps a field run for the page's value from HeaderValues.
 */
#include "printing/header_footer.h"

#include <algorithm>
#include <cctype>

namespace printing {

namespace {

// The cast matters because std::isdigit is undefined for negative char values, such as UTF-8
// bytes.
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Builds the sections as the codes go by.
class SectionWriter {
public:
    // Text before any section code lands in the centre section.
    explicit SectionWriter(HeaderSections& sections) : sections_(sections) { select('C'); }

    // Selecting a section again continues its last line. For example, "&Lab&Rx&Lc" leaves the left
    // section one line holding the single run "abc".
    void select(char section) {
        current_ = section == 'L' ? &sections_.left : section == 'R' ? &sections_.right : &sections_.center;
        if (current_->empty()) current_->emplace_back();
        style_ = {};  // each section starts in the sheet's own font
    }
    void newLine() { current_->emplace_back(); }
    void text(char c) {
        HeaderLine& line = current_->back();
        // A run ends at a field or a style change. For example, "a&Bb" gives a plain run "a" and a
        // bold run "b".
        if (line.empty() || line.back().field != HeaderField::None || !(line.back().style == style_))
            line.push_back({"", HeaderField::None, style_});
        line.back().text += c;
    }
    // A field run has empty text and takes the style in force, so the next plain character starts
    // a new run.
    void field(HeaderField f) { current_->back().push_back({"", f, style_}); }
    HeaderStyle& style() { return style_; }

private:
    HeaderSections& sections_;
    std::vector<HeaderLine>* current_ = nullptr;
    HeaderStyle style_;
};

// "&\"name,style\"": "-" keeps the face; the style is "Regular", "Bold", "Bold Italic"...
void setFace(HeaderStyle& style, std::string_view code) {
    // Without a comma only the family changes and bold and italic are kept. With a comma both are
    // reset, so "-,Regular" clears them.
    const auto comma = code.find(',');
    const std::string_view name = code.substr(0, comma);
    if (name != "-") style.family = std::string(name);
    if (comma == std::string_view::npos) return;
    const std::string_view face = code.substr(comma + 1);
    style.bold = face.find("Bold") != std::string_view::npos;
    style.italic = face.find("Italic") != std::string_view::npos || face.find("Oblique") != std::string_view::npos;
}

// The largest font size a header may ask for.
constexpr double kMaxPoints = 409;

// Colour codes: "&K" and six more characters (RRGGBB, or a theme colour and its tint).
constexpr std::size_t kColorCodeLength = 6;

}  // namespace

HeaderSections parseHeaderFooter(std::string_view codes) {
    HeaderSections sections;
    SectionWriter out(sections);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const char c = codes[i];
        // Carriage returns are dropped, so "\r\n" ends a line once.
        if (c == '\r') continue;
        if (c == '\n') {
            out.newLine();
            continue;
        }
        if (c != '&') {
            out.text(c);
            continue;
        }
        // A lone "&" at the end of the string is dropped.
        if (++i == codes.size()) break;
        HeaderStyle& style = out.style();
        switch (const char code = codes[i]) {
        case '&': out.text('&'); break;
        case 'L': case 'C': case 'R': out.select(code); break;
        case 'P': out.field(HeaderField::Page); break;
        case 'N': out.field(HeaderField::Pages); break;
        case 'D': out.field(HeaderField::Date); break;
        case 'T': out.field(HeaderField::Time); break;
        case 'F': out.field(HeaderField::File); break;
        case 'A': out.field(HeaderField::Sheet); break;
        case 'B': style.bold = !style.bold; break;
        case 'I': style.italic = !style.italic; break;
        // "&U" while a double underline is set switches to a single one: 2 is not 1, so it becomes
        // 1.
        case 'U': style.underlines = style.underlines == 1 ? 0 : 1; break;
        case 'E': style.underlines = style.underlines == 2 ? 0 : 2; break;
        case 'S': style.strike = !style.strike; break;
        // The loop's ++i then steps past the sixth colour character. If fewer than six are left, i
        // passes the end and parsing stops.
        case 'K': i += kColorCodeLength; break;
        case '"': {
            const std::size_t close = codes.find('"', i + 1);
            // An unclosed quote ends parsing, and the sections built so far are kept.
            if (close == std::string_view::npos) return sections;
            setFace(style, codes.substr(i + 1, close - i - 1));
            // i stops on the closing quote so that the loop's ++i resumes right after it.
            i = close;
            break;
        }
        default:
            if (isDigit(code)) {
                double points = 0;
                // All the digits are read, so "&12" gives 12, and "&999" is capped to 409. The --i
                // undoes the loop's step past the last digit.
                for (; i < codes.size() && isDigit(codes[i]); ++i) points = points * 10 + (codes[i] - '0');
                --i;
                style.points = std::min(points, kMaxPoints);
            }
            break;  // codes for what is not printed here
        }
    }
    return sections;
}

std::string runText(const HeaderRun& run, const HeaderValues& values) {
    switch (run.field) {
    case HeaderField::None: return run.text;
    case HeaderField::Page: return std::to_string(values.page);
    case HeaderField::Pages: return std::to_string(values.pages);
    case HeaderField::Date: return values.date;
    case HeaderField::Time: return values.time;
    case HeaderField::File: return values.file;
    case HeaderField::Sheet: return values.sheet;
    }
    // Reached only for a value outside the enumerators, and gives empty text.
    return {};
}

}  // namespace printing
