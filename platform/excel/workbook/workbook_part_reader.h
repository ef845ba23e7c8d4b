// The workbook part ("xl/workbook.xml"): its sheet list, date system, print areas and print
// titles.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "workbook.h"

namespace excel_model::detail {

struct SheetEntry {
    std::string name;
    std::string relationshipId;
    SheetVisibility visibility = SheetVisibility::Visible;
};

struct WorkbookPart {
    std::vector<SheetEntry> sheets;
    bool dates1904 = false;
    // The texts of the print areas, by the position of their sheet in the list.
    std::map<std::size_t, std::string> printAreas;
    std::map<std::size_t, std::string> printTitles;
};

WorkbookPart readWorkbookPart(const std::string& partName, const std::string& data);

}  // namespace excel_model::detail
