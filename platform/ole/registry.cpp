// The ProgID registry of in-process servers, and object creation from it.
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "server_registry.h"
#include "text.h"

namespace {

struct Entry {
    std::string progId;
    CLSID clsid;
    ole::ServerFactory factory;
};

// Guards entries() for every register, unregister and lookup.
std::mutex registryMutex;

std::vector<Entry>& entries() {
    // A function-local static is built on first use, so registrations made during static
    // initialization in other files find it ready.
    static std::vector<Entry> registered;
    return registered;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters are compared without case; every other byte must match exactly.
bool sameProgId(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace

namespace ole {

// Registering a ProgID that already exists replaces its CLSID and factory, so each name appears at
// most once. A null ProgID is stored as the empty string.
void registerServer(const char* progId, REFCLSID clsid, ServerFactory factory) {
    std::lock_guard<std::mutex> lock(registryMutex);
    const std::string name = progId ? progId : "";
    for (Entry& entry : entries()) {
        if (sameProgId(entry.progId, name)) {
            entry.clsid = clsid;
            entry.factory = std::move(factory);
            return;
        }
    }
    entries().push_back({name, clsid, std::move(factory)});
}

// The loop stops at the first match, which is the only one because registerServer keeps names
// unique.
void unregisterServer(const char* progId) {
    std::lock_guard<std::mutex> lock(registryMutex);
    const std::string name = progId ? progId : "";
    auto& all = entries();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (sameProgId(it->progId, name)) {
            all.erase(it);
            return;
        }
    }
}

// The ProgID is copied so that the destructor can unregister it later.
ServerRegistration::ServerRegistration(const char* progId, REFCLSID clsid, ServerFactory factory)
    : progId_(progId ? progId : "") {
    registerServer(progId_.c_str(), clsid, std::move(factory));
}

ServerRegistration::~ServerRegistration() { unregisterServer(progId_.c_str()); }

}  // namespace ole

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    std::u16string_view wide(lpszProgID);
    const std::string name = ole::narrow(wide);
    std::lock_guard<std::mutex> lock(registryMutex);
    for (const Entry& entry : entries()) {
        if (sameProgId(entry.progId, name)) {
            *lpclsid = entry.clsid;
            return S_OK;
        }
    }
    *lpclsid = CLSID_NULL;
    return CO_E_CLASSSTRING;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    // Our servers run in the caller's process, standing in for both
    // in-process and local servers.
    if (!(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER))) return REGDB_E_CLASSNOTREG;
    // The factory is copied under the lock and called after the lock is released, so a factory
    // that touches the registry does not deadlock on the non-recursive mutex.
    ole::ServerFactory factory;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        for (const Entry& entry : entries()) {
            if (IsEqualCLSID(entry.clsid, rclsid)) {
                factory = entry.factory;
                break;
            }
        }
    }
    if (!factory) return REGDB_E_CLASSNOTREG;
    IUnknown* object = nullptr;
    // Only std::bad_alloc is turned into E_OUTOFMEMORY; any other exception leaves this function.
    try {
        object = factory();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    // The creation reference is released here, so the object stays alive only through the
    // reference QueryInterface added.
    object->Release();
    if (FAILED(hr)) *ppv = nullptr;
    return hr;
}
