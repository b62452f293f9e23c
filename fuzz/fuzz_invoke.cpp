// IDispatch over the type library with any DISPPARAMS: any DISPID and flags, up to twelve
// arguments of any VARIANT type (by value or by reference, texts of any UTF-16 units), named
// arguments with any DISPID, with and without a result, on an object of every interface, on
// the root object before a connect, on the wrappers of values, sheet values, family-model pairs
// and price-list articles with their pairs over small lists made in memory, alive or freed, and
// on the wrappers of a dressed element of a demo database (the element, a child, the lists of its
// children, categories, sheet values and families and models, a category, its price with its
// groups and values, the root object's price object, its custom data, variables and potential
// containers, the root object's variables, the tree of a caller's kit completed below the element
// with an element the completion made, a cabinet exploded twice with a child of each explosion,
// the first freed by the second), alive or freed, and on the delivery-date calculator and the
// variables of a root object (with the element listed, after its elements were freed, and after
// the root object's release); names and type information asked with any text and index. An input
// may also give one of those elements a quantity (NaN, an infinity, 0, a negative one or any
// other) and explode, complete or price it again: a quantity that is not a finite number must be
// refused and leave the one before. Every call returns an HRESULT, frees what it made and leaves
// what it was lent as it was.
#include "automation/Interfaces.h"
#include "automation/TvkElemento.h"
#include "automation/TvkFamigliaModello.h"
#include "automation/TvkKelo.h"
#include "automation/TvkListino.h"
#include "automation/TvkValore.h"
#include "automation/TvkVarianteScheda.h"
#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "dressing/TW9comListaFamiglieModelli.h"
#include "dressing/TW9comVestizioneBase.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/data/Connection.h"
#include "platform/data/sqlite/SchemaBuilder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

// An object of interface I whose every member takes its arguments and answers the empty value.
template <class I> class Probe : public com::AutomationObject<Probe<I>, I> {
public:
    static const com::HandlerTable<Probe>& Handlers() {
        static const com::HandlerTable<Probe> table = [] {
            com::HandlerTable<Probe> t(com::InterfaceTraits<I>::Desc());
            std::apply([&](auto... member) { (Register<decltype(member)>(t), ...); },
                       typename com::InterfaceTraits<I>::Members{});
            return t;
        }();
        return table;
    }

private:
    template <class Member> static void Register(com::HandlerTable<Probe>& t) {
        using Result = typename Member::Result;
        if constexpr (std::is_void_v<Result>)
            t.template On<Member>([](Probe&, const auto&...) {});
        else
            t.template On<Member>([](Probe&, const auto&...) { return Result{}; });
    }
};

template <class... I> std::vector<IDispatch*> MakeProbes(com::TypeList<I...>) {
    return {static_cast<IDispatch*>(com::MakeObject<Probe<I>>().Detach())...};
}

// Wrappers over small lists made in memory, each list owned by a std::shared_ptr as the
// system's owners hold them: the lists, an entry of each and a value with a non-significant code.
// Owners are kept in `owners`, or released at once when `freed` (every member then reports the
// object freed).
void AddWrappers(std::vector<IDispatch*>& all, std::vector<std::shared_ptr<void>>& owners, bool freed) {
    using automation::Target;
    auto valori = std::make_shared<TW9comListaValori>(nullptr, nullptr, true);
    valori->AddValore("V1", "V1", "uno", 1, 1, 2, 10, 20, 30, 1, 1, 0, rtl::Variant(1.5), "t.png");
    valori->AddValore("V2", "V0", "", 0, 0, 0, 0, 0, 0, 0, 2, 0, rtl::Variant(std::string("testo")), "");
    auto scheda = std::make_shared<TKLListaSchedaTecnicaCategorie>();
    scheda->AddValore("COL", "GCOL", "BIA");
    scheda->AddValore("MAN", "GMAN", "M01");
    auto coppie = std::make_shared<TW9comListaFamiglieModelli>();
    coppie->Add("F1", "Famiglia", "M1", "Modello", 0, 0, 0, 0, 1);
    auto add = [&](auto object) { all.push_back(static_cast<IDispatch*>(object.Detach())); };
    add(com::MakeObject<TvkListaValore>(Target<TW9comListaValori>(valori), Target<TW9comCategoria>()));
    for (int i = 0; i < valori->Count(); ++i)
        add(com::MakeObject<TvkValore>(
            Target<TW9comvalore>(std::shared_ptr<TW9comvalore>(valori, valori->GetValore(i))),
            Target<TW9comCategoria>()));
    add(com::MakeObject<TvkListaVarianteScheda>(Target<TKLListaSchedaTecnicaCategorie>(scheda)));
    add(com::MakeObject<TvkVarianteScheda>(Target<TKLSchedaTecnicaCategorie>(
        std::shared_ptr<TKLSchedaTecnicaCategorie>(scheda, scheda->GetDaIdx(1)))));
    add(com::MakeObject<TvkListaFamigliaModello>(Target<TW9comListaFamiglieModelli>(coppie)));
    add(com::MakeObject<TvkFamigliaModello>(Target<TW9comFamigliaModello>(
        std::shared_ptr<TW9comFamigliaModello>(coppie, coppie->GetFamigliaModello(0)))));
    // A price list's articles: one with two pairs (one cancelled, one with both dates), one without.
    auto articoli = std::make_shared<TW9comListaArticoloListino>();
    TW9comArticoloListino* articolo = articoli->AddArticolo("A0", "Base", "60 cm");
    articolo->listaModelli().Add("F1", "F1", "M1", "M1", 46000, 45000, 0, 0, 1);
    articolo->listaModelli().Add("F1", "F1", "M2", "M2", 0, 0, 1, 1, 0);
    articoli->AddArticolo("A1", "", "");
    const std::shared_ptr<TW9comListaFamiglieModelli> modelli(articoli, &articolo->listaModelli());
    const Target<TKLGestoreConnessioni> nessunGestore;
    add(com::MakeObject<tvklistaarticololistino>(Target<TW9comListaArticoloListino>(articoli),
                                                 nessunGestore));
    add(com::MakeObject<tvkarticololistino>(
        Target<TW9comArticoloListino>(std::shared_ptr<TW9comArticoloListino>(articoli, articolo)),
        nessunGestore));
    add(com::MakeObject<tvkalistaarticololistinomodello>(Target<TW9comListaFamiglieModelli>(modelli),
                                                         nessunGestore));
    for (int i = 0; i < modelli->Count(); ++i)
        add(com::MakeObject<tvkarticololistinomodello>(
            Target<TW9comFamigliaModello>(
                std::shared_ptr<TW9comFamigliaModello>(articoli, modelli->GetFamigliaModello(i))),
            nessunGestore));
    if (!freed) owners.insert(owners.end(), {valori, scheda, coppie, articoli});
}

// The demo database, made once in a scratch folder under the working folder (scripts/fuzz.sh
// runs each target in a folder of its own that it removes afterwards).
std::string DemoDatabase() {
    char folder[] = "kelo-invoke-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    const std::string path = std::string(folder) + "/kelo-demo.db";
    data::sqlite::BuildDatabase(KELO_SOURCE_DIR "/schema", path);
    data::Connection connection;
    connection.Params().kind = data::BackendKind::SQLite;
    connection.Params().initialFileName = path;
    connection.Open();
    data::sqlite::ApplyDataFolder(connection, KELO_SOURCE_DIR "/schema/demo");
    connection.Close();
    return path;
}

// The set-up must work: a failure prints its error information and stops the target.
void Must(HRESULT hr) {
    if (hr == S_OK) return;
    std::string text;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        text = com::ReadErrorInfo(info).description;
        info->Release();
    }
    std::fprintf(stderr, "fuzz_invoke: set-up failed (0x%08x): %s\n", static_cast<unsigned>(hr),
                 text.c_str());
    std::abort();
}

// The object a member of the set-up hands out.
template <class I> I* Made(HRESULT hr, I* object) {
    Must(hr);
    if (object == nullptr) std::abort();
    return object;
}

// A root object connected to the demo database with an element of BASE60 (family CUCINA, model
// ALBA) dressed and given a child: the element, the child, the lists of the element's children,
// categories, sheet values and families and models, its first category, the root object's
// delivery-date calculator with the demo's customer and brand and the element listed, the
// element's price with its groups, a group and its values, the root object's own price object,
// the element's custom data, variables and potential containers with one of each, and the root
// object's variables with one; then the child becomes a hardware kit and the element's tree is
// completed (the kit's list of parts and a part); then a second cabinet is exploded, its quantity
// set to 2 (NaN refused before) and exploded again (a child of the first explosion, freed by the
// second, and one of the second). The element, its child and the second cabinet also go to
// `elements`. When `freed`, ResetOrdine then frees the elements behind every one of them (the
// calculator stays, its list emptied; the root object's price object and variables stay).
TvkKelo* AddElements(std::vector<IDispatch*>& all, std::vector<ivkelemento*>& elements,
                     const std::string& database, bool freed) {
    setenv("KELO_INTERPRETER_PATH", KELO_INTERPRETER, 1);
    TvkKelo* root = TvkKelo::Create();
    com::Bstr none, file(database), article("BASE60"), family("CUCINA"), model("ALBA");
    Must(root->ConnettiLocalDB(none.get(), file.get()));
    // A new element of the cabinet, dressed.
    const auto cabinet = [&] {
        ivkelemento* made = nullptr;
        made = Made(root->NuovoElemento(&made), made);
        Must(made->SetArticolo(article.get()));
        Must(made->put_c_famiglia(family.get()));
        Must(made->put_c_modello(model.get()));
        Must(made->LeggiVestizione());
        return made;
    };
    ivkelemento* element = cabinet();
    ivkelemento* child = nullptr;
    ivklistaelemento* children = nullptr;
    ivklistacategoria* categories = nullptr;
    ivkcategoria* category = nullptr;
    ivklistavariantescheda* sheet = nullptr;
    ivklistafamigliamodello* pairs = nullptr;
    child = Made(element->AddElementoFiglio(&child), child);
    children = Made(element->get_ListaElementiFigli(&children), children);
    categories = Made(element->get_ListaCategorieVestizione(&categories), categories);
    category = Made(categories->GetCategoria(0, &category), category);
    sheet = Made(element->get_ListaVarianteScheda(&sheet), sheet);
    pairs = Made(element->get_ListaFamigliaModello(&pairs), pairs);
    ivkdatetestata* dates = nullptr;
    dates = Made(root->get_GestioneDate(&dates), dates);
    com::Bstr brand("CD");
    LONG id = 0;
    Must(element->get_n_id(&id));
    Must(dates->put_c_cliente(1001));
    Must(dates->put_c_marchio(brand.get()));
    Must(dates->AddElemento(id));
    all.insert(all.end(), {element, child, children, categories, category, sheet, pairs, dates});
    // The element's price in the demo's price list, its groups, the handle's group with its values,
    // and the root object's own price object.
    com::Bstr list("PUB2026"), currency("EUR");
    ivkprezzi* price = nullptr;
    price = Made(element->get_prezzo(&price), price);
    Must(price->put_c_listino(list.get()));
    Must(price->put_c_valuta(currency.get()));
    Must(element->CalcolaPrezzo());
    ivklistagruppo* groups = nullptr;
    ivkgruppoprezzo* group = nullptr;
    ivklistavariante* variants = nullptr;
    ivkvariante* variant = nullptr;
    ivkprezzi* own = nullptr;
    groups = Made(price->get_ListaGruppiCheFannoPrezzo(&groups), groups);
    group = Made(groups->GetGruppo(1, &group), group);
    variants = Made(group->get_ListaVarianti(&variants), variants);
    variant = Made(variants->GetVariante(0, &variant), variant);
    own = Made(root->get_prezzi(&own), own);
    all.insert(all.end(), {price, groups, group, variants, variant, own});
    // The element's custom data with a datum (the handle's row), its variables with one, its
    // potential containers with one (the worktop), and the root object's variables with one.
    ivklistadatopersonalizzato* data = nullptr;
    ivkdatopersonalizzato* datum = nullptr;
    ivklistavariabili* variables = nullptr;
    ivkvariabile* variable = nullptr;
    ivklistaelemento* potential = nullptr;
    ivkelemento* container = nullptr;
    ivklistavariabili* rootVariables = nullptr;
    ivkvariabile* rootVariable = nullptr;
    data = Made(element->get_ListaDatiPersonalizzati(&data), data);
    datum = Made(data->GetDatoPersonalizzato(0, &datum), datum);
    variables = Made(element->get_ListaVariabili(&variables), variables);
    variable = Made(variables->GetDatiVariabile(0, &variable), variable);
    potential = Made(element->get_ListaContenitoriPotenziali(&potential), potential);
    container = Made(potential->GetElemento(0, &container), container);
    rootVariables = Made(root->get_ListaVariabili(&rootVariables), rootVariables);
    rootVariable = Made(rootVariables->GetDatiVariabile(0, &rootVariable), rootVariable);
    all.insert(all.end(),
               {data, datum, variables, variable, potential, container, rootVariables, rootVariable});
    // The child becomes the hardware kit a caller places under the cabinet, and the element's tree
    // is completed: the kit's screws and shelf supports become elements of their own, one called.
    com::Bstr hardware("KITFERR");
    Must(child->SetArticolo(hardware.get()));
    Must(element->CompletaEsplosioneScalare());
    ivklistaelemento* parts = nullptr;
    ivkelemento* part = nullptr;
    parts = Made(child->get_ListaElementiFigli(&parts), parts);
    part = Made(parts->GetElemento(0, &part), part);
    all.insert(all.end(), {parts, part});
    // A second cabinet exploded twice: the first explosion's children are freed by the second.
    ivkelemento* exploded = cabinet();
    Must(exploded->EsplosioneScalare());
    ivklistaelemento* explodedChildren = nullptr;
    ivkelemento* replaced = nullptr;
    ivkelemento* current = nullptr;
    explodedChildren = Made(exploded->get_ListaElementiFigli(&explodedChildren), explodedChildren);
    replaced = Made(explodedChildren->GetElemento(0, &replaced), replaced);
    if (exploded->put_n_qta(std::nan("")) != E_UNEXPECTED) std::abort();
    Must(exploded->put_n_qta(2));
    Must(exploded->EsplosioneScalare());
    current = Made(explodedChildren->GetElemento(0, &current), current);
    all.insert(all.end(), {exploded, explodedChildren, replaced, current});
    elements.insert(elements.end(), {element, child, exploded});
    if (freed) Must(root->ResetOrdine());
    SetErrorInfo(0, nullptr);
    return root;
}

// A root object connected to the demo database with its print manager, an answer of it, and the
// demo's sink with a recess, its recesses of a worktop height, a handle's shape and position and a
// cooktop, a set-up header with its categories and variables, and a category group. When `freed`,
// Reset then frees every one of them but the print manager and the group.
TvkKelo* AddValueData(std::vector<IDispatch*>& all, const std::string& database, bool freed) {
    TvkKelo* root = TvkKelo::Create();
    com::Bstr none, file(database), sinks("ACCESSORI"), sink("LAV86"), cooktop("IND60"), key("STD");
    com::Bstr handles("MANIGLIA"), handle("B128"), any("*"), family("CUCINA"), model("ALBA");
    com::Bstr category("FIN_ANTA"), group("FINITURA"), value("NOCE");
    Must(root->ConnettiLocalDB(none.get(), file.get()));
    ivkgestionestampa* print = nullptr;
    print = Made(root->get_GestioneStampa(&print), print);
    Must(print->put_fg_gestione(1));
    ivkvariantedastampare* answer = nullptr;
    answer = Made(print->VarianteDaStampare(category.get(), group.get(), value.get(), &answer), answer);
    ivkdatilavabo* sinkData = nullptr;
    sinkData = Made(root->GetDatiLavabo(sinks.get(), sink.get(), 40, key.get(), &sinkData), sinkData);
    ivklistadatilavabo* recesses = nullptr;
    recesses = Made(root->GetElencoDatiLavabo(sinks.get(), sink.get(), 40, &recesses), recesses);
    ivkdatimaniglia* shape = nullptr;
    shape = Made(root->GetDatiManiglia(handles.get(), handle.get(), any.get(), any.get(), none.get(), &shape),
                 shape);
    ivkdatimanigliapos* position = nullptr;
    position = Made(root->GetDatiManigliaPos(handles.get(), handle.get(), family.get(), model.get(),
                                             any.get(), any.get(), any.get(), none.get(), &position),
                    position);
    ivkdatipianocottura* cooktopData = nullptr;
    cooktopData = Made(root->GetDatiPianoCottura(sinks.get(), cooktop.get(), &cooktopData), cooktopData);
    com::Bstr grid("BASI"), weight("PESO_NETTO"), amount("12");
    ivkallestimentotestata* header = nullptr;
    header = Made(root->NuovoAllestimento(&header), header);
    Must(header->put_c_famiglia(family.get()));
    Must(header->put_c_modello(model.get()));
    Must(header->SetGriglia(grid.get()));
    Must(header->LeggiVestizione());
    Must(header->SetVariabile(weight.get(), amount.get()));
    ivklistacategoria* headerCategories = nullptr;
    headerCategories = Made(header->get_ListaCategorieVestizione(&headerCategories), headerCategories);
    ivklistavariabili* variables = nullptr;
    variables = Made(header->get_ListaVariabili(&variables), variables);
    ivkvariabile* variable = nullptr;
    variable = Made(variables->GetDatiVariabile(0, &variable), variable);
    ivkgruppocategoria* categoryGroup = nullptr;
    categoryGroup = Made(root->GetGruppoCategoria(group.get(), &categoryGroup), categoryGroup);
    all.insert(all.end(), {print, answer, sinkData, recesses, shape, position, cooktopData, header,
                           headerCategories, variables, variable, categoryGroup});
    if (freed) Must(root->Reset());
    SetErrorInfo(0, nullptr);
    return root;
}

// The delivery-date calculator and the variables (with one) of a root object connected to the demo
// database and released at once: every member of their wrappers reports the object freed.
void AddReleasedDates(std::vector<IDispatch*>& all, const std::string& database) {
    TvkKelo* released = TvkKelo::Create();
    com::Bstr none, file(database);
    Must(released->ConnettiLocalDB(none.get(), file.get()));
    ivkdatetestata* dates = nullptr;
    dates = Made(released->get_GestioneDate(&dates), dates);
    ivklistavariabili* variables = nullptr;
    variables = Made(released->get_ListaVariabili(&variables), variables);
    ivkvariabile* variable = nullptr;
    variable = Made(variables->GetDatiVariabile(0, &variable), variable);
    released->Release();
    all.insert(all.end(), {dates, variables, variable});
}

struct Called {
    std::vector<IDispatch*> all;
    IDispatch* root = nullptr;
    std::vector<std::shared_ptr<void>> owners;
    // The connected root objects; their own members are not called.
    std::vector<TvkKelo*> connected;
    // Elements of the demo (also in `all`) given quantities and exploded again.
    std::vector<ivkelemento*> elements;
};

// The objects called: one probe per interface, the root object, the wrappers over lists in
// memory, alive and freed, then the wrappers of elements, alive and freed.
const Called& Calls() {
    // Kept for the life of the process (never destroyed, so never reported as leaked).
    static const Called* called = [] {
        auto* c = new Called{MakeProbes(automation::AllInterfaces{}), nullptr, {}, {}, {}};
        c->root = static_cast<IDispatch*>(static_cast<ivkkelo*>(TvkKelo::Create()));
        c->all.push_back(c->root);
        AddWrappers(c->all, c->owners, false);
        AddWrappers(c->all, c->owners, true);
        const std::string database = DemoDatabase();
        c->connected.push_back(AddElements(c->all, c->elements, database, false));
        c->connected.push_back(AddElements(c->all, c->elements, database, true));
        c->connected.push_back(AddValueData(c->all, database, false));
        c->connected.push_back(AddValueData(c->all, database, true));
        AddReleasedDates(c->all, database);
        SetErrorInfo(0, nullptr);
        return c;
    }();
    return *called;
}

const std::vector<IDispatch*>& Objects() {
    return Calls().all;
}

// Members of the root object that reach outside the process by design (a server named by the
// caller, a database file, the configuration file, the caller's SQL): their arguments are
// coerced by the same type information on the probe of ivkkelo, so the root object skips them.
bool ReachesOutside(DISPID dispid) {
    static const std::vector<DISPID> members = [] {
        std::vector<DISPID> ids;
        for (const char* name : {"Connetti", "ConnettiDaParametri", "ConnettiLocalDB", "AutenticazioneKelo",
                                 "GetSQLResult", "GetSQLResultZipped"}) {
            const std::u16string wide(name, name + std::char_traits<char>::length(name));
            LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
            DISPID id = DISPID_UNKNOWN;
            if (Calls().root->GetIDsOfNames(IID_NULL, names, 1, 0, &id) != S_OK) std::abort();
            ids.push_back(id);
        }
        return ids;
    }();
    return std::find(members.begin(), members.end(), dispid) != members.end();
}

constexpr VARTYPE kTypes[] = {
    VT_EMPTY,    VT_NULL,  VT_I2,   VT_I4,      VT_R4,      VT_R8,      VT_CY,           VT_DATE, VT_BSTR,
    VT_DISPATCH, VT_ERROR, VT_BOOL, VT_VARIANT, VT_UNKNOWN, VT_DECIMAL, VT_I1,           VT_UI1,  VT_UI2,
    VT_UI4,      VT_I8,    VT_UI8,  VT_INT,     VT_UINT,    VT_VOID,    VT_ARRAY | VT_I4};

// Storage a VT_BYREF argument points to, kept until the call returned.
struct Storage {
    Storage() {
        for (VARIANT& v : variants)
            VariantInit(&v);
    }
    VARIANT variants[16];
    std::int64_t numbers[16];
    BSTR texts[16] = {};
    IDispatch* objects[16] = {};
    int used = 0;
};

BSTR Text(FuzzedDataProvider& in) {
    const size_t units = in.ConsumeIntegralInRange<size_t>(0, 64);
    std::u16string text;
    for (size_t i = 0; i < units && in.remaining_bytes() > 0; ++i)
        text.push_back(in.ConsumeIntegral<char16_t>());
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

void Fill(FuzzedDataProvider& in, VARIANT& v, Storage& s, int depth) {
    VariantInit(&v);
    const VARTYPE base = in.PickValueInArray(kTypes);
    const bool byref = in.ConsumeIntegralInRange(0, 4) == 0 && s.used < 16;
    if (byref) {
        const int k = s.used++;
        v.vt = VARTYPE(base | VT_BYREF);
        if (base == VT_BSTR) {
            s.texts[k] = Text(in);
            v.pbstrVal = &s.texts[k];
        } else if (base == VT_DISPATCH || base == VT_UNKNOWN) {
            s.objects[k] = in.ConsumeBool()
                               ? Objects()[in.ConsumeIntegralInRange<size_t>(0, Objects().size() - 1)]
                               : nullptr;
            v.ppdispVal = &s.objects[k];
        } else if (base == VT_VARIANT && depth < 2) {
            Fill(in, s.variants[k], s, depth + 1);
            v.pvarVal = &s.variants[k];
        } else {
            s.numbers[k] = in.ConsumeIntegral<std::int64_t>();
            v.byref = &s.numbers[k];
        }
        return;
    }
    v.vt = base;
    switch (base) {
    case VT_BSTR:
        v.bstrVal = Text(in);
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        v.pdispVal = nullptr;
        if (in.ConsumeBool()) {
            v.pdispVal = Objects()[in.ConsumeIntegralInRange<size_t>(0, Objects().size() - 1)];
            v.pdispVal->AddRef();
        }
        break;
    case VT_R8:
    case VT_DATE:
        v.dblVal = in.ConsumeFloatingPoint<double>();
        break;
    case VT_VARIANT:
    case VT_ARRAY | VT_I4:
        v.vt = VT_EMPTY; // never by value: not a valid VARIANT
        break;
    default:
        v.llVal = in.ConsumeIntegral<std::int64_t>();
    }
}

void Release(VARIANT& v) {
    if (!(v.vt & VT_BYREF)) VariantClear(&v);
}

// One of the demo's elements given a quantity, then exploded, completed or priced again, and its
// children counted. A quantity that is not a finite number must be refused and leave the one
// before; any other is taken (or the element was freed).
void QuantityAndExplosion(FuzzedDataProvider& in) {
    const std::vector<ivkelemento*>& elements = Calls().elements;
    ivkelemento* element = elements[in.ConsumeIntegralInRange<size_t>(0, elements.size() - 1)];
    const double kinds[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 0.0, -0.0, -1.0, 2.0};
    const size_t kind = in.ConsumeIntegralInRange<size_t>(0, std::size(kinds));
    const double quantity = kind < std::size(kinds) ? kinds[kind] : in.ConsumeFloatingPoint<double>();
    double before = 0;
    const bool alive = element->get_n_qta(&before) == S_OK;
    const HRESULT put = element->put_n_qta(quantity);
    double after = 0;
    const HRESULT read = element->get_n_qta(&after);
    if (alive && std::isfinite(quantity) && (put != S_OK || read != S_OK || after != quantity)) std::abort();
    if (alive && !std::isfinite(quantity) && (put != E_UNEXPECTED || read != S_OK || after != before))
        std::abort();
    if (!alive && (put == S_OK || read == S_OK)) std::abort();
    using Member = HRESULT (ivkelemento::*)();
    const Member members[] = {&ivkelemento::EsplosioneScalare,
                              &ivkelemento::EsplosioneScalarePerPrezzi,
                              &ivkelemento::EsplosioneScalarePerGrafica,
                              &ivkelemento::CompletaEsplosioneScalare,
                              &ivkelemento::CompletaEsplosioneScalarePerPrezzi,
                              &ivkelemento::CalcolaPrezziComposizione,
                              &ivkelemento::CalcolaPrezzo,
                              &ivkelemento::DeleteFigli};
    (element->*members[in.ConsumeIntegralInRange<size_t>(0, std::size(members) - 1)])();
    ivklistaelemento* children = nullptr;
    if (element->get_ListaElementiFigli(&children) == S_OK && children) {
        LONG count = 0;
        if (children->get_Count(&count) == S_OK && count > 0) {
            ivkelemento* first = nullptr;
            if (children->GetElemento(0, &first) == S_OK && first) {
                double childQuantity = 0;
                first->get_n_qta(&childQuantity);
                first->Release();
            }
        }
        children->Release();
    }
}

} // namespace

// The objects (and the demo database under them) are made before the first input, so their
// making never counts as a slow input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Objects();
    ReachesOutside(DISPID_UNKNOWN);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::vector<IDispatch*>& objects = Objects();
    IDispatch* object = objects[in.ConsumeIntegralInRange<size_t>(0, objects.size() - 1)];

    ITypeInfo* info = nullptr;
    if (object->GetTypeInfo(0, 0, &info) != S_OK || !info) std::abort();
    TYPEATTR* attr = nullptr;
    if (info->GetTypeAttr(&attr) != S_OK) std::abort();
    const UINT functions = attr->cFuncs;
    info->ReleaseTypeAttr(attr);

    switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0: { // names
        std::vector<BSTR> names;
        const size_t count = in.ConsumeIntegralInRange<size_t>(0, 4);
        for (size_t i = 0; i < count; ++i)
            names.push_back(Text(in));
        std::vector<DISPID> ids(names.size() + 1);
        object->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), 0, ids.data());
        for (BSTR n : names)
            SysFreeString(n);
        break;
    }
    case 1: { // type information
        FUNCDESC* desc = nullptr;
        if (info->GetFuncDesc(in.ConsumeIntegral<UINT>() % (functions + 2), &desc) == S_OK)
            info->ReleaseFuncDesc(desc);
        BSTR names[4] = {};
        UINT got = 0;
        info->GetNames(in.ConsumeIntegral<MEMBERID>(), names, in.ConsumeIntegralInRange<UINT>(0, 4), &got);
        for (UINT i = 0; i < got && i < 4; ++i)
            SysFreeString(names[i]);
        BSTR name = nullptr;
        info->GetDocumentation(in.ConsumeIntegral<MEMBERID>(), &name, nullptr, nullptr, nullptr);
        SysFreeString(name);
        break;
    }
    case 2: // a quantity, then an explosion or a price
        QuantityAndExplosion(in);
        break;
    default: { // Invoke
        DISPID dispid = in.ConsumeIntegral<DISPID>();
        FUNCDESC* desc = nullptr;
        if (in.ConsumeBool() && functions > 0 &&
            info->GetFuncDesc(in.ConsumeIntegral<UINT>() % functions, &desc) == S_OK) {
            dispid = desc->memid;
            info->ReleaseFuncDesc(desc);
        }
        if (object == Calls().root && ReachesOutside(dispid)) break;
        const WORD flags = in.ConsumeIntegral<WORD>() & 0x1F;
        Storage storage;
        VARIANT args[12];
        DISPID named[12];
        DISPPARAMS params{};
        params.cArgs = in.ConsumeIntegralInRange<UINT>(0, 12);
        params.cNamedArgs = in.ConsumeIntegralInRange<UINT>(0, params.cArgs);
        for (UINT i = 0; i < params.cArgs; ++i)
            Fill(in, args[i], storage, 0);
        for (UINT i = 0; i < params.cNamedArgs; ++i)
            named[i] = in.ConsumeBool() ? DISPID_PROPERTYPUT : in.ConsumeIntegralInRange<DISPID>(-2, 14);
        params.rgvarg = params.cArgs ? args : nullptr;
        params.rgdispidNamedArgs = params.cNamedArgs ? named : nullptr;
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception{};
        UINT argError = 0;
        object->Invoke(dispid, IID_NULL, 0, flags, &params, in.ConsumeBool() ? &result : nullptr, &exception,
                       &argError);
        VariantClear(&result);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        for (UINT i = 0; i < params.cArgs; ++i)
            Release(args[i]);
        for (int k = 0; k < storage.used; ++k) {
            SysFreeString(storage.texts[k]);
            VariantClear(&storage.variants[k]);
        }
    }
    }
    info->Release();
    SetErrorInfo(0, nullptr);
    return 0;
}
