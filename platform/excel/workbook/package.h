// What a workbook keeps of the file it was read from, so that a saved copy carries every part
// the model does not hold unchanged: the file itself, open read-only, and where its parts are.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zip_reader.h"

namespace excel_model {
class Worksheet;
}

namespace excel_model::detail {

// A worksheet part without its cells, columns and dimension, which the model holds.
struct WorksheetXml {
    std::string entry;           // the ZIP entry
    std::string rootName;        // "worksheet", or with the file's prefix
    std::string rootAttributes;  // serialized, namespace declarations included
    // The other children of the root in file order: local name and serialized XML.
    std::vector<std::pair<std::string, std::string>> children;
    const Worksheet* sheet = nullptr;
};

struct SourceEntry {
    enum class Role {
        Keep,           // copied as it was (its compressed bytes)
        Worksheet,      // written from the model
        SharedStrings,  // written from the model's texts
        Styles,         // copied, or read again and written with the cell formats the model added
        Workbook,       // copied, or read again and marked for a full recalculation once cells changed
        ContentTypes,   // copied, or read again and written with parts added or dropped
        WorkbookRels,   // copied, or read again and written with relationships added or dropped
        CalcChain,      // dropped: the formula cells may have changed, and it is rebuilt on load
        Table,          // copied, or written anew once the model renamed its columns
    };
    std::string name;
    std::size_t index = 0;  // in the opened file
    Role role = Role::Keep;
    std::size_t worksheet = 0;  // Worksheet, Table: index into Package::worksheets
    std::size_t table = 0;      // Table: index into the worksheet's tables
};

// "xl/worksheets/_rels/sheet1.xml.rels" for "xl/worksheets/sheet1.xml".
std::string relationshipsPartOf(std::string_view part);

struct Package {
    std::unique_ptr<ZipReader> source;  // the opened file
    std::vector<SourceEntry> entries;  // in archive order
    std::vector<WorksheetXml> worksheets;
    std::string workbookPart;          // "xl/workbook.xml" usually
    std::string workbookRelsPart;
    std::string contentTypesPart;
    std::vector<std::string> calcChainRelationships;  // ids of the workbook's relationships to it
    bool hasStyles = false;
    bool hasSharedStrings = false;
};

}  // namespace excel_model::detail
