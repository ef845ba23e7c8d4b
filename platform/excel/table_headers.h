// Tables name their columns after their header cells: a write or clear there renames them.
#pragma once

#include "objects.h"
#include "workbook/workbook.h"

namespace excel_server {

// After a write or clear of `block`, names the columns of every table whose header row it
// touched as the application does: a header cell left empty gets "Column<n>" (n its place in
// the table), a written one gives the text it shows, and a name taken already gets the
// lowest number from 2 on that makes it unique. The header cell then holds the name as a text.
// `dates1904`: the workbook's date system, for dates shown in header cells.
void renameTableColumns(excel_model::Worksheet& sheet, const Block& block, bool dates1904);

}  // namespace excel_server
