// SAFEARRAY: a descriptor with its bounds, and one block of elements with the
// first dimension varying fastest. The element type is kept in a small header
// in front of the descriptor.
#include <ole2.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "allocation.h"

namespace {

// Bytes kept in front of each descriptor; only the first VARTYPE of them holds the element type.
constexpr size_t headerSize = 16;

// Returns 0 for any type not listed, which makes allocate refuse to create the array.
ULONG elementSize(VARTYPE vt) {
    switch (vt) {
        case VT_UI1: return 1;
        case VT_I2:
        case VT_BOOL: return 2;
        case VT_I4:
        case VT_R4:
        case VT_ERROR: return 4;
        case VT_R8:
        case VT_CY:
        case VT_DATE: return 8;
        case VT_BSTR: return sizeof(BSTR);
        case VT_DISPATCH:
        case VT_UNKNOWN: return sizeof(IUnknown*);
        case VT_VARIANT: return sizeof(VARIANT);
        default: return 0;
    }
}

USHORT features(VARTYPE vt) {
    switch (vt) {
        case VT_BSTR: return FADF_HAVEVARTYPE | FADF_BSTR;
        case VT_DISPATCH: return FADF_HAVEVARTYPE | FADF_DISPATCH;
        case VT_UNKNOWN: return FADF_HAVEVARTYPE | FADF_UNKNOWN;
        case VT_VARIANT: return FADF_HAVEVARTYPE | FADF_VARIANT;
        default: return FADF_HAVEVARTYPE;
    }
}

// Valid only for descriptors that allocate created, because it reads back into the header.
VARTYPE& typeOf(SAFEARRAY* psa) {
    return *reinterpret_cast<VARTYPE*>(reinterpret_cast<unsigned char*>(psa) - headerSize);
}

// The bounds of dimension d (0 = dimension 1); stored in reverse.
SAFEARRAYBOUND& boundOf(SAFEARRAY* psa, UINT d) {
    // For example, with 3 dimensions, dimension 0 is stored in rgsabound[2].
    SAFEARRAYBOUND* bounds = psa->rgsabound;
    return bounds[psa->cDims - 1 - d];
}

size_t elementCount(SAFEARRAY* psa) {
    size_t count = 1;
    // Any dimension with 0 elements makes the total 0.
    for (UINT d = 0; d < psa->cDims; ++d) count *= boundOf(psa, d).cElements;
    return count;
}

// A descriptor with zeroed elements; null when out of memory or too large.
SAFEARRAY* allocate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* dimensionOrder) {
    const ULONG size = elementSize(vt);
    // The check count * n * size <= SIZE_MAX is done by division, so the multiplication itself
    // cannot overflow. A zero-length dimension keeps count at 0, and the data pointer stays null.
    if (size == 0 || cDims == 0 || cDims > 0xFFFF || !dimensionOrder) return nullptr;
    size_t count = 1;
    for (UINT d = 0; d < cDims; ++d) {
        const size_t n = dimensionOrder[d].cElements;
        if (n != 0 && count > std::numeric_limits<size_t>::max() / size / n) return nullptr;
        count *= n;
    }
    // The hook is asked only after the size checks, so a request refused for its size does not use
    // up the allowance.
    if (!ole::detail::allocationAllowed()) return nullptr;
    const size_t descriptorSize = offsetof(SAFEARRAY, rgsabound) + cDims * sizeof(SAFEARRAYBOUND);
    // calloc zeroes the header and the descriptor, and the data block is zeroed too, so every
    // element starts out as null or zero.
    auto* block = static_cast<unsigned char*>(std::calloc(1, headerSize + descriptorSize));
    if (!block) return nullptr;
    void* data = nullptr;
    if (count != 0) {
        data = std::calloc(count, size);
        if (!data) {
            std::free(block);
            return nullptr;
        }
    }
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + headerSize);
    psa->cDims = static_cast<USHORT>(cDims);
    psa->fFeatures = features(vt);
    psa->cbElements = size;
    psa->cLocks = 0;
    psa->pvData = data;
    // dimensionOrder lists dimension 1 first; boundOf stores the bounds in reverse order.
    for (UINT d = 0; d < cDims; ++d) boundOf(psa, d) = dimensionOrder[d];
    typeOf(psa) = vt;
    ++ole::detail::liveSafeArrays;
    return psa;
}

// Zero elements are left alone: a null BSTR or interface is skipped, and a zeroed VARIANT is
// empty.
void releaseElement(VARTYPE vt, void* element) {
    switch (vt) {
        case VT_BSTR: SysFreeString(*static_cast<BSTR*>(element)); break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (IUnknown* p = *static_cast<IUnknown**>(element)) p->Release();
            break;
        case VT_VARIANT: VariantClear(static_cast<VARIANT*>(element)); break;
        default: break;
    }
}

// Copies a value into an element whose old value has been released or was
// zero. source is the value itself for BSTR and interfaces (as
// SafeArrayPutElement takes it), else a pointer to it.
HRESULT copyInto(VARTYPE vt, void* element, const void* source, ULONG size) {
    switch (vt) {
        case VT_BSTR: {
            BSTR text = static_cast<BSTR>(const_cast<void*>(source));
            BSTR copy = nullptr;
            if (text) {
                // The copy is made by byte length, so odd byte counts and embedded zeros are kept.
                copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(text), SysStringByteLen(text));
                if (!copy) return E_OUTOFMEMORY;
            }
            *static_cast<BSTR*>(element) = copy;
            return S_OK;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            auto* p = static_cast<IUnknown*>(const_cast<void*>(source));
            if (p) p->AddRef();
            *static_cast<IUnknown**>(element) = p;
            return S_OK;
        }
        case VT_VARIANT: {
            auto* target = static_cast<VARIANT*>(element);
            // The target may be uninitialized memory, and VariantCopy clears its destination
            // first, so it must be initialized before the copy.
            VariantInit(target);
            return VariantCopy(target, static_cast<const VARIANT*>(source));
        }
        default: std::memcpy(element, source, size); return S_OK;
    }
}

// rgIndices[d] is the index for dimension d+1, and the first dimension varies fastest. For
// example, with bounds (lLbound 1, 3 elements) and (0, 2) and indices {3,1}, the offset is 2 + 1*3
// = 5 elements. The subtraction is done in long long so that it cannot overflow.
HRESULT elementAt(SAFEARRAY* psa, const LONG* rgIndices, void** element) {
    if (!psa || !rgIndices) return E_INVALIDARG;
    size_t offset = 0;
    size_t stride = 1;
    for (UINT d = 0; d < psa->cDims; ++d) {
        const SAFEARRAYBOUND& bound = boundOf(psa, d);
        const long long index = static_cast<long long>(rgIndices[d]) - bound.lLbound;
        if (index < 0 || index >= static_cast<long long>(bound.cElements)) return DISP_E_BADINDEX;
        offset += static_cast<size_t>(index) * stride;
        stride *= bound.cElements;
    }
    *element = static_cast<unsigned char*>(psa->pvData) + offset * psa->cbElements;
    return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
    return allocate(vt, cDims, rgsabound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa) return S_OK;
    // A locked array is refused, and nothing is freed.
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
    const VARTYPE vt = typeOf(psa);
    if (psa->pvData) {
        auto* data = static_cast<unsigned char*>(psa->pvData);
        const size_t count = elementCount(psa);
        // Each element is released according to its type before the data block is freed.
        for (size_t i = 0; i < count; ++i) releaseElement(vt, data + i * psa->cbElements);
        std::free(psa->pvData);
    }
    std::free(reinterpret_cast<unsigned char*>(psa) - headerSize);
    --ole::detail::liveSafeArrays;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa) return E_INVALIDARG;
    std::vector<SAFEARRAYBOUND> bounds;
    try {
        bounds.resize(psa->cDims);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The bounds are read in dimension order so that allocate stores them back in the same layout.
    for (UINT d = 0; d < psa->cDims; ++d) bounds[d] = boundOf(psa, d);
    const VARTYPE vt = typeOf(psa);
    SAFEARRAY* copy = allocate(vt, psa->cDims, bounds.data());
    if (!copy) return E_OUTOFMEMORY;
    const size_t count = elementCount(psa);
    auto* from = static_cast<unsigned char*>(psa->pvData);
    auto* to = static_cast<unsigned char*>(copy->pvData);
    for (size_t i = 0; i < count; ++i) {
        unsigned char* source = from + i * psa->cbElements;
        const void* value = source;
        // BSTR and interface elements pass the stored pointer itself, as copyInto expects for
        // those types.
        if (vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN) value = *reinterpret_cast<void**>(source);
        const HRESULT hr = copyInto(vt, to + i * copy->cbElements, value, psa->cbElements);
        if (FAILED(hr)) {
            // Elements not yet copied are still zero from calloc, so destroying the partial copy
            // releases only the ones that were made.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
    if (!psa || !pvt) return E_INVALIDARG;
    *pvt = typeOf(psa);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
    if (!psa || !plLbound) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *plLbound = boundOf(psa, nDim - 1).lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& bound = boundOf(psa, nDim - 1);
    *plUbound = static_cast<LONG>(static_cast<long long>(bound.lLbound) + bound.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    void* element;
    HRESULT hr = elementAt(psa, rgIndices, &element);
    if (FAILED(hr)) return hr;
    const VARTYPE vt = typeOf(psa);
    // For BSTR and interface arrays, pv is the value itself, and a null value stores null.
    if (!pv && vt != VT_BSTR && vt != VT_DISPATCH && vt != VT_UNKNOWN) return E_INVALIDARG;
    // Copy first, so that a failed copy leaves the old element in place.
    alignas(VARIANT) unsigned char fresh[sizeof(VARIANT)];
    hr = copyInto(vt, fresh, pv, psa->cbElements);
    if (FAILED(hr)) return hr;
    releaseElement(vt, element);
    std::memcpy(element, fresh, psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
    void* element;
    const HRESULT hr = elementAt(psa, rgIndices, &element);
    if (FAILED(hr)) return hr;
    if (!pv) return E_INVALIDARG;
    const VARTYPE vt = typeOf(psa);
    const void* value = element;
    if (vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN) value = *static_cast<void**>(element);
    // The caller receives its own copy: a new BSTR, an AddRef'd interface or a copied VARIANT. For
    // a BSTR array, pv must point at a BSTR variable.
    return copyInto(vt, pv, value, psa->cbElements);
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    // The lock count is capped at 0xFFFF, and SafeArrayDestroy refuses to free the array while the
    // count is above 0.
    if (psa->cLocks >= 0xFFFF) return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
    if (!ppvData) return E_INVALIDARG;
    // Each successful call must be paired with SafeArrayUnaccessData, or the array cannot be
    // destroyed.
    const HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr)) return hr;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData) {
    if (!ppvData) return E_INVALIDARG;
    // No lock is taken; the returned pointer points into pvData and is valid only until the array
    // is destroyed.
    return elementAt(psa, rgIndices, ppvData);
}
