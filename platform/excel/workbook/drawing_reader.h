// A worksheet's drawing part ("xl/drawings/drawing1.xml"): the pictures placed on the sheet.
#pragma once

#include <string>
#include <vector>

#include "memory_budget.h"
#include "workbook.h"
#include "zip_reader.h"

namespace excel_model::detail {

// The pictures (xdr:pic) the drawing anchors to the sheet and prints with it, with their image
// parts as the drawing's relationships name them. Charts, shapes and pictures inside a group are
// not among them, nor hidden ones, ones that do not print with the sheet, ones whose place is
// malformed and ones whose image part is missing; a drawing that cannot be read has none.
// What they keep is charged to `budget`.
std::vector<Worksheet::Picture> readPictures(ZipReader& zip, const std::string& drawingPart, MemoryBudget& budget);

}  // namespace excel_model::detail
