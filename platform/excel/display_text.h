// The text a value shows under its number format, and the colour the format's
// section names for it. "General" (or no format) shows numbers at most 11
// characters wide (see number_text.h) and texts as they are. A section shows
// its number through date and time codes (date_text.h), as a fraction
// (fraction_text.h) or through digit placeholders (number_text.h); a section
// with "@" and no digits shows the number in General form. A number no
// section takes, and a date the workbook's date system cannot show (negative
// in the 1900 system, from the year 10000 on), show as a row of '#'.
#pragma once

#include <string>
#include <string_view>

namespace excel_server {

struct CellDisplay;  // cell_display.h

std::string generalNumberText(double value);
CellDisplay formattedNumber(double value, std::string_view format, bool dates1904);
// Through the format's text section ("@" for the text), else as it is.
CellDisplay formattedText(std::string_view text, std::string_view format);

// What a format makes of a number, judged by its first section: a date when
// it has date or time codes (elapsed time "[h]" included), currency when it
// shows a "$" (bare, escaped or quoted) or the symbol of a "[$symbol-locale]"
// tag, a plain number otherwise.
enum class NumberKind { Plain, Date, Currency };
NumberKind numberKind(std::string_view format);

}  // namespace excel_server
