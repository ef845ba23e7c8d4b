// VARIANT: initialising, clearing, copying and converting.
#include <ole2.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <limits>
#include <string>

#include "text.h"

namespace {

// The value types this code knows; anything else is reported as a bad type.
bool isScalarType(VARTYPE vt) {
    switch (vt) {
        case VT_EMPTY:
        case VT_NULL:
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_ERROR:
        case VT_BOOL:
        case VT_UNKNOWN:
        case VT_UI1: return true;
        default: return false;
    }
}

// VT_EMPTY and VT_NULL cannot be array elements, while VT_VARIANT is accepted only as an element,
// never as a plain value.
bool isArrayElementType(VARTYPE vt) {
    return (isScalarType(vt) && vt != VT_EMPTY && vt != VT_NULL) || vt == VT_VARIANT;
}

bool isValidType(VARTYPE vt) {
    // A by-reference VARIANT is accepted whatever it points to, since clearing and copying never
    // follow the reference.
    if (vt & VT_BYREF) return true;
    // An array type is valid only if its element part is an array element type, so VT_ARRAY |
    // VT_EMPTY is rejected.
    if (vt & VT_ARRAY) return isArrayElementType(vt & ~VT_ARRAY);
    return isScalarType(vt);
}

// A number read from the whole text (blanks around it allowed): an optional
// sign, digits with an optional decimal point, an optional exponent.
HRESULT parseNumber(BSTR text, double* value) {
    const std::string narrow = ole::narrowBstr(text);
    size_t begin = narrow.find_first_not_of(" \t");
    size_t end = narrow.find_last_not_of(" \t");
    // Only spaces and tabs are trimmed; empty or all-blank text is not a number.
    if (begin == std::string::npos) return DISP_E_TYPEMISMATCH;
    // end is valid here because begin found a non-blank character.
    std::string number = narrow.substr(begin, end - begin + 1);
    bool negative = false;
    // number holds at least one character here. The sign is removed because from_chars rejects a
    // leading '+', and it is applied at the end.
    if (number[0] == '+' || number[0] == '-') {
        negative = number[0] == '-';
        number.erase(0, 1);
    }
    size_t i = 0;
    size_t digits = 0;
    while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i, ++digits;
    if (i < number.size() && number[i] == '.') {
        ++i;
        while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i, ++digits;
    }
    // A lone sign or point has no digits, so "-" and "." both fail here.
    if (digits == 0) return DISP_E_TYPEMISMATCH;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i, ++exponentDigits;
        // An exponent marker needs digits after it, so "1E" and "1E+" fail.
        if (exponentDigits == 0) return DISP_E_TYPEMISMATCH;
    }
    // Trailing characters fail the whole text: "0x1" stops after "0".
    if (i != number.size()) return DISP_E_TYPEMISMATCH;
    double result = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), result);
    if (ec == std::errc::result_out_of_range) {
        // Too small a magnitude is zero; too large overflows. from_chars
        // leaves the value unset here, so ask the C library which it was.
        static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
        // Without a C locale the direction cannot be told, so overflow is reported.
        if (!cLocale) return DISP_E_OVERFLOW;
        // For "1e999" strtod_l gives infinity and overflow is reported; for "1e-999" it gives
        // zero, which is kept.
        if (std::fabs(strtod_l(number.c_str(), nullptr, cLocale)) >= 1) return DISP_E_OVERFLOW;
        result = 0;
    } else if (ec != std::errc() || ptr != number.data() + number.size()) {
        return DISP_E_TYPEMISMATCH;
    }
    *value = negative ? -result : result;
    return S_OK;
}

// Folds only ASCII letters, so "TRUE" and "True" match "true"; the lengths must agree exactly.
bool equalsIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        char d = b[i];
        if (d >= 'A' && d <= 'Z') d = static_cast<char>(d - 'A' + 'a');
        if (c != d) return false;
    }
    return true;
}

// The source as a number, for conversion to a numeric type or a boolean.
HRESULT numberOf(const VARIANT* src, double* value) {
    switch (src->vt) {
        case VT_EMPTY: *value = 0; return S_OK;
        case VT_I2: *value = src->iVal; return S_OK;
        case VT_I4: *value = src->lVal; return S_OK;
        case VT_R4: *value = src->fltVal; return S_OK;
        case VT_R8: *value = src->dblVal; return S_OK;
        // Currency is a 64-bit integer in units of 1/10000, so -123456 reads as -12.3456.
        case VT_CY: *value = static_cast<double>(src->cyVal.int64) / 10000.0; return S_OK;
        case VT_DATE: *value = src->date; return S_OK;
        // Any nonzero boolean counts as true and reads as -1, matching VARIANT_TRUE.
        case VT_BOOL: *value = src->boolVal ? -1 : 0; return S_OK;
        case VT_UI1: *value = src->bVal; return S_OK;
        case VT_BSTR: {
            const std::string text = ole::narrowBstr(src->bstrVal);
            std::string trimmed = text;
            trimmed.erase(0, trimmed.find_first_not_of(" \t"));
            // For all-blank text the line above already emptied the string, and npos + 1 wraps to
            // 0, so nothing more is erased.
            trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
            if (equalsIgnoringCase(trimmed, "true")) {
                *value = -1;
                return S_OK;
            }
            if (equalsIgnoringCase(trimmed, "false")) {
                *value = 0;
                return S_OK;
            }
            // Parses the untrimmed text, which parseNumber trims itself.
            return parseNumber(src->bstrVal, value);
        }
        default: return DISP_E_TYPEMISMATCH;
    }
}

// Rounds half to even, as the platform does, within [low, high].
HRESULT toInteger(double value, double low, double high, long long* out) {
    // NaN fails as overflow, since no integer range holds it.
    if (std::isnan(value)) return DISP_E_OVERFLOW;
    const double below = std::floor(value);
    const double fraction = value - below;
    double rounded = below;
    // Only an exact half goes to the even neighbour: 2.5 has below 2, which is even, so it stays
    // 2; 3.5 rounds to 4; -2.5 has below -3, which is odd, so it rounds to -2. For infinity the
    // fraction is NaN, rounded stays infinite and the range check reports overflow.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0)) rounded = below + 1;
    // Bounds are checked after rounding, so 32767.4 fits I2 while 32767.5 rounds to 32768 and
    // overflows.
    if (rounded < low || rounded > high) return DISP_E_OVERFLOW;
    *out = static_cast<long long>(rounded);
    return S_OK;
}

std::string formatDouble(double value) {
    char buffer[64];
    // At most 15 significant digits in general form, so 0.1 prints as "0.1" and 1e20 as "1e+20".
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        // Upper-case exponent, giving "1E+20".
        if (c == 'e') c = 'E';
    }
    return text;
}

// Only the listed source types have text forms; VT_BOOL gives "True"/"False" with
// VARIANT_ALPHABOOL and "-1"/"0" otherwise.
HRESULT toText(const VARIANT* src, USHORT wFlags, std::string* text) {
    switch (src->vt) {
        case VT_EMPTY: text->clear(); return S_OK;
        case VT_I2: *text = std::to_string(src->iVal); return S_OK;
        case VT_I4: *text = std::to_string(src->lVal); return S_OK;
        case VT_UI1: *text = std::to_string(src->bVal); return S_OK;
        case VT_R4: *text = formatDouble(src->fltVal); return S_OK;
        case VT_R8: *text = formatDouble(src->dblVal); return S_OK;
        case VT_BOOL:
            if (wFlags & VARIANT_ALPHABOOL) {
                *text = src->boolVal ? "True" : "False";
            } else {
                *text = src->boolVal ? "-1" : "0";
            }
            return S_OK;
        default: return DISP_E_TYPEMISMATCH;
    }
}

// Converts into result, which holds nothing that needs freeing on failure.
HRESULT convert(const VARIANT* src, USHORT wFlags, VARTYPE vt, VARIANT* result) {
    // Starting from an empty result lets every failure path return without freeing anything.
    VariantInit(result);
    // Null and error values convert to nothing, not even VT_EMPTY or text.
    if (src->vt == VT_NULL || src->vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
    switch (vt) {
        // Any other source converts to an empty VARIANT.
        case VT_EMPTY: return S_OK;
        case VT_BSTR: {
            std::string text;
            const HRESULT hr = toText(src, wFlags, &text);
            if (FAILED(hr)) return hr;
            BSTR copy = ole::allocBstrFromNarrow(text.c_str());
            if (!copy) return E_OUTOFMEMORY;
            result->vt = VT_BSTR;
            result->bstrVal = copy;
            return S_OK;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            // Object targets accept only object sources, and a null object pointer fails rather
            // than producing a null interface.
            if (src->vt != VT_DISPATCH && src->vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
            IUnknown* object = src->punkVal;
            if (!object) return DISP_E_TYPEMISMATCH;
            void* interface = nullptr;
            // QueryInterface adds the reference that result then owns.
            const HRESULT hr = object->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &interface);
            // A success that still returns no interface is reported as E_NOINTERFACE.
            if (FAILED(hr) || !interface) return FAILED(hr) ? hr : E_NOINTERFACE;
            result->vt = vt;
            result->punkVal = static_cast<IUnknown*>(interface);
            return S_OK;
        }
        default: break;
    }
    // Every remaining target is numeric or boolean and goes through a double, so text, currency
    // and dates all convert via numberOf.
    double value;
    HRESULT hr = numberOf(src, &value);
    if (FAILED(hr)) return hr;
    long long integer;
    switch (vt) {
        case VT_I2:
            hr = toInteger(value, -32768.0, 32767.0, &integer);
            if (FAILED(hr)) return hr;
            result->iVal = static_cast<SHORT>(integer);
            break;
        case VT_I4:
            hr = toInteger(value, -2147483648.0, 2147483647.0, &integer);
            if (FAILED(hr)) return hr;
            result->lVal = static_cast<LONG>(integer);
            break;
        case VT_UI1:
            hr = toInteger(value, 0.0, 255.0, &integer);
            if (FAILED(hr)) return hr;
            result->bVal = static_cast<BYTE>(integer);
            break;
        case VT_R4:
            // Infinity passes through as float infinity; only finite values beyond the float range
            // overflow.
            if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
            result->fltVal = static_cast<float>(value);
            break;
        case VT_R8: result->dblVal = value; break;
        case VT_BOOL: result->boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
        default: return DISP_E_TYPEMISMATCH;
    }
    // vt is set last, so any failure above leaves result as VT_EMPTY.
    result->vt = vt;
    return S_OK;
}

}  // namespace

void VariantInit(VARIANTARG* pvarg) {
    if (!pvarg) return;
    // Zeroing the whole VARIANT also clears the union, so no old pointer remains.
    std::memset(pvarg, 0, sizeof(VARIANT));
    pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
    if (!pvarg) return E_INVALIDARG;
    const VARTYPE vt = pvarg->vt;
    // An unknown type is refused before anything is freed, leaving the VARIANT untouched.
    if (!isValidType(vt)) return DISP_E_BADVARTYPE;
    // By-reference values are not owned, so nothing they point to is freed.
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            const HRESULT hr = SafeArrayDestroy(pvarg->parray);
            // If the array cannot be destroyed, for example while locked, the VARIANT keeps its
            // array and type.
            if (FAILED(hr)) return hr;
        } else if (vt == VT_BSTR) {
            SysFreeString(pvarg->bstrVal);
        } else if ((vt == VT_DISPATCH || vt == VT_UNKNOWN) && pvarg->punkVal) {
            pvarg->punkVal->Release();
        }
    }
    // Leaves VT_EMPTY after freeing, so clearing twice frees nothing twice.
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
    if (!pvargDest || !pvargSrc) return E_INVALIDARG;
    // Copying onto itself must not clear first, which would free the value being copied.
    if (pvargDest == pvargSrc) return S_OK;
    const VARTYPE vt = pvargSrc->vt;
    if (!isValidType(vt)) return DISP_E_BADVARTYPE;
    // The destination's old contents are freed before the copy; if a later step fails, the
    // destination is left VT_EMPTY.
    HRESULT hr = VariantClear(pvargDest);
    if (FAILED(hr)) return hr;
    // Starts as a shallow copy, then replaces each owned pointer with one the copy owns.
    VARIANT copy = *pvargSrc;
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            copy.parray = nullptr;
            if (pvargSrc->parray) {
                hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
                if (FAILED(hr)) return hr;
            }
        } else if (vt == VT_BSTR && pvargSrc->bstrVal) {
            // Copies by byte length, so odd lengths and embedded zeros are kept exactly.
            copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal),
                                                 SysStringByteLen(pvargSrc->bstrVal));
            if (!copy.bstrVal) return E_OUTOFMEMORY;
        } else if ((vt == VT_DISPATCH || vt == VT_UNKNOWN) && pvargSrc->punkVal) {
            // Objects are not duplicated; one more reference is taken for the destination.
            pvargSrc->punkVal->AddRef();
        }
    }
    *pvargDest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    // A by-reference source is refused outright rather than followed.
    if (!isValidType(pvarSrc->vt) || (pvarSrc->vt & VT_BYREF)) return DISP_E_BADVARTYPE;
    // The same type is a plain deep copy, including arrays and objects.
    if (pvarSrc->vt == vt) return VariantCopy(pvargDest, pvarSrc);
    // Array targets of a valid type cannot be produced from another type; other non-scalar targets
    // are unknown types.
    if (!isScalarType(vt)) return (vt & VT_ARRAY) && isValidType(vt) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
    // An array cannot convert to a scalar.
    if (pvarSrc->vt & VT_ARRAY) return DISP_E_TYPEMISMATCH;
    VARIANT result;
    // Converting into a separate VARIANT first means that a failure leaves the destination
    // unchanged, and so the source too when both are the same VARIANT.
    const HRESULT hr = convert(pvarSrc, wFlags, vt, &result);
    if (FAILED(hr)) return hr;
    // The result is independent of the source, so clearing the destination
    // is safe even when it is the source.
    const HRESULT cleared = VariantClear(pvargDest);
    if (FAILED(cleared)) {
        // The converted value would otherwise leak.
        VariantClear(&result);
        return cleared;
    }
    *pvargDest = result;
    return S_OK;
}
