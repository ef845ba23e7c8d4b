/*
 * Implements IDispatch once for every object of the application. Invoke finds the member by DISPID
 * and call kind and journals the call. It then checks the interface, parameters, injected
 * failures, connection, named arguments and argument count, in that order, and only then hands a
 * Call to the subclass's invoke. Errors thrown by the handler are mapped back to an HRESULT,
 * puArgErr or EXCEPINFO. Construction and destruction report to the bookkeeping, and Release
 * deletes the object when its count reaches zero.
 */
#include "dispatch_object.h"

#include "bookkeeping.h"
#include "failures.h"
#include "ole/text.h"

namespace excel_server {

namespace {

constexpr char16_t kSource[] = u"Microsoft Excel";

void fillException(EXCEPINFO* info, SCODE scode, WORD code, const std::string& description) {
    if (!info) return;
    *info = EXCEPINFO{};
    info->wCode = code;
    info->scode = scode;
    info->bstrSource = SysAllocString(kSource);
    info->bstrDescription = ole::allocBstrFromNarrow(description.c_str());
}

// A left-out optional argument arrives as VT_ERROR holding DISP_E_PARAMNOTFOUND.
bool isOmitted(const VARIANT& value) { return value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND; }

}  // namespace

Call::Call(DISPPARAMS& params, UINT positional, VARIANT* result)
    : params_(params), positional_(positional), result_(result) {}

const VARIANT* Call::argument(UINT index) const {
    // For a put, positional_ excludes the value, so the value cannot be read as an argument.
    if (index >= positional_) return nullptr;
    // rgvarg is in reverse order: with three arguments, index 0 is rgvarg[2].
    const VARIANT& value = params_.rgvarg[params_.cArgs - 1 - index];
    return isOmitted(value) ? nullptr : &value;
}

void Call::returnObject(DispatchObject* object) {
    if (!result_) {
        // The caller asked for no result, so the reference the object carries is given up here.
        object->Release();
        return;
    }
    VariantInit(result_);
    result_->vt = VT_DISPATCH;
    result_->pdispVal = object;
}

void Call::returnValue(VARIANT& value) {
    if (!result_) {
        VariantClear(&value);
        return;
    }
    *result_ = value;
    VariantInit(&value);
}

DispatchObject::DispatchObject(const char* kind, std::shared_ptr<ApplicationState> application)
    : kind_(kind), application_(std::move(application)) {
    // references_ already starts at 1 for the creator.
    id_ = bookkeeping::objectCreated(*this);
}

DispatchObject::~DispatchObject() { bookkeeping::objectDestroyed(*this); }

HRESULT DispatchObject::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() { return ++references_; }

ULONG DispatchObject::Release() {
    ULONG left = --references_;
    // The destructor then removes the object from the live records.
    if (left == 0) delete this;
    return left;
}

// The application offers no type information and no names: its clients call
// every member by its fixed DISPID.
HRESULT DispatchObject::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
    // Every name is reported unknown.
    for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return E_NOTIMPL;
}

HRESULT DispatchObject::Invoke(DISPID dispid, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* exception, UINT* argumentError) {
    const Member* member = nullptr;
    // A put is looked for first, so that a property with a get and a put
    // (Range.Value) takes the kind the caller asked for.
    for (WORD kind : {WORD(DISPATCH_PROPERTYPUT), WORD(DISPATCH_PROPERTYGET), WORD(DISPATCH_METHOD)}) {
        // For DISPATCH_METHOD | DISPATCH_PROPERTYGET, the get is found before the method.
        if (!(flags & kind)) continue;
        for (const Member& candidate : members())
            if (candidate.id == dispid && candidate.kind == kind) member = &candidate;
        if (member) break;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The call is journaled before any check, so rejected calls appear too; a null params is
    // journaled with no arguments.
    std::optional<std::size_t> entry = bookkeeping::recordCall(*this, member, dispid, flags, params ? *params : none);
    auto fail = [&](HRESULT status, int slot = -1) {
        if (slot >= 0 && argumentError) *argumentError = static_cast<UINT>(slot);
        bookkeeping::recordOutcome(entry, status, {});
        return status;
    };
    auto raise = [&](SCODE scode, WORD code, const std::string& description) {
        fillException(exception, scode, code, description);
        bookkeeping::recordOutcome(entry, DISP_E_EXCEPTION, description);
        return DISP_E_EXCEPTION;
    };

    if (riid != IID_NULL) return fail(DISP_E_UNKNOWNINTERFACE);
    if (!member) return fail(DISP_E_MEMBERNOTFOUND);
    if (!params || (params->cArgs && !params->rgvarg) || params->cNamedArgs > params->cArgs)
        return fail(E_INVALIDARG);
    // The check sits after the shape of the parameters is checked, so only well-formed calls to a
    // known member count toward an armed nth. It sits before the connection check, so a
    // disconnected object still fails as armed.
    if (auto injected = bookkeeping::injectedFailure(member->id, member->kind)) {
        if (injected->status == DISP_E_EXCEPTION) return raise(injected->scode, injected->code, injected->description);
        return fail(injected->status);
    }
    if (!connected()) return fail(kDisconnected);

    UINT positional = params->cArgs;
    if (member->kind == DISPATCH_PROPERTYPUT) {
        // A put must carry its value as the single named argument DISPID_PROPERTYPUT.
        if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return fail(DISP_E_PARAMNOTOPTIONAL);
        --positional;
    } else if (params->cNamedArgs != 0) {
        return fail(DISP_E_NONAMEDARGS);
    }
    // With required 1 and optional 2, one to three positional arguments are accepted.
    if (positional < member->required || positional > member->required + member->optional)
        return fail(DISP_E_BADPARAMCOUNT);

    Call call(*params, positional, result);
    for (UINT i = 0; i < member->required; ++i)
        if (!call.argument(i)) return fail(DISP_E_PARAMNOTOPTIONAL, call.slot(i));
    try {
        invoke(*member, call);
    } catch (const CallFailure& failure) {
        // The handler's slot goes to puArgErr only when it is not negative.
        return fail(failure.status, failure.argument);
    } catch (const ExcelException& error) {
        return raise(error.scode, error.code, error.what());
    } catch (const std::bad_alloc&) {
        return fail(E_OUTOFMEMORY);
    }
    bookkeeping::recordOutcome(entry, S_OK, {});
    return S_OK;
}

}  // namespace excel_server
