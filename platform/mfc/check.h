// Turns a failed status into the framework's exception.
#pragma once

#include <afxdisp.h>

namespace mfc::detail {

// E_OUTOFMEMORY throws the memory exception, any other failure COleException.
inline void check(HRESULT hr) {
    if (hr == E_OUTOFMEMORY) AfxThrowMemoryException();
    if (FAILED(hr)) AfxThrowOleException(hr);
}

}  // namespace mfc::detail
