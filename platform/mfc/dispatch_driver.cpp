// COleDispatchDriver: holds one IDispatch reference and calls its members.
#include <afxdisp.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ole/text.h"

namespace {

// Frees on every path what the driver made for one call.
struct CallResources {
    // Holds the BSTRs built from VT_BSTRA arguments. They belong to the call, not to the caller.
    std::vector<BSTR> madeStrings;
    // Zero-initialized, so its string fields start null if Invoke fills nothing in.
    EXCEPINFO exception{};

    // Runs when the call returns and when it throws, so every exit frees the strings made for the
    // call.
    ~CallResources() {
        for (BSTR text : madeStrings) SysFreeString(text);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
};

// These are the result types that InvokeHelperV can store through pvRet. Any other type is
// rejected with DISP_E_BADVARTYPE before Invoke is called.
bool isResultType(VARTYPE vt) {
    switch (vt) {
        case VT_EMPTY:
        case VT_I2:
        case VT_I4:
        case VT_R8:
        case VT_BOOL:
        case VT_ERROR:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_VARIANT: return true;
        default: return false;
    }
}

// Runs the deferred fill-in first, so that the fields are complete. The strings are copied into
// the exception before CallResources frees the originals. If an allocation fails, the half-built
// exception is deleted and the memory exception is thrown in its place.
[[noreturn]] void throwDispatchException(EXCEPINFO& info) {
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    COleDispatchException* exception = nullptr;
    try {
        exception = new COleDispatchException(NULL, 0, info.wCode);
        exception->m_scError = info.scode;
        exception->m_strSource = ole::narrowBstr(info.bstrSource).c_str();
        exception->m_strDescription = ole::narrowBstr(info.bstrDescription).c_str();
        exception->m_strHelpFile = ole::narrowBstr(info.bstrHelpFile).c_str();
        exception->m_dwHelpContext = info.dwHelpContext;
    } catch (const std::bad_alloc&) {
        if (exception) exception->Delete();
        AfxThrowMemoryException();
    }
    throw exception;
}

}  // namespace

COleDispatchDriver::COleDispatchDriver() : m_lpDispatch(NULL), m_bAutoRelease(TRUE) {}

COleDispatchDriver::COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease)
    : m_lpDispatch(lpDispatch), m_bAutoRelease(bAutoRelease) {}

// AddRef gives the copy its own reference, so the copy always auto-releases, whatever the source's
// flag says.
COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& dispatchSrc)
    : m_lpDispatch(dispatchSrc.m_lpDispatch), m_bAutoRelease(TRUE) {
    if (m_lpDispatch) m_lpDispatch->AddRef();
}

COleDispatchDriver::~COleDispatchDriver() { ReleaseDispatch(); }

const COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& dispatchSrc) {
    if (this != &dispatchSrc) {
        // Take the new reference before letting go of the old one, in case
        // both name the same object.
        LPDISPATCH source = dispatchSrc.m_lpDispatch;
        if (source) source->AddRef();
        ReleaseDispatch();
        m_lpDispatch = source;
        m_bAutoRelease = TRUE;
    }
    return *this;
}

// A null ProgID fails with E_INVALIDARG. pError is optional and receives the status only when it
// is given.
BOOL COleDispatchDriver::CreateDispatch(LPCTSTR lpszProgID, COleException* pError) {
    CLSID clsid;
    const HRESULT hr = lpszProgID ? CLSIDFromProgID(ole::widen(lpszProgID).c_str(), &clsid) : E_INVALIDARG;
    if (FAILED(hr)) {
        if (pError) pError->m_sc = hr;
        return FALSE;
    }
    return CreateDispatch(clsid, pError);
}

// Asks for IUnknown, then queries for IDispatch; the IUnknown reference is released either way. A
// success that yields no dispatch pointer is reported as E_NOINTERFACE. On success the driver owns
// the reference and releases it itself.
BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid, COleException* pError) {
    LPUNKNOWN unknown = NULL;
    HRESULT hr = CoCreateInstance(clsid, NULL, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    LPDISPATCH dispatch = NULL;
    if (SUCCEEDED(hr)) {
        hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        unknown->Release();
    }
    if (FAILED(hr) || !dispatch) {
        if (pError) pError->m_sc = FAILED(hr) ? hr : E_NOINTERFACE;
        return FALSE;
    }
    AttachDispatch(dispatch, TRUE);
    return TRUE;
}

// Releases the current object, following the current flag, and then takes lpDispatch without an
// AddRef. The flag decides whether the driver releases it later.
void COleDispatchDriver::AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease) {
    ReleaseDispatch();
    m_lpDispatch = lpDispatch;
    m_bAutoRelease = bAutoRelease;
}

// Ownership of the reference passes to the caller: there is no Release here, and m_bAutoRelease is
// left unchanged.
LPDISPATCH COleDispatchDriver::DetachDispatch() {
    LPDISPATCH dispatch = m_lpDispatch;
    m_lpDispatch = NULL;
    return dispatch;
}

// The member is cleared before Release is called, so the driver never holds a pointer that has
// been released. Release happens only when auto release is set.
void COleDispatchDriver::ReleaseDispatch() {
    LPDISPATCH dispatch = m_lpDispatch;
    m_lpDispatch = NULL;
    if (dispatch && m_bAutoRelease) dispatch->Release();
}

// va_end runs on the exception path as well, and the exception is then thrown again.
void AFX_CDECL COleDispatchDriver::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                                const BYTE* pbParamInfo, ...) {
    va_list argList;
    va_start(argList, pbParamInfo);
    try {
        InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, argList);
    } catch (...) {
        va_end(argList);
        throw;
    }
    va_end(argList);
}

void COleDispatchDriver::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                       const BYTE* pbParamInfo, va_list argList) {
    // A call that cannot be made is a failure, never a silent success.
    if (!m_lpDispatch) AfxThrowOleException(E_UNEXPECTED);
    if (!isResultType(vtRet)) AfxThrowOleException(DISP_E_BADVARTYPE);
    if (vtRet != VT_EMPTY && !pvRet) AfxThrowOleException(E_POINTER);

    // pbParamInfo is a zero-terminated string of type codes, one byte per argument. A null pointer
    // means the call has no arguments.
    const char* codes = pbParamInfo ? reinterpret_cast<const char*>(pbParamInfo) : "";
    const size_t count = std::strlen(codes);
    CallResources resources;
    std::vector<VARIANT> arguments;
    try {
        // Reserving room now means a later push_back cannot fail after its BSTR has been
        // allocated, which would leave that string unowned.
        arguments.resize(count);
        resources.madeStrings.reserve(count);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    // The last argument goes first.
    for (size_t i = 0; i < count; ++i) {
        VARIANT& argument = arguments[count - 1 - i];
        VariantInit(&argument);
        switch (static_cast<unsigned char>(codes[i])) {
            case VT_I2:
                argument.vt = VT_I2;
                // Short and bool arguments arrive promoted to int through the variable arguments,
                // so they are read as int.
                argument.iVal = static_cast<SHORT>(va_arg(argList, int));
                break;
            case VT_I4:
                argument.vt = VT_I4;
                argument.lVal = va_arg(argList, LONG);
                break;
            case VT_R8:
                argument.vt = VT_R8;
                argument.dblVal = va_arg(argList, double);
                break;
            case VT_DISPATCH:
                argument.vt = VT_DISPATCH;
                argument.pdispVal = va_arg(argList, LPDISPATCH);
                break;
            case VT_ERROR:
                argument.vt = VT_ERROR;
                argument.scode = va_arg(argList, SCODE);
                break;
            case VT_BOOL:
                argument.vt = VT_BOOL;
                argument.boolVal = va_arg(argList, int) ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            case VT_VARIANT: {
                const VARIANT* value = va_arg(argList, const VARIANT*);
                if (!value) AfxThrowOleException(E_POINTER);
                // This is a shallow copy. The caller keeps ownership of the value, and it is never
                // cleared here.
                argument = *value;
                break;
            }
            case VT_BSTRA: {
                BSTR text = ole::allocBstrFromNarrow(va_arg(argList, LPCSTR));
                if (!text) AfxThrowMemoryException();
                resources.madeStrings.push_back(text);
                argument.vt = VT_BSTR;
                argument.bstrVal = text;
                break;
            }
            // An unknown code throws. Strings already made for earlier arguments are still freed
            // by resources.
            default: AfxThrowOleException(DISP_E_BADVARTYPE);
        }
    }

    // IDispatch requires a property put to name its value argument DISPID_PROPERTYPUT. This is
    // done only when there is at least one argument.
    DISPID namedPut = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{count ? arguments.data() : NULL, NULL, static_cast<UINT>(count), 0};
    if ((wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && count > 0) {
        parameters.rgdispidNamedArgs = &namedPut;
        parameters.cNamedArgs = 1;
    }

    VARIANT result;
    VariantInit(&result);
    UINT argumentError = 0;
    // A result variant is passed only when a value is wanted. The exception record goes into
    // resources so that its strings get freed.
    const HRESULT hr = m_lpDispatch->Invoke(dwDispID, IID_NULL, 0, wFlags, &parameters,
                                            vtRet == VT_EMPTY ? NULL : &result, &resources.exception,
                                            &argumentError);
    // DISP_E_EXCEPTION becomes a dispatch exception that carries the server's details. Any other
    // failure becomes an OLE exception with hr.
    if (FAILED(hr)) {
        VariantClear(&result);
        if (hr == DISP_E_EXCEPTION) throwDispatchException(resources.exception);
        AfxThrowOleException(hr);
    }
    if (vtRet == VT_EMPTY) return;

    // The result is converted in place when its type differs from vtRet. VT_VARIANT accepts
    // whatever type came back.
    if (vtRet != VT_VARIANT && result.vt != vtRet) {
        const HRESULT converted = VariantChangeType(&result, &result, 0, vtRet);
        if (FAILED(converted)) {
            VariantClear(&result);
            AfxThrowOleException(converted);
        }
    }
    switch (vtRet) {
        case VT_I2: *static_cast<SHORT*>(pvRet) = result.iVal; break;
        case VT_I4: *static_cast<LONG*>(pvRet) = result.lVal; break;
        case VT_R8: *static_cast<double*>(pvRet) = result.dblVal; break;
        // Any VARIANT_BOOL other than VARIANT_FALSE becomes TRUE.
        case VT_BOOL: *static_cast<BOOL*>(pvRet) = result.boolVal != VARIANT_FALSE; break;
        case VT_ERROR: *static_cast<SCODE*>(pvRet) = result.scode; break;
        // The text is narrowed before the variant is cleared, so the BSTR is freed before the
        // CString is assigned. On a bad_alloc the variant is cleared as well.
        case VT_BSTR: {
            std::string text;
            try {
                text = ole::narrowBstr(result.bstrVal);
            } catch (const std::bad_alloc&) {
                VariantClear(&result);
                AfxThrowMemoryException();
            }
            VariantClear(&result);
            *static_cast<CString*>(pvRet) = text.c_str();
            break;
        }
        // The caller owns the reference and the value from here.
        case VT_DISPATCH: *static_cast<LPDISPATCH*>(pvRet) = result.pdispVal; break;
        case VT_VARIANT: *static_cast<VARIANT*>(pvRet) = result; break;
        default: break;
    }
}
