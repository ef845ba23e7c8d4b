// Table parts ("xl/tables/table1.xml") and the location of pivot tables' reports.
#pragma once

#include <optional>
#include <string>

#include "workbook.h"

namespace excel_model::detail {

// A table part: its range, whether it has a header row, and its columns' names.
Worksheet::Table readTable(const std::string& partName, const std::string& data);

// The cells a pivot table's report takes: its <location ref>.
std::optional<Worksheet::Bounds> readPivotLocation(const std::string& partName, const std::string& data);

}  // namespace excel_model::detail
