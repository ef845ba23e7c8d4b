// The framework's automation classes: the dispatch driver, variants, safe
// arrays and the two automation exceptions.
#pragma once

#include "afxwin.h"

// Argument type codes of InvokeHelper beyond the variant types.
#define VT_BSTRA 14
#define VT_BSTRT VT_BSTRA

// Parameter strings for InvokeHelper; concatenate one code per argument.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x0E"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"

// Failure of a framework automation operation; m_sc is the status.
class COleException : public CException {
public:
    COleException() = default;
    SCODE m_sc = S_OK;
};

// An exception that the automation server reported (DISP_E_EXCEPTION),
// carrying what the server filled into its EXCEPINFO.
class COleDispatchException : public CException {
public:
    COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode);

    WORD m_wCode;
    CString m_strDescription;
    DWORD m_dwHelpContext;
    CString m_strHelpFile;
    CString m_strSource;
    SCODE m_scError;
};

// Throws a new COleException holding sc.
[[noreturn]] void AFXAPI AfxThrowOleException(SCODE sc);

// Holds one IDispatch pointer of an automation object and calls its members.
class COleDispatchDriver {
public:
    COleDispatchDriver();
    // Holds lpDispatch, taking over the caller's reference when bAutoRelease.
    COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
    // Holds the same object with a reference of its own.
    COleDispatchDriver(const COleDispatchDriver& dispatchSrc);
    ~COleDispatchDriver();

    // Releases the object held, then holds the source's object with a
    // reference of its own.
    const COleDispatchDriver& operator=(const COleDispatchDriver& dispatchSrc);

    // Creates a new object of the class registered under lpszProgID and holds
    // its IDispatch. FALSE on any failure, the status in pError when given.
    BOOL CreateDispatch(LPCTSTR lpszProgID, COleException* pError = NULL);
    BOOL CreateDispatch(REFCLSID clsid, COleException* pError = NULL);
    // Releases the object held before, then holds lpDispatch.
    void AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
    // Gives up the pointer without releasing it.
    LPDISPATCH DetachDispatch();
    // Releases the object held (when auto-release) and leaves the driver empty.
    void ReleaseDispatch();

    // Calls member dwDispID of kind wFlags. pbParamInfo holds one type code per
    // argument that follows (VTS_*): narrow text (LPCSTR, passed as a BSTR
    // made for the call and freed after it), VARIANT (const VARIANT*, passed
    // unchanged), BOOL (int, passed as VT_BOOL -1 or 0), short, LONG, double,
    // LPDISPATCH, SCODE. A put passes its last argument as the named argument
    // DISPID_PROPERTYPUT. vtRet names the result's type and pvRet where it
    // goes: VT_EMPTY (none asked), VT_I2 short*, VT_I4 LONG*, VT_R8 double*,
    // VT_BOOL BOOL*, VT_ERROR SCODE*, VT_BSTR CString*, VT_DISPATCH
    // LPDISPATCH* (carrying one reference), VT_VARIANT VARIANT* (written over,
    // the caller clears it). Throws COleDispatchException* when the server
    // reports an exception and COleException* for every other failure.
    void AFX_CDECL InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                                ...);
    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                       va_list argList);

    LPDISPATCH m_lpDispatch;
    BOOL m_bAutoRelease;
};

// A VARIANT that clears itself.
class COleVariant : public tagVARIANT {
public:
    COleVariant();
    COleVariant(const VARIANT& varSrc);
    COleVariant(LPCVARIANT pSrc);
    COleVariant(const COleVariant& varSrc);
    // A BSTR widened from the narrow text.
    COleVariant(LPCTSTR lpszSrc);
    COleVariant(const CString& strSrc);
    // vtSrc VT_I2 or VT_BOOL.
    COleVariant(SHORT nSrc, VARTYPE vtSrc = VT_I2);
    // vtSrc VT_I4, VT_ERROR or VT_BOOL.
    COleVariant(LONG lSrc, VARTYPE vtSrc = VT_I4);
    COleVariant(double dblSrc);
    ~COleVariant();

    const COleVariant& operator=(const VARIANT& varSrc);
    const COleVariant& operator=(LPCVARIANT pSrc);
    const COleVariant& operator=(const COleVariant& varSrc);
    const COleVariant& operator=(LPCTSTR lpszSrc);
    const COleVariant& operator=(const CString& strSrc);
    const COleVariant& operator=(SHORT nSrc);
    const COleVariant& operator=(LONG lSrc);
    const COleVariant& operator=(double dblSrc);

    void Clear();
    // Takes over varSrc's value and leaves varSrc VT_EMPTY.
    void Attach(VARIANT& varSrc);
    // Gives the value away and becomes VT_EMPTY.
    VARIANT Detach();
    // Converts in place (or from pSrc); throws COleException* on failure.
    void ChangeType(VARTYPE vartype, LPVARIANT pSrc = NULL);

    operator LPVARIANT() { return this; }
    operator LPCVARIANT() const { return this; }
};

// A VARIANT holding a SAFEARRAY, destroyed with the object. Failures throw
// CMemoryException* when memory runs out and COleException* otherwise.
class COleSafeArray : public tagVARIANT {
public:
    COleSafeArray();
    COleSafeArray(const VARIANT& varSrc);
    COleSafeArray(const COleSafeArray& saSrc);
    ~COleSafeArray();

    COleSafeArray& operator=(const VARIANT& varSrc);
    COleSafeArray& operator=(const COleSafeArray& saSrc);

    // An array of dwDims dimensions with rgElements[i] elements each, all
    // lower bounds 0; every element starts empty (VT_EMPTY, 0, null).
    void Create(VARTYPE vtSrc, DWORD dwDims, DWORD* rgElements);
    void Create(VARTYPE vtSrc, DWORD dwDims, SAFEARRAYBOUND* rgsabounds);
    void Clear();
    void Destroy();
    void Attach(VARIANT& varSrc);
    VARIANT Detach();

    DWORD GetDim();
    DWORD GetElemSize();
    // iDimension counts from 1.
    void GetLBound(DWORD dwDim, LONG* pLBound);
    void GetUBound(DWORD dwDim, LONG* pUBound);
    // Indices in dimension order. See SafeArrayPutElement for pvData.
    void PutElement(LONG* rgIndices, void* pvData);
    void GetElement(LONG* rgIndices, void* pvData);
    void AccessData(void** ppvData);
    void UnaccessData();

    operator LPVARIANT() { return this; }
    operator LPCVARIANT() const { return this; }
};
