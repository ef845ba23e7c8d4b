// Reading member arguments as the application takes them. A value of the
// wrong type fails the call with DISP_E_TYPEMISMATCH naming its position.
#pragma once

#include <ole2.h>

#include <string>

#include "dispatch_object.h"

namespace excel_server {

// A text argument (VT_BSTR), UTF-16.
std::u16string textArgument(const Call& call, UINT index);
// A whole number: VT_I2, VT_I4, VT_UI1 or a floating value rounded to the
// nearest (halves to even). DISP_E_OVERFLOW beyond 32 bits.
LONG integerArgument(const Call& call, UINT index);
// A number of any numeric type.
double numberArgument(const Call& call, UINT index);
// A truth value: VT_BOOL, or a number (non-zero is true).
bool booleanArgument(const Call& call, UINT index);

// The same for a put's value.
double numberValue(const Call& call);
bool booleanValue(const Call& call);
std::u16string textValue(const Call& call);

}  // namespace excel_server
