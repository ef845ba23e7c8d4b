// The framework's core: CObject, exceptions, CString.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

#define AFXAPI
#define AFX_CDECL
#define AFX_NOVTABLE

class CObject {
public:
    virtual ~CObject() = default;

protected:
    CObject() = default;
};

// Framework exceptions are thrown as pointers and released by the catcher
// with Delete(), exactly once.
class CException : public CObject {
public:
    explicit CException(BOOL bAutoDelete = TRUE);
    ~CException() override;
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;

    // Frees the object when it was made to be freed (the framework's
    // preallocated memory exception is not).
    void Delete();

    BOOL m_bAutoDelete;
};

class CMemoryException : public CException {
public:
    explicit CMemoryException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
};

// Throws the framework's memory exception: a preallocated object that
// needs no memory to throw, and that Delete() leaves alone.
[[noreturn]] void AFXAPI AfxThrowMemoryException();

// Narrow text. Widened into a BSTR by AllocSysString.
class CString {
public:
    CString() = default;
    CString(const CString& src) = default;
    CString(LPCSTR psz);
    CString(LPCSTR pch, int nLength);
    CString(char ch, int nRepeat = 1);
    // Narrowing from OLE text (UTF-16).
    CString(LPCWSTR lpsz);
    ~CString() = default;

    CString& operator=(const CString& src) = default;
    CString& operator=(LPCSTR psz);
    CString& operator=(LPCWSTR lpsz);
    CString& operator=(char ch);
    CString& operator+=(const CString& src);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);

    int GetLength() const { return static_cast<int>(text_.size()); }
    BOOL IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    char GetAt(int nIndex) const { return text_[static_cast<size_t>(nIndex)]; }
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch) { text_[static_cast<size_t>(nIndex)] = ch; }
    operator LPCSTR() const { return text_.c_str(); }

    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    // Zero-based position of the first match, or -1.
    int Find(char ch, int nStart = 0) const;
    int Find(LPCSTR pszSub, int nStart = 0) const;

    void MakeUpper();
    void MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();

    void Format(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCSTR pszFormat, va_list args);

    // A buffer of at least nMinBufLength characters plus a terminating zero;
    // ReleaseBuffer ends the text at the given length, or at the first zero
    // when it is -1.
    LPSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);

    // A new BSTR holding the text widened from the ANSI code page; the
    // caller frees it with SysFreeString. Throws CMemoryException when out
    // of memory.
    BSTR AllocSysString() const;

private:
    std::string text_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCSTR b);
CString operator+(LPCSTR a, const CString& b);
CString operator+(const CString& a, char b);
bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCSTR b);
bool operator==(LPCSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCSTR b);
bool operator!=(LPCSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
