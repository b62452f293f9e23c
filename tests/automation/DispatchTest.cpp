// Objects built on the generated interfaces: the vtable and IDispatch reach the same handlers,
// names resolve through the type information, and Invoke handles arguments and failures as
// automation callers expect.
#include "automation/Interfaces.h"
#include "platform/com/ClassFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int g_elementsAlive = 0;

class FakeElemento : public com::AutomationObject<FakeElemento, ivkelemento> {
public:
    explicit FakeElemento(std::int32_t id) : id_(id) { ++g_elementsAlive; }
    ~FakeElemento() override { --g_elementsAlive; }

    static const com::HandlerTable<FakeElemento>& Handlers() {
        static const com::HandlerTable<FakeElemento> table =
            com::HandlerTable<FakeElemento>(com::InterfaceTraits<ivkelemento>::Desc())
                .On<ivkelemento_members::get_n_id>([](FakeElemento& e) { return e.id_; });
        return table;
    }

private:
    std::int32_t id_;
};

struct Connection {
    int calls = 0;
    std::string server, database, user, password;
    std::int32_t packetSize = 0;
    bool trusted = false;
};

int g_kelosAlive = 0;

class FakeKelo : public com::AutomationObject<FakeKelo, ivkkelo> {
public:
    FakeKelo() { ++g_kelosAlive; }
    ~FakeKelo() override { --g_kelosAlive; }

    Connection connection;
    std::string lingua = "IT";
    bool disattiva = false;
    double lastDepth = 0;

    static const com::HandlerTable<FakeKelo>& Handlers() {
        namespace M = ivkkelo_members; // member names alone would name the vtable methods
        static const com::HandlerTable<FakeKelo> table =
            com::HandlerTable<FakeKelo>(com::InterfaceTraits<ivkkelo>::Desc())
                .On<M::ConnettiDaParametri>([](FakeKelo& k, const std::string& server,
                                               const std::string& database, const std::string& user,
                                               const std::string& password, std::int32_t packetSize,
                                               bool trusted) {
                    k.connection = {
                        k.connection.calls + 1, server, database, user, password, packetSize, trusted};
                })
                .On<M::get_versione_dll>([](FakeKelo&) { return std::string("9.01.01.01"); })
                .On<M::get_c_lingua>([](FakeKelo& k) { return k.lingua; })
                .On<M::put_c_lingua>([](FakeKelo& k, const std::string& v) { k.lingua = v; })
                .On<M::GetDesCategoriaInLingua>([](FakeKelo&, const std::string& categoria) {
                    return categoria.empty() ? std::string() : "des " + categoria;
                })
                .On<M::Reset>([](FakeKelo&) { throw rtl::Exception("Gestore non inizializzato"); })
                .On<M::get_DisattivaChacheEsplosione>([](FakeKelo& k) { return k.disattiva; })
                .On<M::put_DisattivaChacheEsplosione>([](FakeKelo& k, bool v) { k.disattiva = v; })
                .On<M::NuovoElemento>([](FakeKelo&) { return com::MakeObject<FakeElemento>(7); })
                .On<M::GetElemento>([](FakeKelo&, std::int32_t id) {
                    return id == 7 ? com::MakeObject<FakeElemento>(7) : com::ComPtr<ivkelemento>();
                })
                .On<M::GetDatiLavabo>([](FakeKelo& k, const std::string&, const std::string&, double depth,
                                         const std::string&) {
                    k.lastDepth = depth;
                    return com::ComPtr<ivkdatilavabo>();
                });
        return table;
    }
};

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        fake_ = new FakeKelo();
        kelo_ = com::ComPtr<ivkkelo>(fake_->GetInterface());
        SetErrorInfo(0, nullptr);
    }

    DISPID Id(const char16_t* name) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = 12345;
        EXPECT_EQ(kelo_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        return id;
    }

    // Invoke with positional arguments given in natural order (DISPPARAMS carries them reversed).
    HRESULT Call(DISPID id, WORD flags, std::vector<com::Variant> args, VARIANT* result = nullptr,
                 EXCEPINFO* excep = nullptr, UINT* argErr = nullptr) {
        std::vector<com::Variant> reversed(args.rbegin(), args.rend());
        DISPPARAMS dp{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        return kelo_->Invoke(id, IID_NULL, 0, flags, &dp, result, excep, argErr);
    }

    FakeKelo* fake_ = nullptr;
    com::ComPtr<ivkkelo> kelo_;
};

using V = com::Variant;

TEST_F(Dispatch, VtableAndInvokeReachTheSameHandler) {
    com::Bstr server("srv01"), db("KELO"), user("sa"), pwd("x");
    ASSERT_EQ(kelo_->ConnettiDaParametri(server.get(), db.get(), user.get(), pwd.get(), 4096, VARIANT_TRUE),
              S_OK);
    EXPECT_EQ(fake_->connection.calls, 1);
    EXPECT_EQ(fake_->connection.server, "srv01");
    EXPECT_EQ(fake_->connection.packetSize, 4096);
    EXPECT_TRUE(fake_->connection.trusted);

    ASSERT_EQ(
        Call(Id(u"ConnettiDaParametri"), DISPATCH_METHOD,
             {V::Text("srv02"), V::Text("DB2"), V::Text("u"), V::Text("p"), V::I4(512), V::Bool(false)}),
        S_OK);
    EXPECT_EQ(fake_->connection.calls, 2);
    EXPECT_EQ(fake_->connection.server, "srv02");
    EXPECT_EQ(fake_->connection.database, "DB2");
    EXPECT_EQ(fake_->connection.password, "p");
    EXPECT_EQ(fake_->connection.packetSize, 512);
    EXPECT_FALSE(fake_->connection.trusted);
}

TEST_F(Dispatch, ArgumentsAreCoercedToTheDeclaredTypes) {
    // Text for a number, a number for a boolean and a text, and by-reference forms.
    LONG packet = 8192;
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_I4 | VT_BYREF;
    byRef.plVal = &packet;
    std::vector<com::Variant> args = {V::I4(15), V::Text("db"), V::Text("u"), V::Text("p"), V(), V::I4(2)};
    *static_cast<VARIANT*>(&args[4]) = byRef;
    ASSERT_EQ(Call(Id(u"ConnettiDaParametri"), DISPATCH_METHOD, std::move(args)), S_OK);
    EXPECT_EQ(fake_->connection.server, "15");
    EXPECT_EQ(fake_->connection.packetSize, 8192);
    EXPECT_TRUE(fake_->connection.trusted); // any non-zero value is true

    ASSERT_EQ(Call(Id(u"GetDatiLavabo"), DISPATCH_METHOD,
                   {V::Text("G"), V::Text("V"), V::Text("650.5"), V::Text("")}),
              S_OK);
    EXPECT_EQ(fake_->lastDepth, 650.5);
}

TEST_F(Dispatch, NamedArgumentsInAnyOrder) {
    const DISPID connect = Id(u"ConnettiDaParametri");
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"connettidaparametri"), const_cast<LPOLESTR>(u"TRUSTED"),
                        const_cast<LPOLESTR>(u"PacketSize"), const_cast<LPOLESTR>(u"Password")};
    DISPID ids[4];
    ASSERT_EQ(kelo_->GetIDsOfNames(IID_NULL, names, 4, 0, ids), S_OK);
    EXPECT_EQ(ids[0], connect);
    EXPECT_EQ(ids[1], 5);
    EXPECT_EQ(ids[2], 4);
    EXPECT_EQ(ids[3], 3);

    // Server, Database, User positional; Trusted, PacketSize, Password named (named ones first).
    V args[] = {V::Bool(true), V::I4(77), V::Text("pw"), V::Text("usr"), V::Text("dbn"), V::Text("srv")};
    DISPID named[] = {5, 4, 3};
    DISPPARAMS dp{args, named, 6, 3};
    ASSERT_EQ(kelo_->Invoke(connect, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(fake_->connection.server, "srv");
    EXPECT_EQ(fake_->connection.database, "dbn");
    EXPECT_EQ(fake_->connection.user, "usr");
    EXPECT_EQ(fake_->connection.password, "pw");
    EXPECT_EQ(fake_->connection.packetSize, 77);
    EXPECT_TRUE(fake_->connection.trusted);
}

TEST_F(Dispatch, UnknownNamesAreReportedPerName) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"ConnettiDaParametri"), const_cast<LPOLESTR>(u"Porta")};
    DISPID ids[2];
    EXPECT_EQ(kelo_->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 0x2);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);

    LPOLESTR missing[] = {const_cast<LPOLESTR>(u"Connect")};
    EXPECT_EQ(kelo_->GetIDsOfNames(IID_NULL, missing, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

TEST_F(Dispatch, PropertyGetAndPutIncludingPutByReference) {
    const DISPID lingua = Id(u"c_lingua");
    V value = V::Text("EN");
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &putId, 1, 1};
    ASSERT_EQ(kelo_->Invoke(lingua, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(fake_->lingua, "EN");

    V other = V::Text("DE");
    DISPPARAMS putRef{&other, &putId, 1, 1};
    ASSERT_EQ(kelo_->Invoke(lingua, IID_NULL, 0, DISPATCH_PROPERTYPUTREF, &putRef, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(fake_->lingua, "DE");

    V result;
    ASSERT_EQ(Call(lingua, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(com::BstrToUtf8(result.bstrVal), "DE");

    // A boolean put through a text, read back as -1.
    const DISPID flag = Id(u"DisattivaChacheEsplosione");
    V yes = V::Text("True");
    DISPPARAMS putFlag{&yes, &putId, 1, 1};
    ASSERT_EQ(kelo_->Invoke(flag, IID_NULL, 0, DISPATCH_PROPERTYPUT, &putFlag, nullptr, nullptr, nullptr),
              S_OK);
    VARIANT_BOOL b = 0;
    ASSERT_EQ(kelo_->get_DisattivaChacheEsplosione(&b), S_OK);
    EXPECT_EQ(b, VARIANT_TRUE);
}

TEST_F(Dispatch, WrongMemberCountOrTypeGiveTheDispatchErrors) {
    const DISPID connect = Id(u"ConnettiDaParametri");
    UINT argErr = 99;
    EXPECT_EQ(Call(0x999, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    // versione_dll has a get only.
    EXPECT_EQ(Call(Id(u"versione_dll"), DISPATCH_PROPERTYPUT, {V::Text("1")}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(
        Call(connect, DISPATCH_METHOD,
             {V::Text("a"), V::Text("b"), V::Text("c"), V::Text("d"), V::I4(1), V::Bool(true), V::I4(0)}),
        DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Call(connect, DISPATCH_METHOD, {V::Text("a"), V::Text("b")}), DISP_E_PARAMNOTOPTIONAL);
    // "molti" for PacketSize: the fifth argument, at rgvarg index 1.
    EXPECT_EQ(Call(connect, DISPATCH_METHOD,
                   {V::Text("a"), V::Text("b"), V::Text("c"), V::Text("d"), V::Text("molti"), V::Bool(true)},
                   nullptr, nullptr, &argErr),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 1u);
    EXPECT_EQ(fake_->connection.calls, 0);

    V arg = V::Text("x");
    DISPID badName = 17;
    DISPPARAMS dp{&arg, &badName, 1, 1};
    EXPECT_EQ(kelo_->Invoke(Id(u"GetDesCategoriaInLingua"), IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr,
                            nullptr, &argErr),
              DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(argErr, 0u);

    const GUID notNull = IID_IDispatch;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(kelo_->Invoke(connect, notNull, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

// A host in C passes riid as a pointer and may pass NULL: GetIDsOfNames and Invoke answer as for
// any riid other than IID_NULL, and the member is not run. The slots are called as C calls them.
TEST_F(Dispatch, NullRiidGivesTheUnknownInterfaceError) {
    using GetIDsOfNamesSlot = HRESULT (*)(IDispatch*, const IID*, LPOLESTR*, UINT, LCID, DISPID*);
    using InvokeSlot =
        HRESULT (*)(IDispatch*, DISPID, const IID*, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
    IDispatch* dispatch = kelo_.get();
    void* const* vtable = *reinterpret_cast<void* const* const*>(dispatch);
    const auto getIDsOfNames = reinterpret_cast<GetIDsOfNamesSlot>(vtable[5]);
    const auto invoke = reinterpret_cast<InvokeSlot>(vtable[6]);

    LPOLESTR names[] = {const_cast<LPOLESTR>(u"ConnettiDaParametri")};
    DISPID id = 12345;
    EXPECT_EQ(getIDsOfNames(dispatch, nullptr, names, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(getIDsOfNames(dispatch, &IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, Id(u"ConnettiDaParametri"));

    std::vector<V> args = {V::Bool(true), V::I4(1), V::Text("d"), V::Text("c"), V::Text("b"), V::Text("a")};
    DISPPARAMS dp{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    EXPECT_EQ(invoke(dispatch, id, nullptr, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(fake_->connection.calls, 0);
    EXPECT_EQ(invoke(dispatch, id, &IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(fake_->connection.calls, 1);
}

// The thread's error information left by a failure of the root object.
void ExpectRootError(const std::string& description) {
    com::ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Out()), S_OK);
    const com::ErrorDetails d = com::ReadErrorInfo(info.get());
    EXPECT_EQ(d.description, description + "\r\n");
    EXPECT_EQ(d.guid, IID_ivkkelo);
    EXPECT_EQ(d.source, "vasksoftwarekelozezodaraza.tvkkelo");
}

TEST_F(Dispatch, FailureThroughTheVtableLeavesErrorInformation) {
    EXPECT_EQ(kelo_->Reset(), E_UNEXPECTED);
    ExpectRootError("Gestore non inizializzato");

    com::ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(kelo_.As(IID_ISupportErrorInfo, support), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ivkkelo), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ivkelemento), S_FALSE);
}

TEST_F(Dispatch, FailureThroughInvokeIsAnExceptionWithTheErrorInformation) {
    EXCEPINFO excep{};
    EXPECT_EQ(Call(Id(u"Reset"), DISPATCH_METHOD, {}, nullptr, &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_UNEXPECTED);
    EXPECT_EQ(com::BstrToUtf8(excep.bstrDescription), "Gestore non inizializzato\r\n");
    EXPECT_EQ(com::BstrToUtf8(excep.bstrSource), "vasksoftwarekelozezodaraza.tvkkelo");
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
    IErrorInfo* left = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE); // handed over in EXCEPINFO
}

TEST_F(Dispatch, MembersWithoutHandlerAreNotImplemented) {
    EXPECT_EQ(kelo_->Connetti(), E_NOTIMPL);
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(kelo_->get_versione_db(&text), E_NOTIMPL);
    EXPECT_EQ(text, nullptr); // out parameter cleared first
    EXCEPINFO excep{};
    EXPECT_EQ(Call(Id(u"Connetti"), DISPATCH_METHOD, {}, nullptr, &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, E_NOTIMPL);
    EXPECT_EQ(com::BstrToUtf8(excep.bstrDescription),
              "ivkkelo.Connetti: non implementato in questa versione della libreria\r\n");
    EXPECT_EQ(com::BstrToUtf8(excep.bstrSource), "vasksoftwarekelozezodaraza.tvkkelo");
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
    // Through the vtable the same text is the thread's error information.
    EXPECT_EQ(kelo_->Connetti(), E_NOTIMPL);
    ExpectRootError("ivkkelo.Connetti: non implementato in questa versione della libreria");
}

TEST_F(Dispatch, ResultConventions) {
    EXPECT_EQ(kelo_->get_versione_dll(nullptr), E_POINTER);

    BSTR text = nullptr;
    ASSERT_EQ(kelo_->get_versione_dll(&text), S_OK);
    EXPECT_EQ(com::BstrToUtf8(text), "9.01.01.01");
    SysFreeString(text);

    // The empty text comes back as a null BSTR.
    com::Bstr empty;
    text = reinterpret_cast<BSTR>(0x1);
    ASSERT_EQ(kelo_->GetDesCategoriaInLingua(empty.get(), &text), S_OK);
    EXPECT_EQ(text, nullptr);
    V result;
    ASSERT_EQ(Call(Id(u"GetDesCategoriaInLingua"), DISPATCH_METHOD, {V::Text("ANTA")}, &result), S_OK);
    EXPECT_EQ(com::BstrToUtf8(result.bstrVal), "des ANTA");

    fake_->disattiva = true;
    VariantClear(&result); // Invoke writes the result without looking at what the caller left there
    ASSERT_EQ(Call(Id(u"DisattivaChacheEsplosione"), DISPATCH_PROPERTYGET, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
}

TEST_F(Dispatch, InterfaceResultsCarryOneReferenceForTheCaller) {
    ivkelemento* raw = nullptr;
    ASSERT_EQ(kelo_->NuovoElemento(&raw), S_OK);
    com::ComPtr<ivkelemento> first = com::ComPtr<ivkelemento>::Attach(raw);
    EXPECT_EQ(g_elementsAlive, 1);
    LONG id = 0;
    ASSERT_EQ(first->get_n_id(&id), S_OK);
    EXPECT_EQ(id, 7);

    // Through Invoke: a dispatch pointer, a new wrapper on every call.
    V result;
    ASSERT_EQ(Call(Id(u"NuovoElemento"), DISPATCH_METHOD, {}, &result), S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    EXPECT_NE(static_cast<IDispatch*>(first.get()), result.pdispVal);
    EXPECT_EQ(g_elementsAlive, 2);
    VariantClear(&result);
    EXPECT_EQ(g_elementsAlive, 1);
    first.Reset();
    EXPECT_EQ(g_elementsAlive, 0);

    // A lookup that finds nothing: a null interface with S_OK.
    raw = reinterpret_cast<ivkelemento*>(0x1);
    ASSERT_EQ(kelo_->GetElemento(3, &raw), S_OK);
    EXPECT_EQ(raw, nullptr);
    ASSERT_EQ(Call(Id(u"GetElemento"), DISPATCH_METHOD, {V::I4(3)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_DISPATCH);
    EXPECT_EQ(result.pdispVal, nullptr);
}

TEST_F(Dispatch, OneReferenceCountForAllInterfacesOfTheObject) {
    com::ComPtr<IUnknown> unknown;
    com::ComPtr<IDispatch> dispatch;
    com::ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(kelo_.As(IID_IUnknown, unknown), S_OK);
    ASSERT_EQ(kelo_.As(IID_IDispatch, dispatch), S_OK);
    ASSERT_EQ(kelo_.As(IID_ISupportErrorInfo, support), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(kelo_.get()));
    EXPECT_EQ(fake_->RefCount(), 4u);
    com::ComPtr<IUnknown> none;
    EXPECT_EQ(kelo_.As(IID_ivkelemento, none), E_NOINTERFACE);
    support.Reset();
    EXPECT_EQ(fake_->RefCount(), 3u);
}

TEST_F(Dispatch, CallableThroughTheRawVtableAsACallerWrittenInCWould) {
    // C callers see an interface as a pointer to a table of functions taking the object first.
    void** vtable = *reinterpret_cast<void***>(kelo_.get());
    using GetText = HRESULT (*)(void*, BSTR*);
    using AddRefFn = ULONG (*)(void*);
    using ReleaseFn = ULONG (*)(void*);
    EXPECT_EQ(reinterpret_cast<AddRefFn>(vtable[1])(kelo_.get()), 2u);
    EXPECT_EQ(reinterpret_cast<ReleaseFn>(vtable[2])(kelo_.get()), 1u);
    BSTR version = nullptr;
    ASSERT_EQ(reinterpret_cast<GetText>(vtable[7 + 2])(kelo_.get(), &version), S_OK); // versione_dll
    EXPECT_EQ(com::BstrToUtf8(version), "9.01.01.01");
    SysFreeString(version);
}

TEST_F(Dispatch, TypeInformationOfTheObject) {
    UINT count = 0;
    ASSERT_EQ(kelo_->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    com::ComPtr<ITypeInfo> info;
    EXPECT_EQ(kelo_->GetTypeInfo(1, 0, info.Out()), DISP_E_BADINDEX);
    ASSERT_EQ(kelo_->GetTypeInfo(0, 0, info.Out()), S_OK);

    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, IID_ivkkelo);
    EXPECT_EQ(attr->cFuncs, 39);
    EXPECT_EQ(attr->wTypeFlags, 0x1140);
    EXPECT_EQ(attr->lcid, 0x409u);
    info->ReleaseTypeAttr(attr);

    BSTR names[4] = {};
    UINT got = 0;
    ASSERT_EQ(info->GetNames(0xd2, names, 4, &got), S_OK);
    ASSERT_EQ(got, 4u);
    EXPECT_EQ(com::BstrToUtf8(names[0]), "GetDatiLavabo");
    EXPECT_EQ(com::BstrToUtf8(names[3]), "Pn_dim_z");
    for (BSTR n : names)
        SysFreeString(n);

    // Invoke through the type information on the interface pointer, as a caller may do.
    V result;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(info->Invoke(kelo_.get(), 0x3, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(com::BstrToUtf8(result.bstrVal), "9.01.01.01");
}

TEST(AutomationObject, DiesExactlyAtItsLastRelease) {
    ASSERT_EQ(g_elementsAlive, 0);
    com::ComPtr<ivkelemento> e = com::MakeObject<FakeElemento>(1);
    com::ComPtr<IDispatch> d;
    ASSERT_EQ(e.As(IID_IDispatch, d), S_OK);
    e.Reset();
    EXPECT_EQ(g_elementsAlive, 1);
    d.Reset();
    EXPECT_EQ(g_elementsAlive, 0);
}

TEST(AutomationObject, FactoryObjectsAreCountedInTheModuleWhicheverInterfaceComesFirst) {
    com::ClassFactory factory(CLSID_tvkkelo, [] { return com::CreateCountedObject<FakeKelo>(); });
    ASSERT_EQ(com::Module::CanUnloadNow(), S_OK);

    // Asking for the interface directly.
    com::ComPtr<ivkkelo> direct;
    ASSERT_EQ(factory.CreateInstance(nullptr, IID_ivkkelo, direct.OutVoid()), S_OK);
    EXPECT_EQ(g_kelosAlive, 1);
    EXPECT_EQ(com::Module::CanUnloadNow(), S_FALSE);

    // Asking for IUnknown first and the interface afterwards.
    com::ComPtr<IUnknown> unknown;
    ASSERT_EQ(factory.CreateInstance(nullptr, IID_IUnknown, unknown.OutVoid()), S_OK);
    com::ComPtr<ivkkelo> later;
    ASSERT_EQ(unknown.As(IID_ivkkelo, later), S_OK);
    EXPECT_EQ(g_kelosAlive, 2);
    unknown.Reset();
    EXPECT_EQ(g_kelosAlive, 2);
    BSTR version = nullptr;
    ASSERT_EQ(later->get_versione_dll(&version), S_OK);
    SysFreeString(version);

    direct.Reset();
    EXPECT_EQ(g_kelosAlive, 1);
    later.Reset();
    EXPECT_EQ(g_kelosAlive, 0);
    EXPECT_EQ(com::Module::CanUnloadNow(), S_OK);

    // An object made without the factory does not hold the module.
    com::ComPtr<ivkkelo> uncounted = com::MakeObject<FakeKelo>();
    EXPECT_EQ(com::Module::CanUnloadNow(), S_OK);
}

} // namespace
