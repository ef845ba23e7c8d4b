// The styles part ("xl/styles.xml"): the cell formats, number format codes, fonts, fills and
// borders that the model keeps.
#pragma once

#include <string>

#include "colors.h"
#include "memory_budget.h"
#include "styles.h"

namespace excel_model::detail {

// Loads the part's formats, codes, fonts, fills and borders into `styles`, charging them to
// `budget`; colours resolved with the theme's colours and the part's palette.
void readStyles(Styles& styles, MemoryBudget& budget, const std::string& partName, const std::string& data,
                const ThemeColors& theme);

}  // namespace excel_model::detail
