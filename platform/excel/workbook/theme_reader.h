// The theme part ("xl/theme/theme1.xml"): the colours of its colour scheme, which styles name by
// index.
#pragma once

#include <string>

#include "colors.h"

namespace excel_model::detail {

// The scheme's colours; a colour the scheme leaves out or cannot say stays the default theme's.
ThemeColors readThemeColors(const std::string& partName, const std::string& data);

}  // namespace excel_model::detail
