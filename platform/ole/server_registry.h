// Registration of in-process automation servers, so that CLSIDFromProgID and
// CoCreateInstance find them. A server registers its ProgID with a factory;
// a test that leaves it unregistered sees the class missing, as on a machine
// where the application is not installed.
#pragma once

#include <ole2.h>

#include <functional>
#include <string>

namespace ole {

// Makes a new, independent object carrying one reference, or gives null when
// it cannot (CoCreateInstance then fails with E_OUTOFMEMORY).
using ServerFactory = std::function<IUnknown*()>;

// ProgIDs match without regard to ASCII case. Registering a ProgID again
// replaces the earlier class.
void registerServer(const char* progId, REFCLSID clsid, ServerFactory factory);
void unregisterServer(const char* progId);

// Registers for its own lifetime.
class ServerRegistration {
public:
    ServerRegistration(const char* progId, REFCLSID clsid, ServerFactory factory);
    ~ServerRegistration();
    ServerRegistration(const ServerRegistration&) = delete;
    ServerRegistration& operator=(const ServerRegistration&) = delete;

private:
    std::string progId_;
};

}  // namespace ole
