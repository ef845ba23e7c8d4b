// Numbers shown through the date and time codes of a format section, as days
// counted by the workbook's date system: from 1 January 1900 (serial 1, with
// the 29 February 1900 that the system counts and the calendar lacks, and
// serial 0 as "0 January 1900"), or from 1 January 1904 (serial 0).
//
// Codes: y yy (two digits) yyyy, m mm mmm mmmm mmmmm, d dd ddd dddd, h hh,
// m mm as minutes after an hour or before a second, s ss, fractions of a
// second (ss.0 to ss.000), AM/PM and A/P, elapsed [h] [m] [s]. The time is
// rounded to the shown fraction of a second (to whole seconds without one)
// before it is split, so 23:59:59.6 shows as the next day's 0:00:00.
#pragma once

#include <optional>
#include <string>

#include "number_format.h"

namespace excel_server {

// `serial` is not negative; nothing when it names a day from the year 10000 on.
std::optional<std::string> dateTimeText(const FormatSection& section, double serial, bool dates1904);

}  // namespace excel_server
