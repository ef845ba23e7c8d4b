// The styles part ("xl/styles.xml"): the cell formats, number format codes and fonts that the
// model keeps.
#pragma once

#include <string>

#include "memory_budget.h"
#include "styles.h"

namespace excel_model::detail {

// Loads the part's formats, codes and fonts into `styles`, charging them to `budget`.
void readStyles(Styles& styles, MemoryBudget& budget, const std::string& partName, const std::string& data);

}  // namespace excel_model::detail
