// The shared strings part ("xl/sharedStrings.xml"): the texts that cells refer to by index.
#pragma once

#include <string>

#include "memory_budget.h"
#include "string_pool.h"
#include "zip_reader.h"

namespace excel_model::detail {

// Streams the part into `pool`, charging it to `budget`.
void readSharedStrings(StringPool& pool, MemoryBudget& budget, ZipReader& zip, const std::string& partName);

}  // namespace excel_model::detail
