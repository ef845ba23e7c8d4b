/*
 * Converts the VARIANT arguments of a Call into the UTF-16 text, 32-bit integers, doubles and
 * truth values that members take. Each public reader first requires the argument to be present,
 * then converts it. Any failure is thrown as a CallFailure carrying the argument's rgvarg slot,
 * which Invoke turns into its HRESULT and puArgErr. Put values are read from rgvarg[0], so slot 0
 * is reported for them.
 */
#include "arguments.h"

#include <cmath>

#include "failures.h"

namespace excel_server {

namespace {

// Only these five numeric types convert; VT_BOOL, VT_BSTR and every other type give false.
bool numberOf(const VARIANT& value, double& number) {
    switch (value.vt) {
    case VT_I2: number = value.iVal; return true;
    case VT_I4: number = value.lVal; return true;
    case VT_UI1: number = value.bVal; return true;
    case VT_R4: number = value.fltVal; return true;
    case VT_R8: number = value.dblVal; return true;
    default: return false;
    }
}

double number(const VARIANT& value, int slot) {
    double result = 0;
    if (!numberOf(value, result)) throw CallFailure{DISP_E_TYPEMISMATCH, slot};
    return result;
}

bool boolean(const VARIANT& value, int slot) {
    // Any boolVal other than VARIANT_FALSE counts as true; other types go through number, so 0.0
    // is false and 2 is true.
    if (value.vt == VT_BOOL) return value.boolVal != VARIANT_FALSE;
    return number(value, slot) != 0.0;
}

std::u16string text(const VARIANT& value, int slot) {
    if (value.vt != VT_BSTR) throw CallFailure{DISP_E_TYPEMISMATCH, slot};
    // A null BSTR reads as empty text.
    if (!value.bstrVal) return {};
    return std::u16string(value.bstrVal, SysStringLen(value.bstrVal));
}

// Only called for arguments the member requires or has checked for.
const VARIANT& present(const Call& call, UINT index) {
    const VARIANT* value = call.argument(index);
    if (!value) throw CallFailure{DISP_E_PARAMNOTOPTIONAL, call.slot(index)};
    return *value;
}

}  // namespace

std::u16string textArgument(const Call& call, UINT index) { return text(present(call, index), call.slot(index)); }

LONG integerArgument(const Call& call, UINT index) {
    const VARIANT& value = present(call, index);
    if (value.vt == VT_I4) return value.lVal;
    // Under the default rounding mode nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives
    // 4.
    double rounded = std::nearbyint(number(value, call.slot(index)));
    // The negated range test also fails NaN; 2147483647.5 rounds to 2147483648 and overflows.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) throw CallFailure{DISP_E_OVERFLOW, call.slot(index)};
    return static_cast<LONG>(rounded);
}

double numberArgument(const Call& call, UINT index) { return number(present(call, index), call.slot(index)); }

bool booleanArgument(const Call& call, UINT index) { return boolean(present(call, index), call.slot(index)); }

double numberValue(const Call& call) { return number(call.putValue(), 0); }
bool booleanValue(const Call& call) { return boolean(call.putValue(), 0); }
std::u16string textValue(const Call& call) { return text(call.putValue(), 0); }

}  // namespace excel_server
