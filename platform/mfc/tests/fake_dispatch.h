// An automation object for the tests: it records every Invoke and answers as
// told, and it counts its references without ever freeing itself.
#pragma once

#include <afxdisp.h>

#include <string>
#include <vector>

#include "ole/text.h"

struct RecordedArgument {
    VARTYPE vt;
    double number;       // VT_I2, VT_I4, VT_R8, VT_BOOL, VT_ERROR
    std::string text;    // VT_BSTR
    BSTR bstr;           // the BSTR pointer as passed
    void* pointer;       // VT_DISPATCH, or the array of a VT_ARRAY
};

struct RecordedCall {
    DISPID member;
    WORD flags;
    std::vector<RecordedArgument> arguments;  // in rgvarg order (last argument first)
    std::vector<DISPID> named;
    bool resultAsked;
    long liveBstrsDuringCall;
};

class FakeDispatch final : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT*) override;

    // What the next calls answer.
    HRESULT answer = S_OK;
    VARIANT resultToGive{};  // copied into the result when one is asked
    // What an answer of DISP_E_EXCEPTION fills in; an empty text is given as
    // a null BSTR.
    WORD exceptionCode = 0;
    SCODE exceptionScode = 0;
    std::u16string exceptionSource, exceptionDescription, exceptionHelpFile;
    DWORD exceptionHelpContext = 0;

    long refs = 1;
    std::vector<RecordedCall> calls;
};
