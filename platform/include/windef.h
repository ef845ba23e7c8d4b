// Basic Windows types with the platform's widths (LONG and DWORD stay 32 bits here).
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE
#define FAR
#define NEAR
#define CONST const
#define VOID void

#ifndef TRUE
// Guarded so that a definition made by an earlier header wins.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Fixed-width types keep DWORD, LONG and ULONG at 32 bits even where the host's long is 64 bits,
// so records built from them keep the platform's sizes.
typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::int16_t SHORT;
typedef std::uint16_t USHORT;
typedef int INT;
typedef unsigned int UINT;
typedef int BOOL;
typedef char CHAR;
typedef unsigned char UCHAR;
// UTF-16 code units; char16_t rather than wchar_t, which is 32 bits on many Unix hosts.
typedef char16_t WCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef std::int64_t LONGLONG;
typedef std::uint64_t ULONGLONG;
typedef std::uint64_t DWORDLONG;

// These follow the host's pointer width, so SIZE_T, WPARAM and LPARAM can carry a pointer.
typedef std::intptr_t INT_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef ULONG_PTR SIZE_T;
typedef ULONG_PTR DWORD_PTR;

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef void* LPVOID;
typedef const void* LPCVOID;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;

// Signed 32 bits: a failure code, whose high bit is set, reads as negative.
typedef LONG HRESULT;
typedef LONG SCODE;
typedef DWORD LCID;

// Handles are distinct pointer types, as in a STRICT build, so that one kind
// cannot be passed where another is expected.
#define DECLARE_HANDLE(name) \
    struct name##__;         \
    typedef struct name##__* name
// HANDLE stays void*, so HGLOBAL and HLOCAL pass freely for it, unlike the distinct DECLARE_HANDLE
// kinds.
typedef void* HANDLE;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;

// MAKEWORD(0x34, 0x12) is 0x1234; HIWORD(0x12345678) is 0x1234 and LOWORD gives 0x5678.
#define MAKEWORD(low, high) ((WORD)(((BYTE)(low)) | (((WORD)((BYTE)(high))) << 8)))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
