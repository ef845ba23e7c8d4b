// COleSafeArray: a VARIANT holding a SAFEARRAY.
#include <afxdisp.h>

#include <new>
#include <vector>

#include "mfc/check.h"

using mfc::detail::check;

namespace {

// Gives the SAFEARRAY only when vt carries VT_ARRAY, so for a non-array value the SafeArray calls
// below get null rather than another union member read as an array.
SAFEARRAY* arrayOf(const VARIANT& v) { return (v.vt & VT_ARRAY) ? v.parray : nullptr; }

// Any variant without VT_ARRAY raises an OLE exception with DISP_E_TYPEMISMATCH before this object
// is changed.
void requireArray(const VARIANT& v) {
    if (!(v.vt & VT_ARRAY)) AfxThrowOleException(DISP_E_TYPEMISMATCH);
}

}  // namespace

COleSafeArray::COleSafeArray() { VariantInit(this); }

COleSafeArray::COleSafeArray(const VARIANT& varSrc) {
    // VariantCopy clears its destination before copying, so the destination must already be a
    // valid empty variant.
    VariantInit(this);
    requireArray(varSrc);
    check(VariantCopy(this, &varSrc));
}

COleSafeArray::COleSafeArray(const COleSafeArray& saSrc) : tagVARIANT() {
    VariantInit(this);
    check(VariantCopy(this, &saSrc));
}

COleSafeArray::~COleSafeArray() { VariantClear(this); }

COleSafeArray& COleSafeArray::operator=(const VARIANT& varSrc) {
    // Self-assignment is skipped, because VariantCopy would first clear the destination, and here
    // that is also the source.
    if (static_cast<const VARIANT*>(this) != &varSrc) {
        requireArray(varSrc);
        check(VariantCopy(this, &varSrc));
    }
    return *this;
}

COleSafeArray& COleSafeArray::operator=(const COleSafeArray& saSrc) {
    return operator=(static_cast<const VARIANT&>(saSrc));
}

void COleSafeArray::Create(VARTYPE vtSrc, DWORD dwDims, DWORD* rgElements) {
    // Zero dimensions or a null count array are rejected with E_INVALIDARG.
    if (dwDims == 0 || !rgElements) AfxThrowOleException(E_INVALIDARG);
    std::vector<SAFEARRAYBOUND> bounds;
    try {
        // A failed allocation becomes the framework's preallocated memory exception, so callers
        // only ever see framework exceptions.
        bounds.resize(dwDims);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    // Each count becomes a bound with lower bound 0, so counts {2, 3} give dimensions indexed 0..1
    // and 0..2.
    for (DWORD d = 0; d < dwDims; ++d) bounds[d] = {rgElements[d], 0};
    Create(vtSrc, dwDims, bounds.data());
}

void COleSafeArray::Create(VARTYPE vtSrc, DWORD dwDims, SAFEARRAYBOUND* rgsabounds) {
    if (dwDims == 0 || !rgsabounds) AfxThrowOleException(E_INVALIDARG);
    // The old value is released first; if SafeArrayCreate then fails, the object is left empty and
    // a memory exception is thrown.
    Clear();
    SAFEARRAY* created = SafeArrayCreate(vtSrc, dwDims, rgsabounds);
    if (!created) AfxThrowMemoryException();
    // vt joins VT_ARRAY with the element type, so VT_VARIANT becomes VT_ARRAY | VT_VARIANT, the
    // flag that arrayOf and requireArray test.
    vt = static_cast<VARTYPE>(VT_ARRAY | vtSrc);
    parray = created;
}

void COleSafeArray::Clear() { check(VariantClear(this)); }

void COleSafeArray::Destroy() {
    // Unlike Clear, this leaves a value that is not an array untouched.
    if (vt & VT_ARRAY) {
        check(SafeArrayDestroy(parray));
        VariantInit(this);
    }
}

void COleSafeArray::Attach(VARIANT& varSrc) {
    requireArray(varSrc);
    // The source's vt is set to VT_EMPTY after the bitwise copy, so clearing the source later
    // cannot free the array this object now holds.
    Clear();
    *static_cast<VARIANT*>(this) = varSrc;
    varSrc.vt = VT_EMPTY;
}

VARIANT COleSafeArray::Detach() {
    // The caller gets the raw variant and owns it, and this object is marked empty so its
    // destructor releases nothing.
    VARIANT value = *this;
    vt = VT_EMPTY;
    return value;
}

DWORD COleSafeArray::GetDim() { return SafeArrayGetDim(arrayOf(*this)); }

DWORD COleSafeArray::GetElemSize() { return SafeArrayGetElemsize(arrayOf(*this)); }

void COleSafeArray::GetLBound(DWORD dwDim, LONG* pLBound) {
    check(SafeArrayGetLBound(arrayOf(*this), dwDim, pLBound));
}

void COleSafeArray::GetUBound(DWORD dwDim, LONG* pUBound) {
    check(SafeArrayGetUBound(arrayOf(*this), dwDim, pUBound));
}

void COleSafeArray::PutElement(LONG* rgIndices, void* pvData) {
    check(SafeArrayPutElement(arrayOf(*this), rgIndices, pvData));
}

void COleSafeArray::GetElement(LONG* rgIndices, void* pvData) {
    check(SafeArrayGetElement(arrayOf(*this), rgIndices, pvData));
}

void COleSafeArray::AccessData(void** ppvData) { check(SafeArrayAccessData(arrayOf(*this), ppvData)); }

void COleSafeArray::UnaccessData() { check(SafeArrayUnaccessData(arrayOf(*this))); }
