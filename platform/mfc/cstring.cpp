// CString: narrow text over std::string.
#include <afx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ole/text.h"

namespace {

// Only ASCII letters change. Bytes of 0x80 and above are left as they are, so UTF-8 sequences
// survive MakeLower, MakeUpper and CompareNoCase.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// These are the six C whitespace characters; the Trim methods strip only these.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A negative start becomes 0 and a start past the end becomes the size, so substr and find never
// throw. For example, Mid(10) on "abc" starts at 3 and gives an empty string.
size_t clampedStart(int nFirst, size_t size) {
    return nFirst < 0 ? 0 : std::min(static_cast<size_t>(nFirst), size);
}

}  // namespace

CString::CString(LPCSTR psz) : text_(psz ? psz : "") {}

// Copies exactly nLength bytes, embedded zeros included. A null pointer or a length of zero or
// less gives an empty string.
CString::CString(LPCSTR pch, int nLength) : text_(pch && nLength > 0 ? std::string(pch, nLength) : std::string()) {}

// A repeat count of zero or less gives an empty string.
CString::CString(char ch, int nRepeat) : text_(nRepeat > 0 ? static_cast<size_t>(nRepeat) : 0, ch) {}

CString::CString(LPCWSTR lpsz) : text_(lpsz ? ole::narrow(lpsz) : std::string()) {}

CString& CString::operator=(LPCSTR psz) {
    text_ = psz ? psz : "";
    return *this;
}

CString& CString::operator=(LPCWSTR lpsz) {
    text_ = lpsz ? ole::narrow(lpsz) : std::string();
    return *this;
}

CString& CString::operator=(char ch) {
    text_.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& src) {
    text_ += src.text_;
    return *this;
}

CString& CString::operator+=(LPCSTR psz) {
    if (psz) text_ += psz;
    return *this;
}

CString& CString::operator+=(char ch) {
    text_ += ch;
    return *this;
}

// strcmp stops at the first zero byte, so text with an embedded zero is compared only up to that
// byte. A null psz is compared as empty text.
int CString::Compare(LPCSTR psz) const { return std::strcmp(text_.c_str(), psz ? psz : ""); }

// Compares the lowered bytes as unsigned values, so bytes of 0x80 and above sort after ASCII. For
// example, "abc" against "ABD" differs at 'c' and 'd' and returns -1. The loop ends when both
// strings reach their terminators together.
int CString::CompareNoCase(LPCSTR psz) const {
    const char* a = text_.c_str();
    const char* b = psz ? psz : "";
    for (;; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(lowerAscii(*a));
        const unsigned char y = static_cast<unsigned char>(lowerAscii(*b));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

CString CString::Mid(int nFirst) const {
    CString result;
    result.text_ = text_.substr(clampedStart(nFirst, text_.size()));
    return result;
}

// A count of zero or less gives an empty result. A count that runs past the end is cut short by
// substr.
CString CString::Mid(int nFirst, int nCount) const {
    CString result;
    if (nCount > 0) result.text_ = text_.substr(clampedStart(nFirst, text_.size()), static_cast<size_t>(nCount));
    return result;
}

CString CString::Left(int nCount) const {
    CString result;
    if (nCount > 0) result.text_ = text_.substr(0, static_cast<size_t>(nCount));
    return result;
}

// The count is limited to the length, so Right(5) on "abc" returns "abc".
CString CString::Right(int nCount) const {
    CString result;
    if (nCount > 0) {
        const size_t count = std::min(static_cast<size_t>(nCount), text_.size());
        result.text_ = text_.substr(text_.size() - count);
    }
    return result;
}

// Returns -1 when the character is not found, and also when nStart is at or past the end.
int CString::Find(char ch, int nStart) const {
    const size_t at = text_.find(ch, clampedStart(nStart, text_.size()));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCSTR pszSub, int nStart) const {
    if (!pszSub) return -1;
    const size_t at = text_.find(pszSub, clampedStart(nStart, text_.size()));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

void CString::MakeUpper() { std::transform(text_.begin(), text_.end(), text_.begin(), upperAscii); }

void CString::MakeLower() { std::transform(text_.begin(), text_.end(), text_.begin(), lowerAscii); }

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < text_.size() && isBlank(text_[i])) ++i;
    text_.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    size_t n = text_.size();
    while (n > 0 && isBlank(text_[n - 1])) --n;
    text_.resize(n);
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

void CString::Format(LPCSTR pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

// The first vsnprintf only measures, and it works on a copy because a va_list can be read only
// once. The buffer holds one extra byte for the terminator, and resize drops that byte. For
// example, "%d" with 42 measures 2 and writes into 3 bytes. A negative measure, an encoding error,
// leaves the string empty.
void CString::FormatV(LPCSTR pszFormat, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, pszFormat, measure);
    va_end(measure);
    if (length < 0) {
        text_.clear();
        return;
    }
    std::string formatted(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(formatted.data(), formatted.size(), pszFormat, args);
    formatted.resize(static_cast<size_t>(length));
    text_ = std::move(formatted);
}

// The buffer grows to nMinBufLength, padded with zero bytes, and never shrinks. After writing
// through the pointer, call ReleaseBuffer to set the real length.
LPSTR CString::GetBuffer(int nMinBufLength) {
    if (nMinBufLength > 0 && static_cast<size_t>(nMinBufLength) > text_.size()) {
        text_.resize(static_cast<size_t>(nMinBufLength));
    }
    return text_.data();
}

// A negative length keeps the text up to the first zero byte. Any other length is capped at the
// current size, so this call can shorten the string but never lengthen it.
void CString::ReleaseBuffer(int nNewLength) {
    if (nNewLength < 0) {
        text_.resize(std::strlen(text_.c_str()));
    } else {
        text_.resize(std::min(static_cast<size_t>(nNewLength), text_.size()));
    }
}

// The caller owns the returned BSTR and frees it with SysFreeString. An allocation failure throws
// the memory exception instead of returning null.
BSTR CString::AllocSysString() const {
    const std::u16string wide = ole::widen(text_);
    BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!text) AfxThrowMemoryException();
    return text;
}

CString operator+(const CString& a, const CString& b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, LPCSTR b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(LPCSTR a, const CString& b) {
    CString result(a);
    result += b;
    return result;
}

CString operator+(const CString& a, char b) {
    CString result(a);
    result += b;
    return result;
}

// The length check is needed because Compare stops at an embedded zero. The LPCSTR overloads have
// no length to check, so they compare only up to the first zero.
bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0 && a.GetLength() == b.GetLength(); }
bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
bool operator!=(LPCSTR a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
