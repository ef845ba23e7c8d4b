/*
 * Exercises the ProgID registry through CLSIDFromProgID and CoCreateInstance. The dispatch object
 * counts its live instances through a shared integer, so each test can tell whether created
 * objects were handed over, released or never made. Registrations are scoped objects, so the class
 * is registered only inside the scope that holds one.
 */
#include <gtest/gtest.h>

#include <ole2.h>

#include "ole/server_registry.h"

namespace {

constexpr CLSID clsidTest = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// Counts itself in *alive_ from construction to destruction and deletes itself when its last
// reference goes, so alive returns to zero only if every reference was released.
class Server final : public IDispatch {
public:
    explicit Server(int* alive) : alive_(alive) { ++*alive_; }
    ~Server() { --*alive_; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = static_cast<IDispatch*>(this);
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
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

private:
    int* alive_;
    // Starts at one, the single reference the factory contract promises.
    ULONG refs_ = 1;
};

}  // namespace

TEST(Registry, RegisteredProgIdCreatesANewObjectEachTime) {
    int alive = 0;
    ole::ServerRegistration registration("Test.Application", clsidTest, [&alive] { return new Server(&alive); });
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"test.APPLICATION", &clsid), S_OK);  // any case
    EXPECT_TRUE(IsEqualCLSID(clsid, clsidTest));

    IDispatch* first = nullptr;
    IDispatch* second = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&first)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&second)), S_OK);
    // Each call runs the factory again, so two creations yield two distinct objects and two live
    // instances.
    EXPECT_NE(first, second);
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(first->Release(), 0u);  // the caller holds the only reference
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(alive, 0);
}

TEST(Registry, UnregisteredClassCannotBeFoundOrCreated) {
    CLSID clsid = clsidTest;
    EXPECT_EQ(CLSIDFromProgID(u"Test.Application", &clsid), CO_E_CLASSSTRING);
    // A failed lookup still writes CLSID_NULL over the caller's value, which was preset to the
    // test class to show this.
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_NULL));
    // Preset to a non-null value to show that failure writes null into the out pointer.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(clsidTest, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    int alive = 0;
    {
        ole::ServerRegistration registration("Test.Application", clsidTest, [&alive] { return new Server(&alive); });
    }
    EXPECT_EQ(CLSIDFromProgID(u"Test.Application", &clsid), CO_E_CLASSSTRING);
}

TEST(Registry, CreationFailuresReleaseWhatWasMade) {
    int alive = 0;
    ole::ServerRegistration registration("Test.Application", clsidTest, [&alive] { return new Server(&alive); });
    void* object = nullptr;
    constexpr IID otherInterface = {0xAAAAAAAA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
    // The factory did make an object here; alive being zero shows it was released when the
    // interface query failed.
    EXPECT_EQ(CoCreateInstance(clsidTest, nullptr, CLSCTX_ALL, otherInterface, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(alive, 0);

    Server outer(&alive);
    // Passing an outer object asks for aggregation, which is refused.
    EXPECT_EQ(CoCreateInstance(clsidTest, &outer, CLSCTX_ALL, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    // Only in-process and local contexts find the class; a remote-only request does not.
    EXPECT_EQ(CoCreateInstance(clsidTest, nullptr, CLSCTX_REMOTE_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);

    constexpr CLSID clsidFailing = {0x87654321, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
    ole::ServerRegistration failing("Test.Failing", clsidFailing, [] { return static_cast<IUnknown*>(nullptr); });
    // A factory that yields null is reported as out of memory, following the ServerFactory
    // contract.
    EXPECT_EQ(CoCreateInstance(clsidFailing, nullptr, CLSCTX_ALL, IID_IUnknown, &object), E_OUTOFMEMORY);
}
