// The process's server registry: a registered class is created and queried, the latest
// registration wins until revoked, a creator that fails is the server's failure, and the
// running-object table hands out its object with a reference of the caller's own.
#include "platform/com/ServerRegistry.h"
#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// {0A1B2C3D-0000-4000-8000-000000000001}
constexpr CLSID kClasse = {0x0A1B2C3D, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
// {0A1B2C3D-0000-4000-8000-000000000002}
constexpr IID kAltra = {0x0A1B2C3D, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};

class Oggetto final : public IUnknown {
public:
    explicit Oggetto(int id) : id(id) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid != IID_IUnknown) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++riferimenti; }
    ULONG Release() override {
        const ULONG n = --riferimenti;
        if (n == 0) delete this;
        return n;
    }
    int id;
    ULONG riferimenti = 1;
};

int Crea(IUnknown** out) {
    *out = nullptr;
    return CoCreateInstance(kClasse, nullptr, CLSCTX_SERVER, IID_IUnknown, reinterpret_cast<void**>(out));
}

TEST(ServerRegistry, ARegisteredClassIsCreatedUntilRevokedAndTheLatestRegistrationWins) {
    IUnknown* p = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(Crea(&p), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
    const DWORD primo = CoRegisterServerClass(kClasse, [] { return new Oggetto(1); });
    const DWORD secondo = CoRegisterServerClass(kClasse, [] { return new Oggetto(2); });
    ASSERT_EQ(Crea(&p), S_OK);
    EXPECT_EQ(static_cast<Oggetto*>(p)->id, 2);
    EXPECT_EQ(static_cast<Oggetto*>(p)->riferimenti, 1u);
    p->Release();
    EXPECT_EQ(CoRevokeServerClass(secondo), S_OK);
    ASSERT_EQ(Crea(&p), S_OK);
    EXPECT_EQ(static_cast<Oggetto*>(p)->id, 1);
    p->Release();
    // An interface the object lacks: the query's answer, and the new object is released.
    void* altra = nullptr;
    EXPECT_EQ(CoCreateInstance(kClasse, nullptr, CLSCTX_SERVER, kAltra, &altra), E_NOINTERFACE);
    EXPECT_EQ(altra, nullptr);
    EXPECT_EQ(CoRevokeServerClass(primo), S_OK);
    EXPECT_EQ(CoRevokeServerClass(primo), E_INVALIDARG);
    EXPECT_EQ(Crea(&p), REGDB_E_CLASSNOTREG);
}

TEST(ServerRegistry, ACreatorThatFailsIsTheServersFailure) {
    const DWORD lancia =
        CoRegisterServerClass(kClasse, []() -> IUnknown* { throw std::runtime_error("no"); });
    IUnknown* p = nullptr;
    EXPECT_EQ(Crea(&p), CO_E_SERVER_EXEC_FAILURE);
    CoRevokeServerClass(lancia);
    const DWORD nulla = CoRegisterServerClass(kClasse, []() -> IUnknown* { return nullptr; });
    EXPECT_EQ(Crea(&p), CO_E_SERVER_EXEC_FAILURE);
    CoRevokeServerClass(nulla);
    Oggetto esterno(0);
    void* v = nullptr;
    EXPECT_EQ(CoCreateInstance(kClasse, &esterno, CLSCTX_SERVER, IID_IUnknown, &v), CLASS_E_NOAGGREGATION);
}

TEST(ServerRegistry, TheRunningObjectIsFoundWithAReferenceUntilRevoked) {
    IUnknown* trovato = nullptr;
    EXPECT_EQ(GetActiveObject(kClasse, nullptr, &trovato), MK_E_UNAVAILABLE);
    auto* oggetto = new Oggetto(7);
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(oggetto, kClasse, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    EXPECT_EQ(oggetto->riferimenti, 2u);
    ASSERT_EQ(GetActiveObject(kClasse, nullptr, &trovato), S_OK);
    EXPECT_EQ(trovato, oggetto);
    EXPECT_EQ(oggetto->riferimenti, 3u);
    trovato->Release();
    EXPECT_EQ(RevokeActiveObject(cookie, nullptr), S_OK);
    EXPECT_EQ(oggetto->riferimenti, 1u);
    EXPECT_EQ(GetActiveObject(kClasse, nullptr, &trovato), MK_E_UNAVAILABLE);
    EXPECT_EQ(RevokeActiveObject(cookie, nullptr), E_INVALIDARG);
    oggetto->Release();
}

} // namespace
