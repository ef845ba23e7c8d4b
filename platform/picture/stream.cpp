// CreateStreamOnHGlobal: a stream over a movable global memory block, read in place.
#include <objidl.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "picture/injected_results.h"
#include "picture/testing.h"

namespace {

std::atomic<int> liveStreams{0};

class HGlobalStream final : public IStream {
public:
    HGlobalStream(HGLOBAL block, bool deleteOnRelease)
        : block_(block), deleteOnRelease_(deleteOnRelease) {
        ++liveStreams;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
            *ppv = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (pcbRead) *pcbRead = 0;
        if (!pv) return STG_E_INVALIDPOINTER;
        const SIZE_T size = GlobalSize(block_);
        const SIZE_T n = position_ >= size ? 0 : std::min<SIZE_T>(cb, size - position_);
        if (n > 0) {
            const void* p = GlobalLock(block_);
            if (!p) return E_OUTOFMEMORY;
            std::memcpy(pv, static_cast<const char*>(p) + position_, n);
            GlobalUnlock(block_);
            position_ += n;
        }
        if (pcbRead) *pcbRead = static_cast<ULONG>(n);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten) *pcbWritten = 0;
        if (!pv) return STG_E_INVALIDPOINTER;
        const SIZE_T size = GlobalSize(block_);
        if (position_ > size || cb > size - position_) return STG_E_MEDIUMFULL;
        if (cb > 0) {
            void* p = GlobalLock(block_);
            if (!p) return E_OUTOFMEMORY;
            std::memcpy(static_cast<char*>(p) + position_, pv, cb);
            GlobalUnlock(block_);
            position_ += cb;
        }
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override {
        LONGLONG base = 0;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(position_); break;
        case STREAM_SEEK_END: base = static_cast<LONGLONG>(GlobalSize(block_)); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        if (move < 0 && base + move < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<SIZE_T>(base + move);
        if (newPosition) *newPosition = position_;
        return S_OK;
    }

private:
    ~HGlobalStream() {
        if (deleteOnRelease_) GlobalFree(block_);
        --liveStreams;
    }

    HGLOBAL block_;
    bool deleteOnRelease_;
    SIZE_T position_ = 0;
    std::atomic<ULONG> refs_{1};
};

}  // namespace

namespace picture_testing {
int LiveStreams() { return liveStreams; }
}  // namespace picture_testing

HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
    if (!ppstm) return E_INVALIDARG;
    *ppstm = nullptr;
    HRESULT injected;
    if (picture_detail::InjectedResult("CreateStreamOnHGlobal", injected)) return injected;
    if (!hGlobal) {
        hGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!hGlobal) return E_OUTOFMEMORY;
    } else if (!GlobalLock(hGlobal)) {
        return E_INVALIDARG;  // not a block that can be read
    } else {
        GlobalUnlock(hGlobal);
    }
    *ppstm = new HGlobalStream(hGlobal, fDeleteOnRelease != FALSE);
    return S_OK;
}
