#include "fakeDispatch.h"

FakeDispatch* FakeDispatch::create(std::shared_ptr<FakeWorld> world) { return new FakeDispatch(std::move(world)); }

FakeDispatch::FakeDispatch(std::shared_ptr<FakeWorld> world) : world_(std::move(world)) {
    ++world_->liveObjects;
    ++world_->outstandingReferences;
}

HRESULT FakeDispatch::QueryInterface(REFIID riid, void** ppvObject) {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *ppvObject = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeDispatch::AddRef() {
    ++world_->outstandingReferences;
    return ++references_;
}

ULONG FakeDispatch::Release() {
    --world_->outstandingReferences;
    const ULONG left = --references_;
    if (left == 0) {
        --world_->liveObjects;
        if (world_->releaseLog != nullptr && world_->names.count(static_cast<IDispatch*>(this)) != 0) {
            world_->releaseLog->push_back(world_->names[static_cast<IDispatch*>(this)]);
        }
        delete this;
    }
    return left;
}

HRESULT FakeDispatch::GetTypeInfoCount(UINT* pctinfo) {
    *pctinfo = 0;
    return S_OK;
}

HRESULT FakeDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT FakeDispatch::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT FakeDispatch::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                             VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT*) {
    RecordedCall call{dispIdMember, wFlags, {}, false, pVarResult != nullptr};
    for (UINT k = pDispParams->cArgs; k > 0; --k) call.arguments.emplace_back(pDispParams->rgvarg[k - 1]);
    call.namedPut = pDispParams->cNamedArgs == 1 && pDispParams->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    world_->calls.push_back(std::move(call));

    if (world_->failure != S_OK && dispIdMember == world_->failingMember) {
        if (world_->failure == DISP_E_EXCEPTION && pExcepInfo != nullptr) {
            pExcepInfo->wCode = 1004;
            pExcepInfo->scode = world_->exceptionCode;
            pExcepInfo->bstrDescription = CString(world_->exceptionDescription).AllocSysString();
            pExcepInfo->bstrSource = CString("Fake").AllocSysString();
        }
        return world_->failure;
    }
    if (pVarResult != nullptr) {
        VariantInit(pVarResult);
        if (wFlags == DISPATCH_PROPERTYGET && dispIdMember == 0x6) {
            pVarResult->vt = VT_R8;
            pVarResult->dblVal = 42.0;
        } else {
            pVarResult->vt = VT_DISPATCH;
            pVarResult->pdispVal = create(world_);
        }
    }
    return S_OK;
}
