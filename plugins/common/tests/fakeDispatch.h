// A small automation object for the common pieces' tests: it records every
// call it gets and answers plainly (a new object for an object result, the
// number 42 for a value result), or fails a chosen member.
#pragma once

#include <afxdisp.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct RecordedCall {
    DISPID member;
    WORD kind;
    std::vector<COleVariant> arguments;  // in call order
    bool namedPut;                        // the last argument passed as DISPID_PROPERTYPUT
    bool resultAsked;
};

struct FakeWorld {
    std::vector<RecordedCall> calls;
    long liveObjects = 0;
    long outstandingReferences = 0;
    // When set, a call of this member fails with this status; DISP_E_EXCEPTION
    // comes with an exception description.
    DISPID failingMember = 0;
    HRESULT failure = S_OK;
    SCODE exceptionCode = 0;
    const char* exceptionDescription = "";
    // When set, the last release of each named object is logged here.
    std::vector<std::string>* releaseLog = nullptr;
    std::map<const void*, std::string> names;
};

class FakeDispatch final : public IDispatch {
public:
    // A new object with one reference.
    static FakeDispatch* create(std::shared_ptr<FakeWorld> world);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                     UINT* puArgErr) override;

    ULONG references() const { return references_; }

private:
    explicit FakeDispatch(std::shared_ptr<FakeWorld> world);
    ~FakeDispatch() = default;
    std::shared_ptr<FakeWorld> world_;
    ULONG references_ = 1;
};
