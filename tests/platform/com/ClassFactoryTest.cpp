#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Module.h"

#include <gtest/gtest.h>

namespace {

constexpr CLSID kClsid = {0x08C5E849, 0x1C77, 0x41C2, {0x94, 0xE5, 0x9E, 0x2F, 0x8E, 0xA6, 0xDA, 0x80}};
constexpr CLSID kOther = {0x38921BD2, 0x3652, 0x4DEE, {0xBB, 0xBE, 0x7B, 0x82, 0x5B, 0xC0, 0xCD, 0x16}};

int g_alive = 0;

// A counted object with only IUnknown.
class Counted final : public IUnknown {
public:
    Counted() {
        ++g_alive;
        com::Module::Lock();
    }
    ~Counted() {
        --g_alive;
        com::Module::Unlock();
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid != IID_IUnknown) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return refs_.AddRef(); }
    ULONG Release() override {
        const ULONG n = refs_.Release();
        if (n == 0) delete this;
        return n;
    }

private:
    com::RefCount refs_{1};
};

com::ClassFactory g_factory(kClsid, [] { return static_cast<IUnknown*>(new Counted()); });

TEST(ClassFactory, HandsOutItsFactoryOnlyForItsClsid) {
    com::ClassFactory* const factories[] = {&g_factory};
    com::ComPtr<IClassFactory> cf;
    EXPECT_EQ(com::GetClassObject(factories, 1, kClsid, IID_IClassFactory, cf.OutVoid()), S_OK);
    EXPECT_EQ(cf.get(), &g_factory);

    void* none = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(com::GetClassObject(factories, 1, kOther, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);
}

TEST(ClassFactory, EveryCreationIsANewObjectCountedInTheModuleUntilItsLastRelease) {
    ASSERT_EQ(com::Module::CanUnloadNow(), S_OK);
    com::ComPtr<IUnknown> a, b;
    ASSERT_EQ(g_factory.CreateInstance(nullptr, IID_IUnknown, a.OutVoid()), S_OK);
    ASSERT_EQ(g_factory.CreateInstance(nullptr, IID_IUnknown, b.OutVoid()), S_OK);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(g_alive, 2);
    EXPECT_EQ(com::Module::CanUnloadNow(), S_FALSE);
    a.Reset();
    EXPECT_EQ(g_alive, 1);
    b.Reset();
    EXPECT_EQ(g_alive, 0);
    EXPECT_EQ(com::Module::CanUnloadNow(), S_OK);
}

TEST(ClassFactory, FailedQueryFreesTheNewObjectAndAggregationIsRefused) {
    void* p = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(g_factory.CreateInstance(nullptr, IID_IDispatch, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(g_alive, 0);

    Counted outer;
    EXPECT_EQ(g_factory.CreateInstance(&outer, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
}

TEST(ClassFactory, LockServerKeepsTheModuleLoaded) {
    ASSERT_EQ(com::Module::CanUnloadNow(), S_OK);
    g_factory.LockServer(1);
    EXPECT_EQ(com::Module::CanUnloadNow(), S_FALSE);
    g_factory.LockServer(0);
    EXPECT_EQ(com::Module::CanUnloadNow(), S_OK);
}

} // namespace
