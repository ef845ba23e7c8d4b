// Numbers shown as fractions: "# ?/?" a whole part and the nearest fraction
// with a one-digit denominator, "# ??/??" with up to two digits, "?/8" in
// eighths. Without a whole part ("?/?") the fraction holds the whole number.
// The numerator is aligned right and the denominator left in their
// placeholders; a whole number under "# ?/?" shows blanks for its fraction.
#pragma once

#include <string>

#include "number_format.h"

namespace excel_server {

// `magnitude` (not negative) under `section`, which holds a fraction's slash.
std::string fractionText(const FormatSection& section, double magnitude);

}  // namespace excel_server
