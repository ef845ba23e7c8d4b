/*
 * Reads two small parts whole: a table's range, header flag and column names, and a pivot table's
 * location. TableReader needs a valid ref on the root element and throws otherwise. The pivot
 * reader takes the ref of a location element anywhere in the part, and the last one it meets
 * decides the result.
 */
#include "table_reader.h"

#include "cell_reference.h"
#include "part_reading.h"

namespace excel_model::detail {

namespace {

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
                // Any value other than "0" means a header row; without the attribute, Table's own
                // default stays.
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
    // A ref without a colon is a single cell: "A1" gives bounds whose first and last cell are both
    // A1. The last cell must lie within the sheet and must not come before the first on either
    // axis, so "B2:A3" fails.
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

class PivotLocationReader : public XmlHandler {
public:
    std::optional<Worksheet::Bounds> location;
    void startElement(std::string_view name, XmlAttributes attributes) override {
        if (localName(name) != "location") return;
        // Depth is not tracked, so a later location replaces an earlier one, and one whose ref
        // does not parse gives whatever parseBounds returns.
        if (const char* ref = findAttribute(attributes, "ref")) location = parseBounds(ref);
    }
    void endElement(std::string_view) override {}
    void characters(std::string_view) override {}
};

}  // namespace

Worksheet::Table readTable(const std::string& partName, const std::string& data) {
    TableReader reader;
    parseWhole(reader, partName, data);
    return std::move(reader.table);
}

std::optional<Worksheet::Bounds> readPivotLocation(const std::string& partName, const std::string& data) {
    PivotLocationReader reader;
    parseWhole(reader, partName, data);
    return reader.location;
}

}  // namespace excel_model::detail
