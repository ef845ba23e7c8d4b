/*
 * Reads a relationship part into a map keyed by Id and turns relationship targets into part names
 * in the package. readRelationships feeds the whole part to RelationshipsReader, which acts only
 * on Relationship start elements. resolveTarget and relationshipsPartOf both use folderOf to find
 * a part's folder.
 */
#include "relationships_reader.h"

#include "package.h"
#include "part_reading.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace excel_model::detail {

namespace {

class RelationshipsReader : public XmlHandler {
public:
    Relationships byId;
    void startElement(std::string_view name, XmlAttributes attributes) override {
        if (localName(name) != "Relationship") return;
        const char* id = findAttribute(attributes, "Id");
        const char* type = findAttribute(attributes, "Type");
        const char* target = findAttribute(attributes, "Target");
        const char* mode = findAttribute(attributes, "TargetMode");
        // A Relationship lacking Id, Type or Target is skipped, and a repeated Id keeps the last
        // one. Only the TargetMode "External" marks a relationship as external.
        if (!id || !type || !target) return;
        byId[id] = Relationship{type, target, mode && std::string_view(mode) == "External"};
    }
    void endElement(std::string_view) override {}
    void characters(std::string_view) override {}
};

// The folder of a part, with its trailing slash ("xl/" for "xl/workbook.xml").
std::string folderOf(std::string_view part) {
    const auto slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

}  // namespace

Relationships readRelationships(const std::string& partName, const std::string& data) {
    RelationshipsReader reader;
    parseWhole(reader, partName, data);
    return std::move(reader.byId);
}

std::string resolveTarget(std::string_view sourcePart, std::string_view target) {
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it, so "%20" becomes a space while
        // "a%2" stays as written.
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
    // A leading '/' makes the target relative to the package root instead of the source's folder.
    std::string path = decoded.starts_with('/') ? decoded.substr(1) : folderOf(sourcePart) + decoded;
    std::vector<std::string> segments;
    std::size_t start = 0;
    // Empty and "." segments vanish, and a ".." above the root is dropped rather than refused.
    // From "xl/worksheets/sheet1.xml", the target "../media/./a.png" gives "xl/media/a.png".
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

// A part with no folder gets its relationships at "_rels/name.rels" in the root, since folderOf
// returns an empty string for it.
std::string relationshipsPartOf(std::string_view part) {
    const auto slash = part.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return folderOf(part) + "_rels/" + std::string(file) + ".rels";
}

}  // namespace excel_model::detail
