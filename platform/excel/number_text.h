// Numbers shown in General form and through the digit placeholders of a
// format section (0 # ?, point, thousands and scaling commas, percent,
// exponent). Cells show at most 15 significant digits, and every rounding
// works on those digits (2.675 shows as 2.68 with "0.00").
#pragma once

#include <string>

#include "number_format.h"

namespace excel_server {

// General form, at most 11 characters: integers of up to 11 digits in full,
// other numbers rounded to fit, and numbers of 1e11 and above or below 1e-4
// in scientific form ("1.23457E+11", "1E-05").
std::string generalMagnitude(double magnitude);

// `magnitude` (not negative) under the placeholders of `section`.
std::string placeholderText(const FormatSection& section, double magnitude);

}  // namespace excel_server
