// COleVariant: a VARIANT that owns its value.
#include <afxdisp.h>

#include "mfc/check.h"
#include "ole/text.h"

using mfc::detail::check;

namespace {

// A null result from the narrow-to-BSTR conversion becomes the framework's memory exception, so a
// null BSTR is never stored.
BSTR newBstr(LPCTSTR text) {
    BSTR result = ole::allocBstrFromNarrow(text);
    if (!result) AfxThrowMemoryException();
    return result;
}

}  // namespace

COleVariant::COleVariant() { VariantInit(this); }

COleVariant::COleVariant(const VARIANT& varSrc) {
    VariantInit(this);
    check(VariantCopy(this, &varSrc));
}

// A null pointer leaves the variant VT_EMPTY rather than failing.
COleVariant::COleVariant(LPCVARIANT pSrc) {
    VariantInit(this);
    if (pSrc) check(VariantCopy(this, pSrc));
}

COleVariant::COleVariant(const COleVariant& varSrc) : tagVARIANT() {
    VariantInit(this);
    check(VariantCopy(this, &varSrc));
}

// bstrVal is set before vt, so if newBstr throws, vt is still VT_EMPTY.
COleVariant::COleVariant(LPCTSTR lpszSrc) {
    VariantInit(this);
    bstrVal = newBstr(lpszSrc);
    vt = VT_BSTR;
}

COleVariant::COleVariant(const CString& strSrc) : COleVariant(static_cast<LPCTSTR>(strSrc)) {}

// Only VT_BOOL and VT_I2 are accepted, and other types raise DISP_E_BADVARTYPE. For a bool, any
// nonzero value becomes VARIANT_TRUE, so 5 is stored as VARIANT_TRUE.
COleVariant::COleVariant(SHORT nSrc, VARTYPE vtSrc) {
    VariantInit(this);
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = nSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (vtSrc == VT_I2) {
        vt = VT_I2;
        iVal = nSrc;
    } else {
        AfxThrowOleException(DISP_E_BADVARTYPE);
    }
}

// Uses the same scheme for 32-bit values and also accepts VT_ERROR, which stores lSrc as the
// SCODE, as in the omitted-argument marker built from DISP_E_PARAMNOTFOUND.
COleVariant::COleVariant(LONG lSrc, VARTYPE vtSrc) {
    VariantInit(this);
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (vtSrc == VT_ERROR) {
        vt = VT_ERROR;
        scode = lSrc;
    } else if (vtSrc == VT_I4) {
        vt = VT_I4;
        lVal = lSrc;
    } else {
        AfxThrowOleException(DISP_E_BADVARTYPE);
    }
}

COleVariant::COleVariant(double dblSrc) {
    VariantInit(this);
    vt = VT_R8;
    dblVal = dblSrc;
}

COleVariant::~COleVariant() { VariantClear(this); }

const COleVariant& COleVariant::operator=(const VARIANT& varSrc) {
    if (static_cast<const VARIANT*>(this) != &varSrc) check(VariantCopy(this, &varSrc));
    return *this;
}

// Null clears the value, the same outcome as the null-pointer constructor.
const COleVariant& COleVariant::operator=(LPCVARIANT pSrc) {
    if (!pSrc) {
        Clear();
    } else if (static_cast<const VARIANT*>(this) != pSrc) {
        check(VariantCopy(this, pSrc));
    }
    return *this;
}

const COleVariant& COleVariant::operator=(const COleVariant& varSrc) {
    return operator=(static_cast<const VARIANT&>(varSrc));
}

const COleVariant& COleVariant::operator=(LPCTSTR lpszSrc) {
    // The new BSTR is made before Clear, so if allocation throws, the old value is still intact.
    BSTR text = newBstr(lpszSrc);
    Clear();
    vt = VT_BSTR;
    bstrVal = text;
    return *this;
}

const COleVariant& COleVariant::operator=(const CString& strSrc) { return operator=(static_cast<LPCTSTR>(strSrc)); }

const COleVariant& COleVariant::operator=(SHORT nSrc) {
    // Each numeric assignment clears first, so a BSTR, array or interface from the previous value
    // is released before the union is overwritten.
    Clear();
    vt = VT_I2;
    iVal = nSrc;
    return *this;
}

const COleVariant& COleVariant::operator=(LONG lSrc) {
    Clear();
    vt = VT_I4;
    lVal = lSrc;
    return *this;
}

const COleVariant& COleVariant::operator=(double dblSrc) {
    Clear();
    vt = VT_R8;
    dblVal = dblSrc;
    return *this;
}

void COleVariant::Clear() { check(VariantClear(this)); }

// Takes over varSrc without copying it. Clear releases the current value, and the source is set to
// VT_EMPTY so that only this object frees it.
void COleVariant::Attach(VARIANT& varSrc) {
    Clear();
    *static_cast<VARIANT*>(this) = varSrc;
    varSrc.vt = VT_EMPTY;
}

// The raw variant goes to the caller, who must clear it, and this object is marked empty.
VARIANT COleVariant::Detach() {
    VARIANT value = *this;
    vt = VT_EMPTY;
    return value;
}

void COleVariant::ChangeType(VARTYPE vartype, LPVARIANT pSrc) {
    // With no source the value is converted in place, with flags 0; a failed conversion goes to
    // check.
    check(VariantChangeType(this, pSrc ? pSrc : this, 0, vartype));
}
