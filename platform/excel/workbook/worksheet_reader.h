// Worksheet parts ("xl/worksheets/sheet1.xml"): cells, columns, rows and page layout into the
// model, and the rest of the part's XML kept for copies.
#pragma once

#include <string>

#include "package.h"
#include "workbook.h"
#include "zip_reader.h"

namespace excel_model::detail {

// Streams the part `xml.entry` into `sheet`; `dates1904` says how the workbook counts its days.
// Gives the id of the sheet's relationship to its drawing; empty when it has none.
std::string readWorksheet(Worksheet& sheet, WorksheetXml& xml, const std::string& sheetName, bool dates1904,
                   ZipReader& zip);

}  // namespace excel_model::detail
