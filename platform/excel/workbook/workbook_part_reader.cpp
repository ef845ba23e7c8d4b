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
            part.dates1904 = flag && (std::string_view(flag) == "1" || std::string_view(flag) == "true");
            return;
        }
        if (localName(name) == "definedName") {
            const char* definedName = findAttribute(attributes, "name");
            const char* sheet = findAttribute(attributes, "localSheetId");
            if (!definedName || std::string_view(definedName) != "_xlnm.Print_Area" || !sheet) return;
            const int64_t index = parseInteger(sheet).value_or(-1);
            if (index >= 0 && index < static_cast<int64_t>(kMaxSheets)) {
                printArea_ = &part.printAreas[static_cast<std::size_t>(index)];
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
        if (part.sheets.size() >= kMaxSheets) throw PartError("more than 4096 sheets");
        part.sheets.push_back({sheetName, id});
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

}  // namespace

WorkbookPart readWorkbookPart(const std::string& partName, const std::string& data) {
    WorkbookXmlReader reader;
    parseWhole(reader, partName, data);
    return std::move(reader.part);
}

}  // namespace excel_model::detail
