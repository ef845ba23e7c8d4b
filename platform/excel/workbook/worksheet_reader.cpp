/*
 * Parses a worksheet part as a stream of XML events. WorksheetReader tracks element depth and
 * feeds the col elements and the cells under sheetData into the Worksheet's column, row and chunk
 * tables. It copies every other top-level child verbatim through an XmlCapture into WorksheetXml,
 * so the writer can emit it again. While such a child is copied, its attributes and some of its
 * children are also read into the page layout, the merged areas and the drawing id. A cell's state
 * builds up across startCell, its v, f and is children and their characters, and is committed only
 * in endCell; every kept byte is charged to the sheet's MemoryBudget.
 */
#include "worksheet_reader.h"

#include "cell_reference.h"
#include "cell_scanner.h"
#include "column_width.h"
#include "memory_budget.h"
#include "part_reading.h"
#include "rich_text.h"
#include "shared_parts.h"
#include "xml.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

namespace excel_model::detail {

namespace {

// Row numbers of a file are taken up to this, far beyond any sheet.
constexpr int64_t kMaxRowNumber = int64_t{1} << 40;
// The manual page breaks a sheet may have in each direction, as the application counts them.
constexpr std::size_t kMaxPageBreaks = 1026;
// Far more than the application lets a header or footer hold; the rest of a longer one is
// dropped.
constexpr std::size_t kMaxHeaderFooter = 4096;

// "2024-03-01T12:30:00" as the spreadsheet's serial day number in the workbook's date system.
std::optional<double> serialFromIsoDate(std::string_view text, bool dates1904) {
    // Text with no date part keeps these values and is read as a time alone.
    int year = 1899, month = 12, day = 30;
    double seconds = 0.0;
    // Reads `length` digits starting at `at`. Gives nullopt when the text is too short or
    // parseInteger refuses the digits.
    auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        if (at + length > text.size()) return std::nullopt;
        auto value = parseInteger(text.substr(at, length));
        if (!value) return std::nullopt;
        return static_cast<int>(*value);
    };
    std::size_t timeAt = 0;
    // A date needs at least ten characters with dashes at positions 4 and 7. A month outside 1..12
    // or a day outside 1..31 is refused.
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
        if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
        year = *y, month = *m, day = *d;
        // Exactly ten characters is a date alone. Otherwise a 'T' must follow the date, and the
        // time starts after it.
        if (text.size() == 10) timeAt = text.size();
        else if (text[10] == 'T') timeAt = 11;
        else return std::nullopt;
    }
    // A time is hh:mm:ss with colons at fixed places. The seconds may carry a fraction and a
    // trailing Z: '12:30:15.5Z' gives 43200 + 1800 + 15.5 = 45015.5 seconds.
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
    // Counts in 400-year eras of 146097 days, with March as the first month so the leap day falls
    // at the end of a year; 719468 is the day count from 0000-03-01 to 1970-01-01. Worked for
    // 1970-01-01: y is 1969, era 4, yoe 369, doy 306, doe 135080, so days is 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = int64_t{era} * 146097 + doe - 719468;
    // 1970-01-01 stays 25569 in the 1900 system and becomes 24107 in the 1904 one. 1900-01-01 is
    // day -25567, which gives 2 here and 1 after the correction below.
    double serial = static_cast<double>(days + 25569);  // 1970-01-01 is serial 25569
    if (dates1904) serial -= 1462;  // the 1904 system counts from 1 January 1904
    else if (serial < 61) serial -= 1;  // before the 1900 leap day the spreadsheet counts wrongly
    // The time of day adds its share of 86400 seconds, so noon adds 0.5.
    return serial + seconds / 86400.0;
}

}  // namespace

// Reads a worksheet part into a Worksheet (whose insides it may touch) and keeps the rest of
// the part's XML.
//
// Cells outside the grid: one that holds a value is refused, since the sheet could not hold it
// and a saved copy would lose it silently; one that only carries formatting is dropped, as are
// <col> ranges beyond XFD.
class WorksheetReader : public XmlHandler {
public:
    // The capture and the inline-text collector charge the sheet's MemoryBudget, the same one the
    // reader charges, so all kept text counts against one limit.
    WorksheetReader(Worksheet& sheet, WorksheetXml& xml, const std::string& sheetName, bool dates1904)
        : sheet_(sheet), budget_(sheet.shared_.budget), xml_(xml), sheetName_(sheetName), dates1904_(dates1904),
          capture_(budget_), inline_(budget_) {}

    void startElement(std::string_view name, XmlAttributes attributes) override {
        // depth_ is raised before any test, so every check below sees the depth of the element
        // just opened, with 1 being the root.
        ++depth_;
        if (depth_ == 1) {
            // The root's name and attributes are kept whole so the writer can reopen it with the
            // same namespaces and prefix.
            xml_.rootName = name;
            xml_.rootAttributes.clear();
            for (auto a = attributes; *a; a += 2) appendAttribute(xml_.rootAttributes, a[0], a[1]);
            budget_.charge(xml_.rootName.size() + xml_.rootAttributes.size());
            return;
        }
        // Everything inside a kept child goes to the capture. Only that child's direct children
        // (depth 3) are also read into the model.
        if (capturing_) {
            capture_.start(name, attributes);
            if (depth_ == 3) readCapturedChild(localName(name), attributes);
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
                // Every other top-level element is kept verbatim. The drawing's relationship id is
                // noted for the caller, and layout elements are read as they open.
                if (local == "drawing") {
                    if (const char* id = prefixedAttribute(attributes, "id")) drawingId_ = id;
                }
                readPageLayout(local, attributes);
                capturing_ = true;
                capture_.start(name, attributes);
                captureName_ = local;
            }
            return;
        }
        // Children of dimension are ignored. Dimension itself is neither captured nor stored, so
        // it never reaches xml_.children.
        if (skipping_) return;
        // Only col elements directly under cols describe columns; anything else there is ignored.
        if (inCols_ && depth_ == 3 && local == "col") {
            readColumn(attributes);
        } else if (inSheetData_) {
            startInSheetData(local, attributes);
        }
    }

    void endElement(std::string_view name) override {
        // depth_ still holds the closing element's depth here and is lowered only at the very end.
        if (capturing_) {
            // Closing a direct child of a kept element ends any header or footer text being
            // gathered.
            if (depth_ == 3) headerFooterText_ = nullptr;
            capture_.end(name);
            // When the kept top-level element closes, its page breaks are sorted and freed of
            // duplicates. Its XML is then appended to xml_.children in file order.
            if (depth_ == 2) {
                if (captureName_ == "rowBreaks" || captureName_ == "colBreaks") {
                    auto& breaks = captureName_ == "rowBreaks" ? sheet_.pageLayout_.rowBreaks
                                                               : sheet_.pageLayout_.columnBreaks;
                    std::sort(breaks.begin(), breaks.end());
                    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
                }
                budget_.charge(captureName_.size() + kNodeOverhead);
                xml_.children.emplace_back(captureName_, capture_.take());
                capturing_ = false;
            }
        } else if (depth_ == 2) {
            // Closing sheetData, cols or dimension clears all three flags, since only one of them
            // can be set at a time.
            inSheetData_ = inCols_ = skipping_ = false;
        } else if (inSheetData_) {
            endInSheetData(localName(name));
        }
        --depth_;
    }

    void characters(std::string_view text) override {
        // Text may arrive in several calls, so each destination appends to what it already holds.
        if (capturing_) {
            capture_.text(text);
            if (headerFooterText_) {
                // room is what remains below kMaxHeaderFooter, and it drops to zero once the text
                // is full. Later text is still captured for the XML but no longer added to the
                // model's header or footer.
                const std::size_t room = kMaxHeaderFooter - std::min(kMaxHeaderFooter, headerFooterText_->size());
                const std::string_view kept = text.substr(0, room);
                budget_.charge(kept.size());
                headerFooterText_->append(kept);
            }
        } else if (inValue_) {
            value_ += text;
            // A text result may run to kMaxRawText, any other value only to kMaxValueText.
            // failCell throws, so the second message is reached only for types other than str.
            if (value_.size() > (cellType_ == "str" ? kMaxRawText : kMaxValueText)) {
                if (cellType_ == "str") failCell("holds a text " + kTooLong);
                failCell("holds '" + excerpt(value_) + "', which is no value of its type");
            }
        } else if (inFormula_) {
            formulaText_ += text;
            if (formulaText_.size() > kMaxRawText) failCell("holds a formula " + kTooLong);
        } else if (inInline_) {
            // The collector returns false once its text would grow too long.
            if (!inline_.text(text)) failCell("holds a text " + kTooLong);
        }
    }

    const std::string& drawingId() const { return drawingId_; }

private:
    [[noreturn]] void fail(const std::string& what) const {
        // Every error names the sheet, cut short by excerpt.
        throw PartError("sheet '" + excerpt(sheetName_) + "': " + what);
    }
    [[noreturn]] void failCell(const std::string& what) const {
        fail("the cell " + cellReferenceText(cellRow_, column_) + " " + what);
    }

    // Elements that shape the sheet on screen and paper, read as they pass by to be kept.
    // Values out of the application's ranges are left at their defaults.
    void readPageLayout(std::string_view local, XmlAttributes attributes) {
        // Both helpers leave the field as it was when the attribute is missing, unparseable or out
        // of range.
        auto number = [&](const char* name, double& into, double low, double high) {
            if (const char* text = findAttribute(attributes, name))
                if (auto value = parseDouble(text); value && *value >= low && *value <= high) into = *value;
        };
        auto integer = [&](const char* name, int& into, int low, int high) {
            if (const char* text = findAttribute(attributes, name))
                if (auto value = parseInteger(text); value && *value >= low && *value <= high)
                    into = static_cast<int>(*value);
        };
        Worksheet::PageLayout& layout = sheet_.pageLayout_;
        if (local == "sheetFormatPr") {
            readSheetFormat(attributes);
        } else if (local == "pageMargins") {
            number("left", layout.leftMargin, 0, 49);
            number("right", layout.rightMargin, 0, 49);
            number("top", layout.topMargin, 0, 49);
            number("bottom", layout.bottomMargin, 0, 49);
            number("header", layout.headerMargin, 0, 49);
            number("footer", layout.footerMargin, 0, 49);
        } else if (local == "pageSetup") {
            const char* orientation = findAttribute(attributes, "orientation");
            // A missing orientation, or any value other than landscape, resets the layout to
            // portrait.
            layout.landscape = orientation && std::string_view(orientation) == "landscape";
            // Paper size codes from 1 up to the largest uint32_t are taken; zero, negatives and
            // unparseable text keep the previous code.
            if (const char* paper = findAttribute(attributes, "paperSize"))
                if (auto code = parseInteger(paper); code && *code > 0 && *code <= UINT32_MAX)
                    layout.paperSize = static_cast<uint32_t>(*code);
            integer("scale", layout.scale, 10, 400);
            integer("fitToWidth", layout.fitToWidth, 0, 32767);
            integer("fitToHeight", layout.fitToHeight, 0, 32767);
            const char* order = findAttribute(attributes, "pageOrder");
            layout.overThenDown = order && std::string_view(order) == "overThenDown";
            // firstPageNumber is set only when useFirstPageNumber is true. A missing or
            // out-of-range number then falls back to 1.
            if (isTrue(findAttribute(attributes, "useFirstPageNumber"))) {
                int first = 1;
                integer("firstPageNumber", first, -32768, 32767);
                layout.firstPageNumber = first;
            }
        } else if (local == "printOptions") {
            // Each absent print option reads as false.
            layout.gridLines = isTrue(findAttribute(attributes, "gridLines"));
            layout.headings = isTrue(findAttribute(attributes, "headings"));
            layout.horizontalCentered = isTrue(findAttribute(attributes, "horizontalCentered"));
            layout.verticalCentered = isTrue(findAttribute(attributes, "verticalCentered"));
        } else if (local == "headerFooter") {
            auto& headerFooter = layout.headerFooter;
            headerFooter.differentOddEven = isTrue(findAttribute(attributes, "differentOddEven"));
            headerFooter.differentFirst = isTrue(findAttribute(attributes, "differentFirst"));
            const char* scale = findAttribute(attributes, "scaleWithDoc");
            // scaleWithDoc and alignWithMargins default to true when absent; only a value that
            // isTrue rejects clears them.
            headerFooter.scaleWithDoc = !scale || isTrue(scale);
            const char* align = findAttribute(attributes, "alignWithMargins");
            headerFooter.alignWithMargins = !align || isTrue(align);
        }
    }

    // A child of a kept element that the model reads too: merged areas, page breaks, fit to
    // page, header and footer texts.
    void readCapturedChild(std::string_view local, XmlAttributes attributes) {
        Worksheet::PageLayout& layout = sheet_.pageLayout_;
        if (captureName_ == "mergeCells" && local == "mergeCell") {
            const char* ref = findAttribute(attributes, "ref");
            // A ref that parseBounds refuses is left out of mergedAreas_ but stays in the kept
            // XML.
            if (auto area = ref ? parseBounds(ref) : std::nullopt) {
                budget_.charge(sizeof(Worksheet::Bounds));
                sheet_.mergedAreas_.push_back(*area);
            }
        } else if (captureName_ == "sheetPr" && local == "pageSetUpPr") {
            layout.fitToPage = isTrue(findAttribute(attributes, "fitToPage"));
        } else if ((captureName_ == "rowBreaks" || captureName_ == "colBreaks") && local == "brk") {
            // Every break listed prints, whether the file marks it manual or not.
            const bool rows = captureName_ == "rowBreaks";
            std::vector<int32_t>& breaks = rows ? layout.rowBreaks : layout.columnBreaks;
            const char* id = findAttribute(attributes, "id");
            auto after = id ? parseInteger(id) : std::nullopt;
            // A break id is the row or column the break follows, so it runs from 1 to one less
            // than the last row or column. At most kMaxPageBreaks are taken per direction, counted
            // before endElement removes duplicates.
            if (after && *after >= 1 && *after < (rows ? Worksheet::kRows : Worksheet::kColumns) &&
                breaks.size() < kMaxPageBreaks) {
                budget_.charge(sizeof(int32_t));
                breaks.push_back(static_cast<int32_t>(*after));
            }
        } else if (captureName_ == "headerFooter") {
            auto& headerFooter = layout.headerFooter;
            // Maps each of the six text elements to the field its characters go to. Any other
            // child leaves headerFooterText_ null, so its text is only captured.
            const std::pair<std::string_view, std::string*> kTexts[] = {
                {"oddHeader", &headerFooter.oddHeader},     {"oddFooter", &headerFooter.oddFooter},
                {"evenHeader", &headerFooter.evenHeader},   {"evenFooter", &headerFooter.evenFooter},
                {"firstHeader", &headerFooter.firstHeader}, {"firstFooter", &headerFooter.firstFooter},
            };
            for (const auto& [element, text] : kTexts)
                if (local == element) headerFooterText_ = text;
        }
    }

    void readSheetFormat(XmlAttributes attributes) {
        // A height outside 0..409 keeps the sheet's previous default row height.
        if (const char* height = findAttribute(attributes, "defaultRowHeight")) {
            if (auto h = parseDouble(height); h && *h >= 0 && *h <= 409) sheet_.defaultRowHeight_ = *h;
        }
        // When defaultColWidth is present, whatever its value, baseColWidth is not read. Widths
        // outside 0..255 are ignored.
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
        // A missing style attribute means style 0.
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
        // A missing, unparseable or reversed range throws. A range starting past the last column
        // is dropped, and one running past it is cut at kColumns.
        if (!first || !last || *first < 1 || *last < *first) fail("a column range is malformed");
        if (*first > Worksheet::kColumns) return;
        const auto lastColumn = static_cast<int32_t>(std::min<int64_t>(*last, Worksheet::kColumns));
        // -1 marks a column with no width of its own, which the writer then fills from the sheet's
        // default width.
        double width = -1.0, fileWidth = -1.0;
        if (const char* w = findAttribute(attributes, "width")) {
            auto value = parseDouble(w);
            if (!value || *value < 0) fail("a column width is malformed");
            // width is in characters, capped at 255. fileWidth keeps the number as written, so
            // saving gives it back unchanged.
            width = std::min(255.0, charactersFromFileWidth(*value));
            fileWidth = *value;
        }
        const uint32_t style = styleIndex(findAttribute(attributes, "style"));
        const bool hidden = isTrue(findAttribute(attributes, "hidden"));
        // Attributes not listed here, hidden among them, are kept as text and written back as
        // read. customWidth is left out because the writer derives it from width.
        const std::string others =
            attributesExcept(attributes, {"min", "max", "width", "style", "customWidth"});
        budget_.charge(sizeof(ColumnInfo) + others.size() + kNodeOverhead);
        // Every column of the range gets a fresh ColumnInfo, replacing whatever an earlier
        // overlapping col had set.
        sheet_.columnInfo_.edit(static_cast<int32_t>(*first), lastColumn, [&](ColumnInfo& info) {
            info = ColumnInfo{width, fileWidth, style, hidden, others};
        });
    }

    void startInSheetData(std::string_view local, XmlAttributes attributes) {
        // Depth 3 is a row, depth 4 a cell, and depth 5 a cell's v, f or is. Deeper elements
        // matter only inside is.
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
                // The f element's attributes are kept as text to be written back as read.
                for (auto a = attributes; *a; a += 2) appendAttribute(formulaAttributes_, a[0], a[1]);
                const char* type = findAttribute(attributes, "t");
                const char* si = findAttribute(attributes, "si");
                // A formula joins a shared group only with t="shared" and an si; its group's
                // master is the cell whose f also has a ref. formulaIndex_ stays -1 for an
                // unshared formula or an si that does not parse.
                formulaShared_ = type && std::string_view(type) == "shared" && si;
                formulaIndex_ = formulaShared_ ? parseInteger(si).value_or(-1) : -1;
                formulaMaster_ = formulaShared_ && findAttribute(attributes, "ref");
                formulaArray_.reset();
                // An array formula keeps its range. An unparseable ref leaves formulaArray_ empty.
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
                // hasFormula_ and hasInline_ tell endCell that the cell had these children, even
                // empty ones.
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
        // A row without r follows the previous one. row_ starts at 0, so a first row without r
        // becomes row 1.
        int64_t row = row_ + 1;
        if (const char* r = findAttribute(attributes, "r")) {
            auto value = parseInteger(r);
            if (!value || *value < 1) fail("the row number '" + excerpt(r) + "' is malformed");
            row = *value;
        }
        // Far beyond the sheet, but with room to count on from without overflowing.
        row_ = std::min(row, kMaxRowNumber);
        // Cells without r count on from column 1 of this row.
        column_ = 0;
        // A row past the sheet still sets row_, so its cells are checked in endCell, but it stores
        // no settings.
        if (row > Worksheet::kRows) return;
        const std::string others =
            attributesExcept(attributes, {"r", "spans", "s", "customFormat"});
        const char* style = findAttribute(attributes, "s");
        const bool customFormat = isTrue(findAttribute(attributes, "customFormat"));
        // Settings are stored only for a row with a style, a custom format or any other attribute
        // (ht and hidden are among those), so plain rows take no entry.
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
        // Without r, a cell sits in the current row right after the previous cell.
        int64_t row = row_, column = column_ + 1;
        if (const char* r = findAttribute(attributes, "r")) {
            auto reference = parseCellReference(r);
            if (!reference) fail("the cell reference '" + excerpt(r) + "' is malformed");
            row = reference->first;
            column = reference->second;
        }
        // A cell without r that comes before any row element has row 0.
        if (row < 1) fail("a cell lies outside any row");
        column_ = column;
        // cellRow_ is the cell's own row, which its r may set apart from row_. column_ follows the
        // cell so that the next cell without r counts on from it.
        cellRow_ = row;
        // A cell with no t attribute is read as a number.
        cellType_ = "n";
        if (const char* t = findAttribute(attributes, "t")) cellType_ = t;
        cellStyle_ = styleIndex(findAttribute(attributes, "s"));
        value_.clear();
        inCell_ = true;
        hasFormula_ = hasInline_ = false;
    }

    void endCell() {
        inCell_ = false;
        // A value is text in v or an is element. A formula with no cached v does not count, so
        // outside the grid such a cell is dropped like a formatted one.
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
        // Each branch sets kind and payload: a string index for text, the bits of a double for
        // numbers, 0 or 1 for booleans, an ErrorValue for errors.
        if (cellType_ == "inlineStr") {
            // Without its <is> element the cell holds no text: it is blank.
            if (hasInline_) {
                auto text = inline_.takeText();
                if (!text) failCell("holds a text " + kTooLong);
                kind = CellKind::Text;
                // Inline text is interned like any other; the kInlineText form flag has the writer
                // put it back inline.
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
            // The index must already exist in the shared string table.
            if (!index || *index < 0 ||
                static_cast<uint64_t>(*index) >= sheet_.shared_.strings.size()) {
                failCell("refers to shared string " + excerpt(value_) + ", which does not exist");
            }
            kind = CellKind::Text;
            payload = static_cast<uint64_t>(*index);
        } else if (cellType_ == "str") {
            // A formula's text result is unescaped, checked against kMaxCellTextLength and
            // interned like other text.
            const std::string text = unescapeSpreadsheetText(value_);
            if (textLength(text) > kMaxCellTextLength) failCell("holds a text " + kTooLong);
            kind = CellKind::Text;
            payload = sheet_.shared_.strings.intern(text);
        } else if (cellType_ == "b") {
            kind = CellKind::Boolean;
            // Only '1' or 'true' is true; any other text reads as false.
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
        // Each chunk holds kChunkRows rows of one column, and i is this row's slot: row 1 is slot
        // 0, and row kChunkRows + 1 is slot 0 of the next chunk.
        const int32_t i = (row - 1) % kChunkRows;
        // present counts filled slots. A cell listed twice replaces the first one without counting
        // again, and the first one's formula is forgotten so it cannot outlive it.
        if (!(chunk.tag[i] & kPresent)) ++chunk.present;
        if (chunk.tag[i] & kFormula) sheet_.forgetFormula(row, column);
        chunk.tag[i] = kPresent | form | static_cast<uint8_t>(kind);
        // A cell with no value still takes a slot, which keeps its style.
        chunk.style[i] = cellStyle_;
        chunk.payload[i] = payload;
        if (hasFormula_) {
            budget_.charge(sizeof(Worksheet::Formula) + formulaAttributes_.size() + formulaText_.size() +
                           kNodeOverhead);
            chunk.tag[i] |= kFormula;
            // The formula strings are moved out; the next f element clears them before it is read.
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
    // row_ is the current row element's number, column_ the last cell's column and cellRow_ the
    // current cell's row. They are 64-bit so numbers past the grid can be held and reported.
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
    // Gathers the text of a cell's is element.
    RichTextCollector inline_;
    std::string* headerFooterText_ = nullptr;  // the header or footer whose text is being read
    std::string drawingId_;
};

// Only the drawing id is returned; everything else goes into sheet and xml as the part streams.
std::string readWorksheet(Worksheet& sheet, WorksheetXml& xml, const std::string& sheetName, bool dates1904,
                          ZipReader& zip) {
    WorksheetReader reader(sheet, xml, sheetName, dates1904);
    streamWorksheet(reader, xml.entry, zip);
    return reader.drawingId();
}

}  // namespace excel_model::detail
