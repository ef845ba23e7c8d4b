/*
 * Reads the workbook part's XML into a WorkbookPart by passing a WorkbookXmlReader to parseWhole
 * and moving out the result. The handler records the 1904 date flag, appends one SheetEntry per
 * sheet element in document order, and collects the text of print-area and print-titles defined
 * names keyed by their localSheetId. That text arrives through characters() between a definedName
 * start tag and the next end tag, which is why startElement leaves nameText_ pointing into a map
 * entry.
 */
#include "workbook_part_reader.h"

#include "part_reading.h"

namespace excel_model::detail {

namespace {

class WorkbookXmlReader : public XmlHandler {
public:
    WorkbookPart part;

    void startElement(std::string_view name, XmlAttributes attributes) override {
        if (localName(name) == "workbookPr") {
            const char* flag = findAttribute(attributes, "date1904");
            // Only "1" or "true" count; an absent attribute or any other value leaves the flag
            // false.
            part.dates1904 = flag && (std::string_view(flag) == "1" || std::string_view(flag) == "true");
            return;
        }
        if (localName(name) == "definedName") {
            const char* definedName = findAttribute(attributes, "name");
            const char* sheet = findAttribute(attributes, "localSheetId");
            // A name without localSheetId is skipped, as is any name other than the two print
            // names below.
            if (!definedName || !sheet) return;
            const std::string_view nameText = definedName;
            auto* texts = nameText == "_xlnm.Print_Area"     ? &part.printAreas
                          : nameText == "_xlnm.Print_Titles" ? &part.printTitles
                                                             : nullptr;
            // An unparsable id becomes -1 and fails the range check, so nothing is collected; a
            // second name for the same sheet replaces the first, because operator[] finds the same
            // entry and it is cleared.
            const int64_t index = parseInteger(sheet).value_or(-1);
            if (texts && index >= 0 && index < static_cast<int64_t>(kMaxSheets)) {
                nameText_ = &(*texts)[static_cast<std::size_t>(index)];
                nameText_->clear();
            }
            return;
        }
        if (localName(name) != "sheet") return;
        const char* sheetName = findAttribute(attributes, "name");
        const char* id = prefixedAttribute(attributes, "id");
        if (!sheetName || !id) throw PartError("a sheet of the workbook has no name or no part");
        if (part.sheets.size() >= kMaxSheets) throw PartError("more than 4096 sheets");
        const char* state = findAttribute(attributes, "state");
        const std::string_view stateText = state ? state : "";
        part.sheets.push_back({sheetName, id,
                               stateText == "hidden"       ? SheetVisibility::Hidden
                               : stateText == "veryHidden" ? SheetVisibility::VeryHidden
                                                           : SheetVisibility::Visible});
    }
    void endElement(std::string_view) override { nameText_ = nullptr; }
    void characters(std::string_view text) override {
        if (!nameText_) return;
        // A print area or print titles are a short list of ranges; anything longer is none.
        if (nameText_->size() + text.size() > 4096) {
            nameText_->clear();
            nameText_ = nullptr;
        } else {
            *nameText_ += text;
        }
    }

private:
    std::string* nameText_ = nullptr;  // of the defined name being read
};

}  // namespace

WorkbookPart readWorkbookPart(const std::string& partName, const std::string& data) {
    WorkbookXmlReader reader;
    parseWhole(reader, partName, data);
    return std::move(reader.part);
}

}  // namespace excel_model::detail
