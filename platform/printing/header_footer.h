// A page header or footer as a sheet's page setup writes it: up to three sections ("&L", "&C",
// "&R"; text before any of them is centred), each lines of text runs in styles set by codes
// ("&B" bold, "&I" italic, "&U" and "&E" underline, "&S" strike, "&\"name,style\"" the face,
// "&12" the size), with fields for the page number ("&P"), the number of pages ("&N"), the
// date ("&D"), the time ("&T"), the file ("&F") and the sheet ("&A"); "&&" is an ampersand.
// Colours ("&K...") and other codes are left out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace printing {

enum class HeaderField { None, Page, Pages, Date, Time, File, Sheet };

struct HeaderStyle {
    std::string family;  // empty for the sheet's own face
    double points = 0;   // 0 for the sheet's own size
    bool bold = false;
    bool italic = false;
    int underlines = 0;  // 0, 1 or 2 lines
    bool strike = false;
    bool operator==(const HeaderStyle&) const = default;
};

struct HeaderRun {
    std::string text;  // the text itself where there is no field
    HeaderField field = HeaderField::None;
    HeaderStyle style;
    bool operator==(const HeaderRun&) const = default;
};

using HeaderLine = std::vector<HeaderRun>;

struct HeaderSections {
    std::vector<HeaderLine> left;
    std::vector<HeaderLine> center;
    std::vector<HeaderLine> right;
};

HeaderSections parseHeaderFooter(std::string_view codes);

// What the fields of a page show.
struct HeaderValues {
    int page = 1;
    int pages = 1;
    std::string date;
    std::string time;
    std::string file;
    std::string sheet;
};

std::string runText(const HeaderRun& run, const HeaderValues& values);

}  // namespace printing
