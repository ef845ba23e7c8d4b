// Widening and narrowing between the narrow text of the "ANSI code page"
// (UTF-8 here) and OLE's UTF-16. Invalid input becomes U+FFFD.
#pragma once

#include <ole2.h>

#include <string>
#include <string_view>

namespace ole {

std::u16string widen(std::string_view text);
std::string narrow(std::u16string_view text);

// A new BSTR holding the widened text (a null text gives an empty BSTR);
// null only when memory runs out.
BSTR allocBstrFromNarrow(const char* text);
// The narrowed text of a BSTR; a null BSTR is the empty text.
std::string narrowBstr(BSTR text);

}  // namespace ole
