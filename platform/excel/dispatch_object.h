// The common part of every object of the application: reference counting,
// the IDispatch entry, argument checks, the journal and injected failures.
#pragma once

#include <ole2.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "application_state.h"

namespace excel_server {

struct Member {
    DISPID id;
    WORD kind;         // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
    const char* name;  // "Range.Value"
    UINT required;     // positional arguments that must be given
    UINT optional;     // positional arguments after them that may be left out
};

class DispatchObject;

// One member call as the handler sees it: positional arguments in call
// order (a put's value is not among them) and where the result goes.
class Call {
public:
    Call(DISPPARAMS& params, UINT positional, VARIANT* result);

    UINT count() const { return positional_; }
    // Null when the argument is left out, by position or as DISP_E_PARAMNOTFOUND.
    const VARIANT* argument(UINT index) const;
    // The position of argument `index` in rgvarg, for puArgErr.
    int slot(UINT index) const { return static_cast<int>(params_.cArgs - 1 - index); }
    const VARIANT& putValue() const { return params_.rgvarg[0]; }

    // Hands an object carrying one reference to the caller (or releases it
    // when no result was asked for).
    void returnObject(DispatchObject* object);
    // Takes over `value` as the result (or clears it when none was asked for).
    void returnValue(VARIANT& value);

private:
    DISPPARAMS& params_;
    UINT positional_;
    VARIANT* result_;
};

class DispatchObject : public IDispatch {
public:
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    const char* kind() const { return kind_; }
    int id() const { return id_; }
    ULONG references() const { return references_; }
    const ApplicationState& application() const { return *application_; }

protected:
    // The new object carries one reference.
    DispatchObject(const char* kind, std::shared_ptr<ApplicationState> application);
    virtual ~DispatchObject();

    virtual std::span<const Member> members() const = 0;
    // False once the object's application quit or its workbook closed.
    virtual bool connected() const { return !application_->quit; }
    // Carries out the member; throws CallFailure or ExcelException.
    virtual void invoke(const Member& member, Call& call) = 0;

    ApplicationState& state() { return *application_; }
    const std::shared_ptr<ApplicationState>& sharedState() const { return application_; }

private:
    const char* kind_;
    int id_;
    ULONG references_ = 1;
    std::shared_ptr<ApplicationState> application_;
};

}  // namespace excel_server
