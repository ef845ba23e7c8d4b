// Workbook::open: reads an .xlsx package as Excel, LibreOffice and openpyxl write it.
#include "workbook.h"

#include "cell_reference.h"
#include "column_width.h"
#include "package.h"
#include "print_area.h"
#include "shared_parts.h"
#include "xml.h"
#include "zip_reader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <tuple>

namespace excel_model {

namespace detail {

namespace {

constexpr std::size_t kMaxSheets = 4096;
// The longest value text of a cell that is not a text: far more than any number needs.
constexpr std::size_t kMaxValueText = 256;
// A text's characters may be written as _xHHHH_, seven bytes each: a longer raw text is too
// long for a cell whatever it holds.
constexpr std::size_t kMaxRawText = 7 * kMaxCellTextLength;
// What a map entry costs besides its contents.
constexpr std::size_t kNodeOverhead = 64;
// Row numbers of a file are taken up to this, far beyond any sheet.
constexpr int64_t kMaxRowNumber = int64_t{1} << 40;

const std::string kTooLong = "longer than " + std::to_string(kMaxCellTextLength / 1000) + "," +
                             std::to_string(kMaxCellTextLength % 1000) + " characters";

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::optional<int64_t> parseInteger(std::string_view text) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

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

// Serializes attributes, leaving out the ones named.
std::string attributesExcept(XmlAttributes attributes, std::initializer_list<std::string_view> skip) {
    std::string out;
    for (auto a = attributes; *a; a += 2) {
        if (std::find(skip.begin(), skip.end(), std::string_view(a[0])) != skip.end()) continue;
        appendAttribute(out, a[0], a[1]);
    }
    return out;
}

// The block "B2:C5" (or the one cell "B2") names, corners in any order; nothing for a malformed
// one or one off the grid.
std::optional<Worksheet::Bounds> parseBounds(std::string_view ref) {
    const std::size_t colon = ref.find(':');
    auto first = parseCellReference(ref.substr(0, colon));
    auto last = colon == std::string_view::npos ? first : parseCellReference(ref.substr(colon + 1));
    if (!first || !last) return std::nullopt;
    for (const auto& [row, column] : {*first, *last}) {
        if (row < 1 || row > Worksheet::kRows || column < 1 || column > Worksheet::kColumns) return std::nullopt;
    }
    return Worksheet::Bounds{static_cast<int32_t>(std::min(first->first, last->first)),
                             static_cast<int32_t>(std::min(first->second, last->second)),
                             static_cast<int32_t>(std::max(first->first, last->first)),
                             static_cast<int32_t>(std::max(first->second, last->second))};
}

// "2024-03-01T12:30:00" as the spreadsheet's serial day number in the workbook's date system.
std::optional<double> serialFromIsoDate(std::string_view text, bool dates1904) {
    int year = 1899, month = 12, day = 30;
    double seconds = 0.0;
    auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        if (at + length > text.size()) return std::nullopt;
        auto value = parseInteger(text.substr(at, length));
        if (!value) return std::nullopt;
        return static_cast<int>(*value);
    };
    std::size_t timeAt = 0;
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
        if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
        year = *y, month = *m, day = *d;
        if (text.size() == 10) timeAt = text.size();
        else if (text[10] == 'T') timeAt = 11;
        else return std::nullopt;
    }
    if (timeAt < text.size()) {
        auto h = number(timeAt, 2), mi = number(timeAt + 3, 2);
        if (!h || !mi || text.size() < timeAt + 8 || text[timeAt + 2] != ':' ||
            text[timeAt + 5] != ':') {
            return std::nullopt;
        }
        std::string_view rest = text.substr(timeAt + 6);
        if (!rest.empty() && rest.back() == 'Z') rest.remove_suffix(1);
        auto s = parseDouble(rest);
        if (!s) return std::nullopt;
        seconds = *h * 3600.0 + *mi * 60.0 + *s;
    }
    // Days from the civil date (proleptic Gregorian), counted from 1970-01-01.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = int64_t{era} * 146097 + doe - 719468;
    double serial = static_cast<double>(days + 25569);  // 1970-01-01 is serial 25569
    if (dates1904) serial -= 1462;  // the 1904 system counts from 1 January 1904
    else if (serial < 61) serial -= 1;  // before the 1900 leap day the spreadsheet counts wrongly
    return serial + seconds / 86400.0;
}

// A relationship part's entries.
struct Relationship {
    std::string type;
    std::string target;
    bool external = false;
};

class RelationshipsReader : public XmlHandler {
public:
    std::map<std::string, Relationship> byId;
    void startElement(std::string_view name, XmlAttributes attributes) override {
        if (localName(name) != "Relationship") return;
        const char* id = findAttribute(attributes, "Id");
        const char* type = findAttribute(attributes, "Type");
        const char* target = findAttribute(attributes, "Target");
        const char* mode = findAttribute(attributes, "TargetMode");
        if (!id || !type || !target) return;
        byId[id] = Relationship{type, target, mode && std::string_view(mode) == "External"};
    }
    void endElement(std::string_view) override {}
    void characters(std::string_view) override {}
};

struct SheetEntry {
    std::string name;
    std::string relationshipId;
};

class WorkbookXmlReader : public XmlHandler {
public:
    std::vector<SheetEntry> sheets;
    bool dates1904 = false;
    // The texts of the print areas, by the position of their sheet in the list.
    std::map<std::size_t, std::string> printAreas;

    void startElement(std::string_view name, XmlAttributes attributes) override {
        if (localName(name) == "workbookPr") {
            const char* flag = findAttribute(attributes, "date1904");
            dates1904 = flag && (std::string_view(flag) == "1" || std::string_view(flag) == "true");
            return;
        }
        if (localName(name) == "definedName") {
            const char* definedName = findAttribute(attributes, "name");
            const char* sheet = findAttribute(attributes, "localSheetId");
            if (!definedName || std::string_view(definedName) != "_xlnm.Print_Area" || !sheet) return;
            const int64_t index = parseInteger(sheet).value_or(-1);
            if (index >= 0 && index < static_cast<int64_t>(kMaxSheets)) {
                printArea_ = &printAreas[static_cast<std::size_t>(index)];
                printArea_->clear();
            }
            return;
        }
        if (localName(name) != "sheet") return;
        const char* sheetName = findAttribute(attributes, "name");
        // The relationship id is the attribute "id" of the relationships namespace, "r:id".
        const char* id = nullptr;
        for (auto a = attributes; *a; a += 2) {
            std::string_view attribute = a[0];
            if (attribute != "id" && localName(attribute) == "id") id = a[1];
        }
        if (!sheetName || !id) throw PartError("a sheet of the workbook has no name or no part");
        if (sheets.size() >= kMaxSheets) throw PartError("more than 4096 sheets");
        sheets.push_back({sheetName, id});
    }
    void endElement(std::string_view) override { printArea_ = nullptr; }
    void characters(std::string_view text) override {
        if (!printArea_) return;
        // A print area is a short list of ranges; anything longer is none.
        if (printArea_->size() + text.size() > 4096) {
            printArea_->clear();
            printArea_ = nullptr;
        } else {
            *printArea_ += text;
        }
    }

private:
    std::string* printArea_ = nullptr;
};

bool isTrue(const char* value) {
    return value && (std::string_view(value) == "1" || std::string_view(value) == "true");
}

HorizontalAlignment horizontalAlignment(std::string_view value) {
    static constexpr std::pair<std::string_view, HorizontalAlignment> kNames[] = {
        {"left", HorizontalAlignment::Left},
        {"center", HorizontalAlignment::Center},
        {"right", HorizontalAlignment::Right},
        {"fill", HorizontalAlignment::Fill},
        {"justify", HorizontalAlignment::Justify},
        {"centerContinuous", HorizontalAlignment::CenterContinuous},
        {"distributed", HorizontalAlignment::Distributed},
    };
    for (const auto& [text, alignment] : kNames)
        if (value == text) return alignment;
    return HorizontalAlignment::General;
}

VerticalAlignment verticalAlignment(std::string_view value) {
    static constexpr std::pair<std::string_view, VerticalAlignment> kNames[] = {
        {"top", VerticalAlignment::Top},
        {"center", VerticalAlignment::Center},
        {"justify", VerticalAlignment::Justify},
        {"distributed", VerticalAlignment::Distributed},
    };
    for (const auto& [text, alignment] : kNames)
        if (value == text) return alignment;
    return VerticalAlignment::Bottom;
}

class StylesReader : public XmlHandler {
public:
    StylesReader(Styles& styles, MemoryBudget& budget) : styles_(styles), budget_(budget), capture_(budget) {}
    std::vector<CellFormat> formats;
    std::vector<Font> fonts;

    void startElement(std::string_view name, XmlAttributes attributes) override {
        ++depth_;
        const std::string_view local = localName(name);
        if (inXf_) {
            capture_.start(name, attributes);
            if (local == "alignment") {
                Alignment& alignment = formats.back().alignment;
                if (const char* h = findAttribute(attributes, "horizontal")) alignment.horizontal = horizontalAlignment(h);
                if (const char* v = findAttribute(attributes, "vertical")) alignment.vertical = verticalAlignment(v);
            }
            return;
        }
        if (inFonts_) {
            readFont(local, attributes);
            return;
        }
        if (local == "fonts") {
            inFonts_ = true;
            fontsDepth_ = depth_;
        } else if (local == "numFmt") {
            const char* id = findAttribute(attributes, "numFmtId");
            const char* code = findAttribute(attributes, "formatCode");
            auto value = id ? parseInteger(id) : std::nullopt;
            if (!value || *value < 0 || *value > UINT32_MAX || !code) {
                throw PartError("a number format of the styles has no valid id or code");
            }
            // A differential format (conditional formats use them) carries its own code: not
            // one of the cell formats' codes.
            if (inNumFmts_) {
                budget_.charge(std::strlen(code) + kNodeOverhead);
                styles_.addCustomCode(static_cast<uint32_t>(*value), code);
            }
        }
        // Ids in use without an entry, by differential or cell formats, stay out of the way
        // of new formats.
        if (const char* id = findAttribute(attributes, "numFmtId")) {
            if (auto value = parseInteger(id); value && *value >= 0 && *value < UINT32_MAX) {
                styles_.reserveId(static_cast<uint32_t>(*value));
            }
        }
        if (local == "numFmts" && depth_ == 2) {
            inNumFmts_ = true;
        } else if (local == "cellXfs") {
            inCellXfs_ = true;
        } else if (local == "xf" && inCellXfs_) {
            CellFormat format;
            if (const char* id = findAttribute(attributes, "numFmtId")) {
                auto value = parseInteger(id);
                if (!value || *value < 0 || *value > UINT32_MAX) {
                    throw PartError("a cell format has the number format id '" + excerpt(id) + "'");
                }
                format.numFmtId = static_cast<uint32_t>(*value);
            }
            if (const char* font = findAttribute(attributes, "fontId")) {
                auto value = parseInteger(font);
                if (value && *value >= 0 && *value <= UINT32_MAX) format.fontId = static_cast<uint32_t>(*value);
            }
            format.attributes = attributesExcept(attributes, {"numFmtId", "applyNumberFormat"});
            budget_.charge(sizeof(CellFormat) + format.attributes.size());
            formats.push_back(std::move(format));
            inXf_ = true;
            xfDepth_ = depth_;
        }
    }
    void endElement(std::string_view name) override {
        if (inXf_) {
            if (depth_ == xfDepth_) {
                formats.back().children = capture_.take();
                inXf_ = false;
            } else {
                capture_.end(name);
            }
        } else if (localName(name) == "cellXfs") {
            inCellXfs_ = false;
        } else if (localName(name) == "numFmts") {
            inNumFmts_ = false;
        } else if (inFonts_ && depth_ == fontsDepth_) {
            inFonts_ = false;
        }
        --depth_;
    }
    void characters(std::string_view text) override {
        if (inXf_ && depth_ > xfDepth_) capture_.text(text);
    }

private:
    // A <font> of the <fonts> list and its children; elements it does not know are skipped.
    void readFont(std::string_view local, XmlAttributes attributes) {
        if (depth_ == fontsDepth_ + 1) {
            if (local != "font") return;
            // What a font leaves out is the first font's, as the Normal style's.
            Font font;
            if (!fonts.empty()) {
                font.name = fonts.front().name;
                font.size = fonts.front().size;
            }
            fonts.push_back(font);
            return;
        }
        if (depth_ != fontsDepth_ + 2 || fonts.empty()) return;
        Font& font = fonts.back();
        const char* value = findAttribute(attributes, "val");
        if (local == "b") {
            font.bold = !value || isTrue(value);
        } else if (local == "i") {
            font.italic = !value || isTrue(value);
        } else if (local == "sz" && value) {
            if (auto size = parseDouble(value); size && *size > 0 && *size <= 409) font.size = *size;
        } else if (local == "name" && value && *value) {
            font.name = value;
        }
    }

    Styles& styles_;
    MemoryBudget& budget_;
    XmlCapture capture_;
    int depth_ = 0;
    int xfDepth_ = 0;
    int fontsDepth_ = 0;
    bool inCellXfs_ = false;
    bool inNumFmts_ = false;
    bool inXf_ = false;
    bool inFonts_ = false;
};

// A table part: its range, whether it has a header row, and its columns' names.
class TableReader : public XmlHandler {
public:
    Worksheet::Table table;

    void startElement(std::string_view name, XmlAttributes attributes) override {
        ++depth_;
        const std::string_view local = localName(name);
        if (depth_ == 1) {
            const char* ref = findAttribute(attributes, "ref");
            auto range = ref ? parseRange(ref) : std::nullopt;
            if (!range) throw PartError("a table has no valid range");
            table.range = *range;
            if (const char* header = findAttribute(attributes, "headerRowCount")) {
                table.hasHeaderRow = std::string_view(header) != "0";
            }
        } else if (depth_ == 3 && local == "tableColumn") {
            const char* column = findAttribute(attributes, "name");
            table.columnNames.emplace_back(column ? column : "");
        }
    }
    void endElement(std::string_view) override { --depth_; }
    void characters(std::string_view) override {}

private:
    static std::optional<Worksheet::Bounds> parseRange(std::string_view text) {
        const auto colon = text.find(':');
        auto first = parseCellReference(text.substr(0, colon));
        auto last = colon == std::string_view::npos ? first : parseCellReference(text.substr(colon + 1));
        if (!first || !last || last->first > Worksheet::kRows || last->second > Worksheet::kColumns ||
            first->first > last->first || first->second > last->second) {
            return std::nullopt;
        }
        return Worksheet::Bounds{static_cast<int32_t>(first->first), static_cast<int32_t>(first->second),
                                 static_cast<int32_t>(last->first), static_cast<int32_t>(last->second)};
    }

    int depth_ = 0;
};

// Collects the text of a shared or inline string: the <t> elements, leaving out phonetic runs,
// and keeps the markup of a rich text.
class RichTextCollector {
public:
    explicit RichTextCollector(MemoryBudget& budget) : budget_(budget), capture_(budget) {}

    void start(std::string_view name, XmlAttributes attributes) {
        const std::string_view local = localName(name);
        if (local == "r" || local == "rPh") rich_ = true;
        if (local == "rPh") ++phonetic_;
        if (local == "t" && phonetic_ == 0) inText_ = true;
        // Written back inside parts of our own, so without the file's prefix.
        capture_.start(local, attributes);
    }
    void end(std::string_view name) {
        const std::string_view local = localName(name);
        if (local == "rPh") --phonetic_;
        if (local == "t") inText_ = false;
        capture_.end(local);
    }
    // False once the text is certainly longer than a cell holds.
    bool text(std::string_view text) {
        if (inText_) text_ += text;
        capture_.text(text);
        return text_.size() <= kMaxRawText;
    }
    // The text, and the markup when it is rich (empty otherwise; charged to the budget when
    // not); ready for the next string. Nothing for a text longer than a cell holds.
    std::optional<std::pair<std::string, std::string>> take() {
        std::string markup = capture_.take();
        if (!rich_) {
            budget_.release(markup.size());
            markup.clear();
        }
        std::string text = unescapeSpreadsheetText(text_);
        text_.clear();
        rich_ = false;
        phonetic_ = 0;
        inText_ = false;
        if (textLength(text) > kMaxCellTextLength) {
            budget_.release(markup.size());
            return std::nullopt;
        }
        return std::pair{std::move(text), std::move(markup)};
    }
    // The text alone; nothing for a text longer than a cell holds.
    std::optional<std::string> takeText() {
        auto taken = take();
        if (!taken) return std::nullopt;
        budget_.release(taken->second.size());
        return std::move(taken->first);
    }

private:
    MemoryBudget& budget_;
    XmlCapture capture_;
    std::string text_;
    bool rich_ = false;
    bool inText_ = false;
    int phonetic_ = 0;
};

class SharedStringsReader : public XmlHandler {
public:
    SharedStringsReader(StringPool& pool, MemoryBudget& budget) : pool_(pool), collector_(budget) {}
    void startElement(std::string_view name, XmlAttributes attributes) override {
        ++depth_;
        if (depth_ == 2 && localName(name) == "si") return;
        if (depth_ > 2) collector_.start(name, attributes);
    }
    void endElement(std::string_view name) override {
        if (depth_ == 2 && localName(name) == "si") {
            auto taken = collector_.take();
            if (!taken) tooLong();
            pool_.addShared(std::move(taken->first), std::move(taken->second));
        } else if (depth_ > 2) {
            collector_.end(name);
        }
        --depth_;
    }
    void characters(std::string_view text) override {
        if (depth_ > 2 && !collector_.text(text)) tooLong();
    }

private:
    [[noreturn]] void tooLong() const {
        throw PartError("the shared string " + std::to_string(pool_.size()) + " is " + kTooLong);
    }

    StringPool& pool_;
    RichTextCollector collector_;
    int depth_ = 0;
};

}  // namespace

// Reads a worksheet part into a Worksheet (whose insides it may touch) and keeps the rest of
// the part's XML.
//
// Cells outside the grid: one that holds a value is refused, since the sheet could not hold it
// and a saved copy would lose it silently; one that only carries formatting is dropped, as are
// <col> ranges beyond XFD.
class WorksheetReader : public XmlHandler {
public:
    WorksheetReader(Worksheet& sheet, WorksheetXml& xml, const std::string& sheetName, bool dates1904)
        : sheet_(sheet), budget_(sheet.shared_.budget), xml_(xml), sheetName_(sheetName), dates1904_(dates1904),
          capture_(budget_), inline_(budget_) {}

    void startElement(std::string_view name, XmlAttributes attributes) override {
        ++depth_;
        if (depth_ == 1) {
            xml_.rootName = name;
            xml_.rootAttributes.clear();
            for (auto a = attributes; *a; a += 2) appendAttribute(xml_.rootAttributes, a[0], a[1]);
            budget_.charge(xml_.rootName.size() + xml_.rootAttributes.size());
            return;
        }
        if (capturing_) {
            capture_.start(name, attributes);
            if (depth_ == 3 && captureName_ == "mergeCells" && localName(name) == "mergeCell") {
                const char* ref = findAttribute(attributes, "ref");
                if (auto area = ref ? parseBounds(ref) : std::nullopt) sheet_.mergedAreas_.push_back(*area);
            }
            return;
        }
        const std::string_view local = localName(name);
        if (depth_ == 2) {
            if (local == "sheetData") {
                inSheetData_ = true;
            } else if (local == "cols") {
                inCols_ = true;
            } else if (local == "dimension") {
                skipping_ = true;  // recomputed on save
            } else {
                readPageLayout(local, attributes);
                capturing_ = true;
                capture_.start(name, attributes);
                captureName_ = local;
            }
            return;
        }
        if (skipping_) return;
        if (inCols_ && depth_ == 3 && local == "col") {
            readColumn(attributes);
        } else if (inSheetData_) {
            startInSheetData(local, attributes);
        }
    }

    void endElement(std::string_view name) override {
        if (capturing_) {
            capture_.end(name);
            if (depth_ == 2) {
                budget_.charge(captureName_.size() + kNodeOverhead);
                xml_.children.emplace_back(captureName_, capture_.take());
                capturing_ = false;
            }
        } else if (depth_ == 2) {
            inSheetData_ = inCols_ = skipping_ = false;
        } else if (inSheetData_) {
            endInSheetData(localName(name));
        }
        --depth_;
    }

    void characters(std::string_view text) override {
        if (capturing_) {
            capture_.text(text);
        } else if (inValue_) {
            value_ += text;
            if (value_.size() > (cellType_ == "str" ? kMaxRawText : kMaxValueText)) {
                if (cellType_ == "str") failCell("holds a text " + kTooLong);
                failCell("holds '" + excerpt(value_) + "', which is no value of its type");
            }
        } else if (inFormula_) {
            formulaText_ += text;
            if (formulaText_.size() > kMaxRawText) failCell("holds a formula " + kTooLong);
        } else if (inInline_) {
            if (!inline_.text(text)) failCell("holds a text " + kTooLong);
        }
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw PartError("sheet '" + excerpt(sheetName_) + "': " + what);
    }
    [[noreturn]] void failCell(const std::string& what) const {
        fail("the cell " + cellReferenceText(cellRow_, column_) + " " + what);
    }

    // Elements that shape the sheet on screen and paper, read as they pass by to be kept.
    void readPageLayout(std::string_view local, XmlAttributes attributes) {
        auto number = [&](const char* name, double& into, double low, double high) {
            if (const char* text = findAttribute(attributes, name))
                if (auto value = parseDouble(text); value && *value >= low && *value <= high) into = *value;
        };
        Worksheet::PageLayout& layout = sheet_.pageLayout_;
        if (local == "sheetFormatPr") {
            readSheetFormat(attributes);
        } else if (local == "pageMargins") {
            number("left", layout.leftMargin, 0, 49);
            number("right", layout.rightMargin, 0, 49);
            number("top", layout.topMargin, 0, 49);
            number("bottom", layout.bottomMargin, 0, 49);
        } else if (local == "pageSetup") {
            const char* orientation = findAttribute(attributes, "orientation");
            layout.landscape = orientation && std::string_view(orientation) == "landscape";
            if (const char* paper = findAttribute(attributes, "paperSize"))
                if (auto code = parseInteger(paper); code && *code > 0 && *code <= UINT32_MAX)
                    layout.paperSize = static_cast<uint32_t>(*code);
        } else if (local == "printOptions") {
            layout.gridLines = isTrue(findAttribute(attributes, "gridLines"));
            layout.headings = isTrue(findAttribute(attributes, "headings"));
        }
    }

    void readSheetFormat(XmlAttributes attributes) {
        if (const char* height = findAttribute(attributes, "defaultRowHeight")) {
            if (auto h = parseDouble(height); h && *h >= 0 && *h <= 409) sheet_.defaultRowHeight_ = *h;
        }
        if (const char* width = findAttribute(attributes, "defaultColWidth")) {
            if (auto w = parseDouble(width); w && *w >= 0 && *w <= 255) {
                sheet_.defaultWidth_ = charactersFromFileWidth(*w);
            }
        } else if (const char* base = findAttribute(attributes, "baseColWidth")) {
            if (auto b = parseDouble(base); b && *b >= 0 && *b <= 255) {
                sheet_.defaultWidth_ = charactersFromBaseWidth(*b);
            }
        }
    }

    uint32_t styleIndex(const char* text) const {
        if (!text) return 0;
        auto value = parseInteger(text);
        // An index the styles do not have reads as the default format, as other readers do.
        if (!value || *value < 0 || static_cast<uint64_t>(*value) >= sheet_.shared_.styles.size()) {
            return 0;
        }
        return static_cast<uint32_t>(*value);
    }

    void readColumn(XmlAttributes attributes) {
        const char* minText = findAttribute(attributes, "min");
        const char* maxText = findAttribute(attributes, "max");
        auto first = minText ? parseInteger(minText) : std::nullopt;
        auto last = maxText ? parseInteger(maxText) : std::nullopt;
        if (!first || !last || *first < 1 || *last < *first) fail("a column range is malformed");
        if (*first > Worksheet::kColumns) return;
        const auto lastColumn = static_cast<int32_t>(std::min<int64_t>(*last, Worksheet::kColumns));
        double width = -1.0, fileWidth = -1.0;
        if (const char* w = findAttribute(attributes, "width")) {
            auto value = parseDouble(w);
            if (!value || *value < 0) fail("a column width is malformed");
            width = std::min(255.0, charactersFromFileWidth(*value));
            fileWidth = *value;
        }
        const uint32_t style = styleIndex(findAttribute(attributes, "style"));
        const bool hidden = isTrue(findAttribute(attributes, "hidden"));
        const std::string others =
            attributesExcept(attributes, {"min", "max", "width", "style", "customWidth"});
        budget_.charge(sizeof(ColumnInfo) + others.size() + kNodeOverhead);
        sheet_.columnInfo_.edit(static_cast<int32_t>(*first), lastColumn, [&](ColumnInfo& info) {
            info = ColumnInfo{width, fileWidth, style, hidden, others};
        });
    }

    void startInSheetData(std::string_view local, XmlAttributes attributes) {
        if (depth_ == 3 && local == "row") {
            startRow(attributes);
        } else if (depth_ == 4 && local == "c") {
            startCell(attributes);
        } else if (depth_ == 5 && inCell_) {
            if (local == "v") {
                inValue_ = true;
            } else if (local == "f") {
                inFormula_ = true;
                formulaText_.clear();
                formulaAttributes_.clear();
                for (auto a = attributes; *a; a += 2) appendAttribute(formulaAttributes_, a[0], a[1]);
                const char* type = findAttribute(attributes, "t");
                const char* si = findAttribute(attributes, "si");
                formulaShared_ = type && std::string_view(type) == "shared" && si;
                formulaIndex_ = formulaShared_ ? parseInteger(si).value_or(-1) : -1;
                formulaMaster_ = formulaShared_ && findAttribute(attributes, "ref");
                formulaArray_.reset();
                if (type && std::string_view(type) == "array") {
                    if (const char* ref = findAttribute(attributes, "ref")) formulaArray_ = parseBounds(ref);
                }
            } else if (local == "is") {
                inInline_ = true;
            }
        } else if (depth_ > 5 && inInline_) {
            inline_.start(local, attributes);
        }
    }

    void endInSheetData(std::string_view local) {
        if (depth_ == 4 && local == "c") {
            endCell();
        } else if (depth_ == 5 && inCell_) {
            if (local == "v") inValue_ = false;
            if (local == "f") {
                hasFormula_ = true;
                inFormula_ = false;
            }
            if (local == "is") {
                inInline_ = false;
                hasInline_ = true;
            }
        } else if (depth_ > 5 && inInline_) {
            inline_.end(local);
        }
    }

    void startRow(XmlAttributes attributes) {
        int64_t row = row_ + 1;
        if (const char* r = findAttribute(attributes, "r")) {
            auto value = parseInteger(r);
            if (!value || *value < 1) fail("the row number '" + excerpt(r) + "' is malformed");
            row = *value;
        }
        // Far beyond the sheet, but with room to count on from without overflowing.
        row_ = std::min(row, kMaxRowNumber);
        column_ = 0;
        if (row > Worksheet::kRows) return;
        const std::string others =
            attributesExcept(attributes, {"r", "spans", "s", "customFormat"});
        const char* style = findAttribute(attributes, "s");
        const bool customFormat = isTrue(findAttribute(attributes, "customFormat"));
        if (style || customFormat || !others.empty()) {
            budget_.charge(sizeof(Worksheet::RowInfo) + others.size() + kNodeOverhead);
            auto& info = sheet_.rowInfo_[static_cast<int32_t>(row)];
            info.style = styleIndex(style);
            info.customFormat = customFormat;
            info.attributes = others;
            if (const char* height = findAttribute(attributes, "ht"))
                if (auto h = parseDouble(height); h && *h >= 0 && *h <= 409) info.height = *h;
            info.hidden = isTrue(findAttribute(attributes, "hidden"));
        }
    }

    void startCell(XmlAttributes attributes) {
        int64_t row = row_, column = column_ + 1;
        if (const char* r = findAttribute(attributes, "r")) {
            auto reference = parseCellReference(r);
            if (!reference) fail("the cell reference '" + excerpt(r) + "' is malformed");
            row = reference->first;
            column = reference->second;
        }
        if (row < 1) fail("a cell lies outside any row");
        column_ = column;
        cellRow_ = row;
        cellType_ = "n";
        if (const char* t = findAttribute(attributes, "t")) cellType_ = t;
        cellStyle_ = styleIndex(findAttribute(attributes, "s"));
        value_.clear();
        inCell_ = true;
        hasFormula_ = hasInline_ = false;
    }

    void endCell() {
        inCell_ = false;
        const bool hasValue = !value_.empty() || hasInline_;
        if (cellRow_ > Worksheet::kRows || column_ > Worksheet::kColumns) {
            if (hasValue) {
                fail("the cell " + cellReferenceText(cellRow_, column_) +
                     " lies beyond XFD1048576, outside the sheet");
            }
            return;
        }
        const auto row = static_cast<int32_t>(cellRow_);
        const auto column = static_cast<int32_t>(column_);
        CellKind kind = CellKind::Empty;
        uint64_t payload = 0;
        uint8_t form = 0;
        if (cellType_ == "inlineStr") {
            // Without its <is> element the cell holds no text: it is blank.
            if (hasInline_) {
                auto text = inline_.takeText();
                if (!text) failCell("holds a text " + kTooLong);
                kind = CellKind::Text;
                payload = sheet_.shared_.strings.intern(*text);
                form = kInlineText;
            }
        } else if (value_.empty() && hasFormula_ && cellType_ == "str") {
            // A formula whose result is an empty text.
            kind = CellKind::Text;
            payload = sheet_.shared_.strings.intern("");
        } else if (value_.empty()) {
            // No value: the cell carries its format only.
        } else if (cellType_ == "n") {
            auto number = parseDouble(value_);
            if (!number) failCell("holds '" + excerpt(value_) + "', not a number");
            kind = CellKind::Number;
            payload = std::bit_cast<uint64_t>(*number);
        } else if (cellType_ == "s") {
            auto index = parseInteger(value_);
            if (!index || *index < 0 ||
                static_cast<uint64_t>(*index) >= sheet_.shared_.strings.size()) {
                failCell("refers to shared string " + excerpt(value_) + ", which does not exist");
            }
            kind = CellKind::Text;
            payload = static_cast<uint64_t>(*index);
        } else if (cellType_ == "str") {
            const std::string text = unescapeSpreadsheetText(value_);
            if (textLength(text) > kMaxCellTextLength) failCell("holds a text " + kTooLong);
            kind = CellKind::Text;
            payload = sheet_.shared_.strings.intern(text);
        } else if (cellType_ == "b") {
            kind = CellKind::Boolean;
            payload = (value_ == "1" || value_ == "true") ? 1 : 0;
        } else if (cellType_ == "e") {
            kind = CellKind::Error;
            // Error values newer than the classic seven read as #VALUE!.
            payload = static_cast<uint64_t>(parseErrorText(value_).value_or(ErrorValue::Value));
        } else if (cellType_ == "d") {
            auto serial = serialFromIsoDate(value_, dates1904_);
            if (!serial) failCell("holds the date '" + excerpt(value_) + "', which cannot be read");
            kind = CellKind::Number;
            payload = std::bit_cast<uint64_t>(*serial);
        } else {
            failCell("has the unknown type '" + excerpt(cellType_) + "'");
        }
        Chunk& chunk = sheet_.chunkForWrite(row, column);
        const int32_t i = (row - 1) % kChunkRows;
        if (!(chunk.tag[i] & kPresent)) ++chunk.present;
        if (chunk.tag[i] & kFormula) sheet_.forgetFormula(row, column);
        chunk.tag[i] = kPresent | form | static_cast<uint8_t>(kind);
        chunk.style[i] = cellStyle_;
        chunk.payload[i] = payload;
        if (hasFormula_) {
            budget_.charge(sizeof(Worksheet::Formula) + formulaAttributes_.size() + formulaText_.size() +
                           kNodeOverhead);
            chunk.tag[i] |= kFormula;
            sheet_.formulas_[Worksheet::cellKey(row, column)] =
                Worksheet::Formula{std::move(formulaAttributes_), std::move(formulaText_),
                                   formulaIndex_, formulaMaster_, formulaArray_};
        }
    }

    Worksheet& sheet_;
    MemoryBudget& budget_;
    WorksheetXml& xml_;
    const std::string& sheetName_;
    const bool dates1904_;  // how the workbook counts its days
    int depth_ = 0;
    bool capturing_ = false;
    std::string captureName_;
    XmlCapture capture_;
    bool inSheetData_ = false, inCols_ = false, skipping_ = false;
    int64_t row_ = 0, column_ = 0, cellRow_ = 0;
    bool inCell_ = false, inValue_ = false, inFormula_ = false, inInline_ = false;
    bool hasFormula_ = false, hasInline_ = false;
    std::string cellType_;
    uint32_t cellStyle_ = 0;
    std::string value_;
    std::string formulaAttributes_, formulaText_;
    bool formulaShared_ = false, formulaMaster_ = false;
    int64_t formulaIndex_ = -1;
    std::optional<Worksheet::Bounds> formulaArray_;
    RichTextCollector inline_;
};

namespace {

// The folder of a part, with its trailing slash ("xl/" for "xl/workbook.xml").
std::string folderOf(std::string_view part) {
    const auto slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// A relationship's target as a part name: relative to the source's folder unless it starts
// with '/'; "." and ".." resolved; %XX decoded.
std::string resolveTarget(std::string_view sourcePart, std::string_view target) {
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '%' && i + 2 < target.size()) {
            unsigned value = 0;
            auto [end, error] = std::from_chars(target.data() + i + 1, target.data() + i + 3, value, 16);
            if (error == std::errc() && end == target.data() + i + 3) {
                decoded += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        decoded += target[i];
    }
    std::string path = decoded.starts_with('/') ? decoded.substr(1) : folderOf(sourcePart) + decoded;
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    std::string result;
    for (const auto& s : segments) result += (result.empty() ? "" : "/") + s;
    return result;
}

void parseWhole(XmlHandler& handler, const std::string& partName, const std::string& data) {
    XmlParser parser(handler, partName);
    parser.feed(data.data(), data.size(), true);
}

// The cells a pivot table's report takes: its <location ref>.
class PivotLocationReader : public XmlHandler {
public:
    std::optional<Worksheet::Bounds> location;
    void startElement(std::string_view name, XmlAttributes attributes) override {
        if (localName(name) != "location") return;
        if (const char* ref = findAttribute(attributes, "ref")) location = parseBounds(ref);
    }
    void endElement(std::string_view) override {}
    void characters(std::string_view) override {}
};

}  // namespace

std::string relationshipsPartOf(std::string_view part) {
    const auto slash = part.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return folderOf(part) + "_rels/" + std::string(file) + ".rels";
}

namespace {

// The local name of a part's root element: what the part is, whatever its relationship says.
class RootReader : public XmlHandler {
public:
    struct Found {};
    std::string name;
    void startElement(std::string_view element, XmlAttributes) override {
        name = localName(element);
        throw Found{};
    }
    void endElement(std::string_view) override {}
    void characters(std::string_view) override {}
};

std::string rootElementOf(ZipReader& zip, const std::string& part) {
    RootReader root;
    XmlParser parser(root, part);
    try {
        zip.stream(part, ZipReader::kMaxStreamedEntry,
                   [&](const char* data, std::size_t size, bool last) { parser.feed(data, size, last); });
    } catch (const RootReader::Found&) {
    }
    return root.name;
}

}  // namespace
}  // namespace detail

std::unique_ptr<Workbook> Workbook::open(const std::string& path) {
    using namespace detail;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    try {
        if (error || path.empty()) throw PartError("not a valid file name");
        if (std::filesystem::is_directory(absolute, error)) throw PartError("it is a folder");
        auto workbook = std::unique_ptr<Workbook>(new Workbook());
        workbook->path_ = absolute.lexically_normal().string();
        workbook->package_ = std::make_unique<Package>();
        Package& package = *workbook->package_;
        SharedParts& shared = *workbook->shared_;
        // Kept open, read-only, for the parts a saved copy takes over as they are.
        package.source = std::make_unique<ZipReader>(absolute.string());
        ZipReader& zip = *package.source;

        auto contentTypes = zip.find("[Content_Types].xml");
        if (!contentTypes) throw PartError("not a workbook (no [Content_Types].xml)");
        package.contentTypesPart = *contentTypes;
        {
            // Only checked here; a copy rewrites it.
            RelationshipsReader ignored;
            parseWhole(ignored, package.contentTypesPart, zip.read(package.contentTypesPart));
        }

        // The workbook part: named by the package relationships.
        package.workbookPart = "xl/workbook.xml";
        if (auto rootRels = zip.find("_rels/.rels")) {
            RelationshipsReader rels;
            parseWhole(rels, *rootRels, zip.read(*rootRels));
            for (const auto& [id, rel] : rels.byId) {
                if (!rel.external && endsWith(rel.type, "/officeDocument")) {
                    package.workbookPart = resolveTarget("", rel.target);
                }
            }
        }
        auto workbookEntry = zip.find(package.workbookPart);
        if (!workbookEntry) throw PartError("not a workbook (no " + excerpt(package.workbookPart) + ")");
        package.workbookPart = *workbookEntry;

        WorkbookXmlReader sheetList;
        parseWhole(sheetList, package.workbookPart, zip.read(package.workbookPart));
        if (sheetList.sheets.empty()) throw PartError("not a workbook (it lists no sheets)");
        workbook->dates1904_ = sheetList.dates1904;

        RelationshipsReader rels;
        const std::string relsName = relationshipsPartOf(package.workbookPart);
        auto relsEntry = zip.find(relsName);
        if (!relsEntry) throw PartError("not a workbook (no " + excerpt(relsName) + ")");
        package.workbookRelsPart = *relsEntry;
        parseWhole(rels, package.workbookRelsPart, zip.read(package.workbookRelsPart));

        // The sheets are what the workbook part lists, whatever type their relationships claim.
        struct ListedSheet {
            std::string name;
            std::string part;
        };
        std::vector<ListedSheet> listed;
        std::set<std::string> sheetParts;
        for (const auto& entry : sheetList.sheets) {
            auto rel = rels.byId.find(entry.relationshipId);
            if (rel == rels.byId.end() || rel->second.external) {
                throw PartError("the sheet '" + excerpt(entry.name) + "' has no part");
            }
            const std::string target = resolveTarget(package.workbookPart, rel->second.target);
            auto part = zip.find(target);
            if (!part) {
                throw PartError("the sheet '" + excerpt(entry.name) + "' has no part (no " + excerpt(target) + ")");
            }
            listed.push_back({entry.name, *part});
            sheetParts.insert(*part);
        }

        // The parts the model reads, among those that are no sheet's.
        auto partOfType = [&](std::string_view suffix) -> std::optional<std::string> {
            for (const auto& [id, rel] : rels.byId) {
                if (!rel.external && endsWith(rel.type, suffix)) {
                    auto entry = zip.find(resolveTarget(package.workbookPart, rel.target));
                    if (entry && !sheetParts.count(*entry)) return entry;
                }
            }
            return std::nullopt;
        };
        auto stylesPart = partOfType("/styles");
        if (stylesPart) {
            StylesReader styles(shared.styles, shared.budget);
            parseWhole(styles, *stylesPart, zip.read(*stylesPart));
            shared.styles.loadFormats(std::move(styles.formats));
            shared.styles.loadFonts(std::move(styles.fonts));
            package.hasStyles = true;
        }
        auto stringsPart = partOfType("/sharedStrings");
        if (stringsPart) {
            SharedStringsReader strings(shared.strings, shared.budget);
            XmlParser parser(strings, *stringsPart);
            zip.stream(*stringsPart, ZipReader::kMaxStreamedEntry, [&](const char* data, std::size_t size, bool last) {
                parser.feed(data, size, last);
            });
            package.hasSharedStrings = true;
        }
        // Dropped from copies, with the relationships that name it.
        auto calcChainPart = partOfType("/calcChain");
        if (calcChainPart) {
            for (const auto& [id, rel] : rels.byId) {
                if (!rel.external && zip.find(resolveTarget(package.workbookPart, rel.target)) == calcChainPart) {
                    package.calcChainRelationships.push_back(id);
                }
            }
        }

        std::map<std::string, std::size_t> worksheetEntries;
        std::map<std::string, std::pair<std::size_t, std::size_t>> tableEntries;  // worksheet, table
        for (const auto& entry : listed) {
            shared.budget.charge(sizeof(Sheet) + entry.name.size());
            const std::string root = rootElementOf(zip, entry.part);
            if (root != "worksheet") {
                const SheetKind kind = root == "chartsheet" ? SheetKind::Chart : SheetKind::Other;
                workbook->sheets_.push_back(std::make_unique<Sheet>(entry.name, kind, nullptr));
                continue;
            }
            if (worksheetEntries.count(entry.part)) {
                throw PartError("two sheets share the part " + excerpt(entry.part));
            }
            shared.budget.charge(sizeof(Worksheet));
            auto worksheet = std::make_unique<Worksheet>(shared);
            package.worksheets.push_back(WorksheetXml{});
            WorksheetXml& xml = package.worksheets.back();
            xml.entry = entry.part;
            xml.sheet = worksheet.get();
            WorksheetReader reader(*worksheet, xml, entry.name, sheetList.dates1904);
            XmlParser parser(reader, entry.part);
            zip.stream(entry.part, ZipReader::kMaxStreamedEntry, [&](const char* data, std::size_t size, bool last) {
                parser.feed(data, size, last);
            });
            if (auto area = sheetList.printAreas.find(workbook->sheets_.size()); area != sheetList.printAreas.end())
                worksheet->pageLayout_.printArea = parsePrintArea(area->second);
            worksheetEntries[entry.part] = package.worksheets.size() - 1;
            if (auto sheetRels = zip.find(relationshipsPartOf(entry.part))) {
                RelationshipsReader tableRels;
                parseWhole(tableRels, *sheetRels, zip.read(*sheetRels));
                for (const auto& [id, link] : tableRels.byId) {
                    if (link.external || !endsWith(link.type, "/pivotTable")) continue;
                    auto pivotPart = zip.find(resolveTarget(entry.part, link.target));
                    if (!pivotPart) continue;
                    PivotLocationReader pivot;
                    parseWhole(pivot, *pivotPart, zip.read(*pivotPart));
                    if (pivot.location) worksheet->pivotTables_.push_back({*pivot.location, *pivotPart, id});
                }
                for (const auto& [id, rel] : tableRels.byId) {
                    if (rel.external || !endsWith(rel.type, "/table")) continue;
                    auto tablePart = zip.find(resolveTarget(entry.part, rel.target));
                    if (!tablePart || tableEntries.count(*tablePart)) continue;
                    TableReader table;
                    parseWhole(table, *tablePart, zip.read(*tablePart));
                    // A table whose columns do not match its range is left as it is.
                    if (static_cast<int64_t>(table.table.columnNames.size()) !=
                        int64_t{table.table.range.lastColumn} - table.table.range.firstColumn + 1) {
                        continue;
                    }
                    for (const auto& name : table.table.columnNames) shared.budget.charge(sizeof(name) + name.size());
                    tableEntries[*tablePart] = {package.worksheets.size() - 1, worksheet->tables_.size()};
                    worksheet->tables_.push_back(std::move(table.table));
                }
            }
            workbook->worksheets_.push_back(worksheet.get());
            workbook->sheets_.push_back(std::make_unique<Sheet>(entry.name, SheetKind::Worksheet, std::move(worksheet)));
        }

        for (std::size_t index = 0; index < zip.names().size(); ++index) {
            const std::string& name = zip.names()[index];
            SourceEntry entry;
            entry.name = name;
            entry.index = index;
            if (auto sheet = worksheetEntries.find(name); sheet != worksheetEntries.end()) {
                entry.role = SourceEntry::Role::Worksheet;
                entry.worksheet = sheet->second;
            } else if (stringsPart && name == *stringsPart) {
                entry.role = SourceEntry::Role::SharedStrings;
            } else if (calcChainPart && name == *calcChainPart) {
                entry.role = SourceEntry::Role::CalcChain;
            } else if (stylesPart && name == *stylesPart) {
                entry.role = SourceEntry::Role::Styles;
            } else if (name == package.contentTypesPart) {
                entry.role = SourceEntry::Role::ContentTypes;
            } else if (name == package.workbookPart) {
                entry.role = SourceEntry::Role::Workbook;
            } else if (name == package.workbookRelsPart) {
                entry.role = SourceEntry::Role::WorkbookRels;
            } else if (auto table = tableEntries.find(name); table != tableEntries.end()) {
                entry.role = SourceEntry::Role::Table;
                std::tie(entry.worksheet, entry.table) = table->second;
            }
            shared.budget.charge(sizeof(SourceEntry) + name.size());
            package.entries.push_back(std::move(entry));
        }
        return workbook;
    } catch (const PartError& e) {
        throw WorkbookError("Cannot open '" + path + "': " + e.what());
    } catch (const BudgetExceeded& e) {
        throw WorkbookError("Cannot open '" + path + "': " + e.what());
    } catch (const std::bad_alloc&) {
        throw WorkbookError("Cannot open '" + path + "': out of memory");
    }
}

}  // namespace excel_model
