/*
 * Measures and wraps cell text for printing. lineHeight rounds the font's full height up to whole
 * screen pixels and adds two. wrapLines cuts the text at line feeds and passes each paragraph to
 * wrapParagraph, which fills lines word by word at spaces and splits any word wider than the width
 * at UTF-8 character boundaries.
 */
#include "printing/sheet_text.h"

#include <cmath>
#include <string_view>

namespace printing {

namespace {

// 72 points and 96 screen pixels to the inch make 72 / 96 = 0.75 point a pixel.
constexpr double kPointsPerScreenPixel = 0.75;

// The length of the UTF-8 character that starts at `at` (1 for a stray byte).
std::size_t characterLength(std::string_view s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t n = 1;
    while (n < length && at + n < s.size() && (static_cast<unsigned char>(s[at + n]) & 0xC0) == 0x80) ++n;
    return n;
}

// Lines of a paragraph (a text without line feeds), appended to `lines`.
void wrapParagraph(const Font& font, std::string_view paragraph, double width, std::vector<std::string>& lines) {
    std::string line;
    auto fits = [&](std::string_view s) { return textWidth(font, s) <= width; };
    std::size_t at = 0;
    // The `<=` lets the word after the last space (possibly empty) be handled, since `at` ends at
    // size + 1. Runs of spaces give empty words, which append spaces and so are kept.
    while (at <= paragraph.size()) {
        std::size_t space = paragraph.find(' ', at);
        if (space == std::string_view::npos) space = paragraph.size();
        std::string_view word = paragraph.substr(at, space - at);
        at = space + 1;
        if (!line.empty()) {
            if (fits(line + ' ' + std::string(word))) {
                line += ' ';
                line += word;
                continue;
            }
            lines.push_back(std::move(line));
            line.clear();
        }
        // A word wider than a line is cut where it must be.
        while (!word.empty() && !fits(word)) {
            std::size_t cut = characterLength(word, 0);
            for (std::size_t next = cut; next < word.size(); next += characterLength(word, next)) {
                if (!fits(word.substr(0, next))) break;
                cut = next;
            }
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
        }
        line = word;
    }
    // The last line is always added, so an empty paragraph gives one empty line.
    lines.push_back(std::move(line));
}

}  // namespace

double lineHeight(const Font& font) {
    // Example: a full height of 13.8 points is 18.4 pixels, ceil 19, plus 2 is 21 pixels, or 15.75
    // points.
    return (std::ceil(fontMetrics(font).fullHeight / kPointsPerScreenPixel) + 2) * kPointsPerScreenPixel;
}

std::vector<std::string> wrapLines(const Font& font, const std::string& text, double width) {
    std::vector<std::string> lines;
    std::string_view rest = text;
    for (;;) {
        const std::size_t feed = rest.find('\n');
        // With no feed, substr takes the whole rest. A text ending in '\n' therefore ends with an
        // empty line.
        wrapParagraph(font, rest.substr(0, feed), width, lines);
        if (feed == std::string_view::npos) break;
        rest.remove_prefix(feed + 1);
    }
    return lines;
}

}  // namespace printing
