#pragma once
// What the end-to-end tests of the library share: the library loaded with dlopen as a scripting
// host loads it and its entries looked up by their C names, the VARIANT arguments, objects reached
// and members called by name only (GetIDsOfNames + Invoke), and a fresh copy of the demo database
// for each test with a root object connected to it.
#include "fixtures/TestDatabase.h"
#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/data/sqlite/SchemaBuilder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <latch>
#include <string>
#include <utility>
#include <vector>

namespace bynametest {

using GetInstanceByNameFn = HRESULT (*)(const char*, void**);

inline std::string LibraryPath() {
    return std::string(KELO_BUILD_DIR) + "/lib/libkelo.so";
}

// The library loaded as a host loads it (a test suite's SetUpTestSuite opens it, its
// TearDownTestSuite closes it).
class LoadedLibrary {
public:
    // A failure is reported with the loader's message (a fatal failure of the caller).
    void Open() {
        handle_ = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void Close() {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
    }
    // The entry of that C name as `entry`'s type; null, reported as a failure, when there is none.
    template <class Entry> void Find(Entry& entry, const char* name) const {
        entry = handle_ ? reinterpret_cast<Entry>(dlsym(handle_, name)) : nullptr;
        EXPECT_NE(entry, nullptr) << name;
    }

private:
    void* handle_ = nullptr;
};

// A VARIANT of that type, its value set by `fill`.
template <class Fill> VARIANT MakeVariant(VARTYPE type, Fill fill) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    fill(v);
    return v;
}
inline VARIANT Text(const std::string& value) {
    return MakeVariant(VT_BSTR, [&](VARIANT& v) { v.bstrVal = com::AllocBstrAlways(value); });
}
inline VARIANT R8(double value) {
    return MakeVariant(VT_R8, [&](VARIANT& v) { v.dblVal = value; });
}
inline VARIANT I4(std::int32_t value) {
    return MakeVariant(VT_I4, [&](VARIANT& v) { v.lVal = value; });
}
inline VARIANT Date(double value) {
    return MakeVariant(VT_DATE, [&](VARIANT& v) { v.date = value; });
}
inline VARIANT Bool(bool value) {
    return MakeVariant(VT_BOOL, [&](VARIANT& v) { v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; });
}

// What one Invoke gave back.
struct Outcome {
    HRESULT hr = E_FAIL;
    VARIANT result{};
    std::string description; // EXCEPINFO's, on DISP_E_EXCEPTION
    SCODE scode = 0;
    UINT argErr = 0; // the argument a type mismatch names, counted from the end
};

// The DISPID of a member name (GetIDsOfNames' result).
inline HRESULT IdOfName(IDispatch* object, const std::string& name, DISPID& id) {
    std::u16string wide(name.begin(), name.end());
    LPOLESTR names[] = {wide.data()};
    return object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
}

// Invoke of a member with the arguments in the caller's order (they are freed here); the caller
// clears the result.
inline Outcome InvokeId(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> args = {}) {
    Outcome o;
    VariantInit(&o.result);
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    const bool isPut = flags == DISPATCH_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), isPut ? &put : nullptr,
                      static_cast<UINT>(reversed.size()), isPut ? 1u : 0u};
    EXCEPINFO excep{};
    o.hr = object->Invoke(id, IID_NULL, 0, flags, &params, &o.result, &excep, &o.argErr);
    o.description = com::BstrToUtf8(excep.bstrDescription);
    o.scode = excep.scode;
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    for (VARIANT& v : args)
        VariantClear(&v);
    return o;
}

// An outcome with its result read as a text (empty when it is none) and cleared.
struct TextOutcome {
    HRESULT hr = E_FAIL;
    std::string text;
    std::string description;
    SCODE scode = 0;
    UINT argErr = 0;
};
inline TextOutcome WithText(Outcome o) {
    TextOutcome t{o.hr, o.result.vt == VT_BSTR ? com::BstrToUtf8(o.result.bstrVal) : std::string(),
                  std::move(o.description), o.scode, o.argErr};
    VariantClear(&o.result);
    return t;
}

// A call that failed because its object was freed: the automation failure with the freed-object
// text. The outcome is cleared.
inline void ExpectFreed(Outcome o, const std::string& what) {
    EXPECT_EQ(o.hr, DISP_E_EXCEPTION) << what;
    EXPECT_EQ(o.scode, E_UNEXPECTED) << what;
    EXPECT_EQ(o.description.rfind("Oggetto liberato", 0), 0u) << what << ": " << o.description;
    VariantClear(&o.result);
}

// An object of the library reached by name only; it holds one reference.
class Object {
public:
    Object() = default;
    explicit Object(IDispatch* object) : object_(object) {}
    Object(Object&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Object& operator=(Object&& other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Object() {
        if (object_) object_->Release();
    }
    explicit operator bool() const { return object_ != nullptr; }

    // Invoke by name with the arguments in the caller's order (they are freed here); the caller
    // clears the result.
    Outcome Invoke(const std::string& name, WORD flags, std::vector<VARIANT> args = {}) const {
        DISPID id = DISPID_UNKNOWN;
        Outcome o;
        if (!object_)
            ADD_FAILURE() << name << " called on no object";
        else
            o.hr = IdOfName(object_, name, id);
        if (object_ && o.hr == S_OK) return InvokeId(object_, id, flags, std::move(args));
        VariantInit(&o.result);
        for (VARIANT& v : args)
            VariantClear(&v);
        return o;
    }

    // Calls that must succeed; a failure is reported with its description.
    void Call(const std::string& name, std::vector<VARIANT> args = {}) const {
        Outcome o = Invoke(name, DISPATCH_METHOD, std::move(args));
        EXPECT_EQ(o.hr, S_OK) << name << ": " << o.description;
        VariantClear(&o.result);
    }
    Object CallObject(const std::string& name, WORD flags, std::vector<VARIANT> args = {}) const {
        Outcome o = Invoke(name, flags, std::move(args));
        EXPECT_EQ(o.hr, S_OK) << name << ": " << o.description;
        if (o.hr != S_OK || o.result.vt != VT_DISPATCH) {
            ADD_FAILURE() << name << " gave no object";
            VariantClear(&o.result);
            return Object();
        }
        return Object(o.result.pdispVal); // the result's reference passes to the object
    }
    std::string GetText(const std::string& name) const {
        Outcome o = Invoke(name, DISPATCH_PROPERTYGET);
        EXPECT_EQ(o.hr, S_OK) << name << ": " << o.description;
        const std::string text = o.result.vt == VT_BSTR ? com::BstrToUtf8(o.result.bstrVal) : "(not a text)";
        VariantClear(&o.result);
        return text;
    }
    // A property of a kind that holds no resource, read by `read` (-1 when it is of another kind).
    template <class Read> auto GetAs(const std::string& name, VARTYPE type, Read read) const {
        Outcome o = Invoke(name, DISPATCH_PROPERTYGET);
        EXPECT_EQ(o.hr, S_OK) << name << ": " << o.description;
        EXPECT_EQ(o.result.vt, type) << name;
        using Value = decltype(read(o.result));
        const Value value = o.result.vt == type ? read(o.result) : Value(-1);
        VariantClear(&o.result);
        return value;
    }
    std::int32_t GetInteger(const std::string& name) const {
        return GetAs(name, VT_I4, [](const VARIANT& v) { return static_cast<std::int32_t>(v.lVal); });
    }
    double GetReal(const std::string& name) const {
        return GetAs(name, VT_R8, [](const VARIANT& v) { return v.dblVal; });
    }
    double GetDate(const std::string& name) const {
        return GetAs(name, VT_DATE, [](const VARIANT& v) { return v.date; });
    }
    // A property put; its outcome (success or the failure with its description).
    Outcome Put(const std::string& name, VARIANT value) const {
        Outcome o = Invoke(name, DISPATCH_PROPERTYPUT, {value});
        VariantClear(&o.result);
        return o;
    }

private:
    IDispatch* object_ = nullptr;
};

// The first child of the element of that article; an empty object, and a failure, when it has none.
inline Object ChildOf(const Object& element, const std::string& article) {
    Object children = element.CallObject("ListaElementiFigli", DISPATCH_PROPERTYGET);
    const std::int32_t count = children.GetInteger("Count");
    for (std::int32_t i = 0; i < count; ++i) {
        Object child = children.CallObject("GetElemento", DISPATCH_METHOD, {I4(i)});
        if (child.GetText("c_articolo") == article) return child;
    }
    ADD_FAILURE() << "no child " << article;
    return Object();
}

class LibraryByName : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library_.Open();
        library_.Find(getInstance_, "get_InstanceByName");
    }
    static void TearDownTestSuite() { library_.Close(); }

    void SetUp() override {
        ASSERT_NE(getInstance_, nullptr) << "the library was not loaded";
        // A fresh demo database for each test: the schema plus the demo catalogue.
        data::sqlite::ApplyDataFolder(db_.Connection(), fixtures::SchemaFolder() + "/demo");
        db_.Disconnect();
        void* instance = nullptr;
        ASSERT_EQ(getInstance_("ivkkelo", &instance), S_OK);
        root_ = Object(static_cast<IDispatch*>(instance));
        root_.Call("ConnettiLocalDB", {Text(""), Text(db_.Path())});
    }

    // A root object of the calling thread connected to the fixture's database, made when every
    // thread has arrived at `start` (so that they connect at the same moment); empty, with
    // `failure` set, when it could not be made or connected.
    Object RootOnThread(std::latch& start, std::string& failure) const {
        void* instance = nullptr;
        const HRESULT made = getInstance_("ivkkelo", &instance);
        start.arrive_and_wait();
        if (made != S_OK) {
            failure = "no root object";
            return Object();
        }
        Object root(static_cast<IDispatch*>(instance));
        Outcome connected = root.Invoke("ConnettiLocalDB", DISPATCH_METHOD, {Text(""), Text(db_.Path())});
        VariantClear(&connected.result);
        if (connected.hr != S_OK) {
            failure = "connect: " + connected.description;
            return Object();
        }
        return root;
    }

    // A new root object connected to the database (as another program would connect).
    static Object RootOn(const fixtures::TestDatabase& db) {
        void* instance = nullptr;
        EXPECT_EQ(getInstance_("ivkkelo", &instance), S_OK);
        Object root(static_cast<IDispatch*>(instance));
        root.Call("ConnettiLocalDB", {Text(""), Text(db.Path())});
        return root;
    }

    // A new element of the demo's base cabinet, made by the fixture's root object or another one.
    Object BaseCabinet() const { return BaseCabinetOf(root_); }
    static Object BaseCabinetOf(const Object& root) { return CabinetOf(root, "BASE60"); }
    // A new element of the root object, of that code, family and model, its dressing read.
    static Object CabinetOf(const Object& root, const std::string& code, const char* family = "CUCINA",
                            const char* model = "ALBA") {
        Object element = root.CallObject("NuovoElemento", DISPATCH_METHOD);
        element.Call("SetArticolo", {Text(code)});
        EXPECT_EQ(element.Put("c_famiglia", Text(family)).hr, S_OK);
        EXPECT_EQ(element.Put("c_modello", Text(model)).hr, S_OK);
        element.Call("LeggiVestizione");
        return element;
    }
    // The root object's own price object, set to price the demo's base cabinet in price list PUB2026.
    Object RootPrice() const {
        Object price = root_.CallObject("prezzi", DISPATCH_PROPERTYGET);
        for (const auto& [name, value] : {std::pair{"c_listino", "PUB2026"},
                                          {"c_valuta", "EUR"},
                                          {"c_articolo", "BASE60"},
                                          {"c_articolo_alias", "BASE60"},
                                          {"c_famiglia", "CUCINA"},
                                          {"c_modello", "ALBA"}})
            EXPECT_EQ(price.Put(name, Text(value)).hr, S_OK) << name;
        return price;
    }
    // The element priced (CalcolaPrezzo) in price list PUB2026, in euro, for the demo's customer 1001
    // of brand CD: its price object's n_prezzo_listino.
    static double PriceForTheDemoCustomer(const Object& element) { return PriceFor(element, 1001, "CD"); }
    // The same for no customer (0 of brand "*"): without a customer's rounding, as a child is priced.
    static double PriceForNoCustomer(const Object& element) { return PriceFor(element, 0, "*"); }
    static double PriceFor(const Object& element, std::int32_t customer, const std::string& brand) {
        Object price = element.CallObject("prezzo", DISPATCH_PROPERTYGET);
        EXPECT_EQ(price.Put("c_listino", Text("PUB2026")).hr, S_OK);
        EXPECT_EQ(price.Put("c_valuta", Text("EUR")).hr, S_OK);
        EXPECT_EQ(price.Put("c_cliente", I4(customer)).hr, S_OK);
        EXPECT_EQ(price.Put("c_marchio", Text(brand)).hr, S_OK);
        element.Call("CalcolaPrezzo");
        return price.GetReal("n_prezzo_listino");
    }
    // The element's delivery date for the demo's customer 1001 of brand CD, asked of a root
    // object's date calculator, and the log of its calculation: Getdt_consegna's outcome, whose
    // result holds the date (VT_DATE) or nothing.
    static std::pair<Outcome, std::string> DeliveryForTheDemoCustomer(const Object& root,
                                                                      const Object& element) {
        Object dates = root.CallObject("GestioneDate", DISPATCH_PROPERTYGET);
        dates.Call("Clear");
        EXPECT_EQ(dates.Put("c_cliente", I4(1001)).hr, S_OK);
        EXPECT_EQ(dates.Put("c_marchio", Text("CD")).hr, S_OK);
        dates.Call("AddElemento", {I4(element.GetInteger("n_id"))});
        Outcome date = dates.Invoke("Getdt_consegna", DISPATCH_METHOD);
        if (date.result.vt != VT_DATE) VariantClear(&date.result);
        return {std::move(date), dates.GetText("log_calcolo")};
    }
    // The same that must succeed: the date (-1 when there is none) and the log.
    static std::pair<double, std::string> DeliveryOf(const Object& root, const Object& element) {
        const auto [date, log] = DeliveryForTheDemoCustomer(root, element);
        EXPECT_EQ(date.hr, S_OK) << date.description;
        return {date.result.vt == VT_DATE ? date.result.date : -1, log};
    }
    // The same asked of the fixture's root object.
    std::pair<double, std::string> Delivery(const Object& element) const {
        return DeliveryOf(root_, element);
    }
    // "CUCINA ALBA 796x0x0 FIN_ANTA=NOCE/FINITURA ...": a stored sheet's family, model, dimensions
    // and values with their groups, by category and value; "no sheet <code>" when there is none.
    std::string StoredSheet(const std::string& code) { return StoredSheetIn(db_, code); }
    static std::string StoredSheetIn(fixtures::TestDatabase& db, const std::string& code) {
        const rtl::Variant content = db.Scalar(
            "SELECT c_famiglia || ' ' || c_modello || ' ' || printf('%.15g', n_dim_1) || 'x' || "
            "printf('%.15g', n_dim_2) || 'x' || printf('%.15g', n_dim_3) || IFNULL((SELECT ' ' || "
            "group_concat(v, ' ') FROM (SELECT c_categoria || '=' || c_valore || '/' || "
            "c_gruppo_categoria AS v FROM schede_tecniche_categorie WHERE c_scheda = '" +
            code + "' ORDER BY c_categoria, c_valore)), '') FROM schede_tecniche WHERE c_scheda = '" + code +
            "'");
        return content.IsNull() ? "no sheet " + code : content.AsString();
    }
    // What the sheet writers leave, as one text: the stored sheets ("00000001:CUCINA/ALBA"), the
    // warehouse codes of articles and sheets ("BASE90/00000002=BASE90-2-NOCE/1", with the validated
    // flag) and the numerators' last numbers ("SCT/0:6").
    std::string SheetsCodesAndNumbers() { return SheetsCodesAndNumbersIn(db_); }
    static std::string SheetsCodesAndNumbersIn(fixtures::TestDatabase& db) {
        return db
            .Scalar(
                "SELECT IFNULL((SELECT group_concat(r, ' ') FROM (SELECT c_scheda || ':' || "
                "IFNULL(c_famiglia, '') || '/' || IFNULL(c_modello, '') AS r FROM schede_tecniche ORDER BY "
                "c_scheda)), '') || ' | ' || IFNULL((SELECT group_concat(r, ' ') FROM (SELECT c_articolo || "
                "'/' || c_scheda || '=' || c_codice_magazzino || '/' || IFNULL(fg_convalidato, '') AS r FROM "
                "art_codici_magazzino_scheda ORDER BY c_articolo, c_scheda)), '') || ' | ' || "
                "IFNULL((SELECT group_concat(r, ' ') FROM (SELECT c_numeratore || '/' || n_anno || ':' || "
                "n_ultimo_protocollo AS r FROM tab_numeratori_anni ORDER BY c_numeratore, n_anno)), '')")
            .AsString();
    }
    // "FIN_ANTA=BIANCO FIN_CASSA=BIANCO MANIGLIA=B128": the element's sheet values in their order.
    static std::string SheetValues(const Object& element) {
        Object list = element.CallObject("ListaVarianteScheda", DISPATCH_PROPERTYGET);
        std::string text;
        const std::int32_t count = list.GetInteger("Count");
        for (std::int32_t i = 0; i < count; ++i) {
            Object value = list.CallObject("GetVarianteScheda", DISPATCH_METHOD, {I4(i)});
            text += (i ? " " : "") + value.GetText("c_categoria") + "=" + value.GetText("c_valore");
        }
        return text;
    }
    // "B128 B160" for a list of values.
    static std::string Codes(const Object& values) {
        std::string codes;
        const std::int32_t count = values.GetInteger("Count");
        for (std::int32_t i = 0; i < count; ++i)
            codes +=
                (i ? " " : "") + values.CallObject("GetValore", DISPATCH_METHOD, {I4(i)}).GetText("c_valore");
        return codes;
    }
    static Object Category(const Object& element, const std::string& code) {
        Object list = element.CallObject("ListaCategorieVestizione", DISPATCH_PROPERTYGET);
        const std::int32_t count = list.GetInteger("Count");
        for (std::int32_t i = 0; i < count; ++i) {
            Object category = list.CallObject("GetCategoria", DISPATCH_METHOD, {I4(i)});
            if (category.GetText("c_categoria") == code) return category;
        }
        ADD_FAILURE() << "no category " << code;
        return Object();
    }
    // "1:452 2:13.6[MANIGLIA=B128/B128] 2%:70.1[FIN_ANTA=NOCE/NOCE]": each group of a price object
    // (ListaGruppiCheFannoPrezzo) with its kind (with % when a percentage), price and its values
    // (category = value / sheet value).
    static std::string Groups(const Object& price) {
        Object groups = price.CallObject("ListaGruppiCheFannoPrezzo", DISPATCH_PROPERTYGET);
        std::string text;
        for (std::int32_t i = 0; i < groups.GetInteger("Count"); ++i) {
            Object group = groups.CallObject("GetGruppo", DISPATCH_METHOD, {I4(i)});
            char value[32];
            std::snprintf(value, sizeof value, "%.15g", group.GetReal("n_prezzo_listino"));
            text += (i ? " " : "") + std::to_string(group.GetInteger("fg_tipo_gruppo")) +
                    (Boolean(group, "fg_gruppo_percentuale") ? "%" : "") + ":" + value;
            if (group.GetReal("n_sovrapprezzo_listino") != 0 || Boolean(group, "fg_gruppo_sovrapprezzo"))
                text += "+surcharge";
            Object variants = group.CallObject("ListaVarianti", DISPATCH_PROPERTYGET);
            std::string values;
            for (std::int32_t v = 0; v < variants.GetInteger("Count"); ++v) {
                Object variant = variants.CallObject("GetVariante", DISPATCH_METHOD, {I4(v)});
                EXPECT_EQ(variant.GetText("ds_categoria"), variant.GetText("c_categoria")) << "the code";
                EXPECT_EQ(variant.GetText("ds_valore"), variant.GetText("c_valore")) << "the code";
                values += (v ? " " : "") + variant.GetText("c_categoria") + "=" +
                          variant.GetText("c_valore") + "/" + variant.GetText("c_valore_scheda");
            }
            if (!values.empty()) text += "[" + values + "]";
        }
        return text;
    }
    // A boolean property (a failure when it is of another kind).
    static bool Boolean(const Object& object, const std::string& name) {
        Outcome o = object.Invoke(name, DISPATCH_PROPERTYGET);
        EXPECT_EQ(o.hr, S_OK) << name << ": " << o.description;
        EXPECT_EQ(o.result.vt, VT_BOOL) << name;
        const bool value = o.result.vt == VT_BOOL && o.result.boolVal != VARIANT_FALSE;
        VariantClear(&o.result);
        return value;
    }

    static inline LoadedLibrary library_;
    static inline GetInstanceByNameFn getInstance_ = nullptr;

    fixtures::TestDatabase db_;
    Object root_;
};

} // namespace bynametest
