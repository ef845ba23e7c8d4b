// Basic automation types: OLE text, BSTR, VARTYPE and the variant type codes.
#pragma once

#include "windef.h"

typedef char16_t OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
#define OLESTR(str) u##str

// A BSTR points at the first character; its length in bytes is stored in
// the four bytes before it, and a terminating zero follows the text.
typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;

// The build's text type is the narrow one (UTF-8 stands for the ANSI code page).
typedef char TCHAR;
typedef TCHAR* LPTSTR;
typedef const TCHAR* LPCTSTR;

typedef void* PVOID;
typedef WORD VARTYPE;
typedef SHORT VARIANT_BOOL;
// Days since 30 December 1899, the time of day as the fraction.
typedef double DATE;
// A currency amount: the value times 10,000, as a 64-bit integer.
typedef union tagCY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
} CY;
typedef LONG DISPID;
typedef DISPID MEMBERID;

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0fff
};
