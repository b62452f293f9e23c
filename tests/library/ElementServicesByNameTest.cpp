// An element's services besides dressing and price, end to end as a scripting host drives them:
// the library loaded with dlopen, every object reached and every member called by name on a fresh
// copy of the demo database. The demo's base cabinet BASE60 (family CUCINA, model ALBA) takes no
// 160 mm bar handle when it is placed in the worktop TOP240 (a container rule); its handle's row
// of the custom table MANIGLIE gives its custom data.
#include "ByNameProva.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using bynametest::ExpectFreed;
using bynametest::I4;
using bynametest::Object;
using bynametest::Outcome;
using bynametest::Text;

class ElementServicesByName : public bynametest::LibraryByName {
protected:
    static std::string Handles(const Object& element) {
        return Codes(Category(element, "MANIGLIA").CallObject("ListaValori", DISPATCH_PROPERTYGET));
    }
    Object Worktop() const {
        Object worktop = root_.CallObject("NuovoElemento", DISPATCH_METHOD);
        worktop.Call("SetArticolo", {Text("TOP240")});
        EXPECT_EQ(worktop.Put("c_famiglia", Text("PIANI")).hr, S_OK);
        EXPECT_EQ(worktop.Put("c_modello", Text("STD")).hr, S_OK);
        return worktop;
    }
};

TEST_F(ElementServicesByName, AContainerNarrowsTheHandlesAndPointsAtThePotentialContainers) {
    Object base = BaseCabinet();
    EXPECT_EQ(Handles(base), "B128 B160 GOLA");
    EXPECT_EQ(base.GetInteger("n_id_contenitore"), -1);

    // Under the worktop no 160 mm bar.
    Object worktop = Worktop();
    const std::int32_t worktopId = worktop.GetInteger("n_id");
    ASSERT_EQ(base.Put("n_id_contenitore", I4(worktopId)).hr, S_OK);
    EXPECT_EQ(base.GetInteger("n_id_contenitore"), worktopId);
    base.Call("LeggiVestizione");
    EXPECT_EQ(Handles(base), "B128 GOLA");

    // The chosen 128 mm bar fits under the worktop: it is the base's potential container, an
    // element of the root object like any other.
    Object potential = base.CallObject("ListaContenitoriPotenziali", DISPATCH_PROPERTYGET);
    ASSERT_EQ(potential.GetInteger("Count"), 1);
    Object container = potential.CallObject("GetElemento", DISPATCH_METHOD, {I4(0)});
    EXPECT_EQ(container.GetText("c_articolo"), "TOP240");
    Object again = root_.CallObject("GetElemento", DISPATCH_METHOD, {I4(container.GetInteger("n_id"))});
    EXPECT_EQ(again.GetText("c_articolo"), "TOP240");

    // A base on its own again: a new element with no container admits every handle.
    Object other = BaseCabinet();
    EXPECT_EQ(Handles(other), "B128 B160 GOLA");
}

TEST_F(ElementServicesByName, BadContainersAndDrawingsAreRefusedAndChangeNothing) {
    Object base = BaseCabinet();
    const std::int32_t own = base.GetInteger("n_id");
    for (const char* member : {"n_id_contenitore", "AddContenitoreExtra"}) {
        SCOPED_TRACE(member);
        Outcome o = std::string(member) == "n_id_contenitore"
                        ? base.Put(member, I4(own))
                        : base.Invoke(member, DISPATCH_METHOD, {I4(own)});
        EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(o.scode, E_UNEXPECTED);
        EXPECT_NE(o.description.find("contenitore di se stesso"), std::string::npos) << o.description;
        VariantClear(&o.result);
        EXPECT_EQ(base.GetInteger("n_id_contenitore"), -1);
        base.Call("LeggiVestizione");
        EXPECT_EQ(Handles(base), "B128 B160 GOLA");
    }
    // An id no element has is kept and changes nothing else.
    ASSERT_EQ(base.Put("n_id_contenitore", I4(4711)).hr, S_OK);
    base.Call("LeggiVestizione");
    EXPECT_EQ(Handles(base), "B128 B160 GOLA");

    // A drawing of an element without an article.
    Object bare = root_.CallObject("NuovoElemento", DISPATCH_METHOD);
    Outcome o = bare.Invoke("SalvaDisegno", DISPATCH_METHOD, {Text("/tmp/x.hsf"), Text("/tmp/x.json")});
    EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
    EXPECT_NE(o.description.find("non ha un articolo"), std::string::npos) << o.description;
    VariantClear(&o.result);
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM articoli_disegni").AsInteger(), 0);

    // A variable position outside the list.
    Object variables = base.CallObject("ListaVariabili", DISPATCH_PROPERTYGET);
    const std::int32_t count = variables.GetInteger("Count");
    o = variables.Invoke("GetDatiVariabile", DISPATCH_METHOD, {I4(count)});
    EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
    EXPECT_NE(o.description.find("out of bounds"), std::string::npos) << o.description;
    VariantClear(&o.result);
}

TEST_F(ElementServicesByName, TheDrawingIsSavedForArticleFamilyAndModel) {
    Object base = BaseCabinet();
    base.Call("SalvaDisegno", {Text("/disegni/base60.hsf"), Text("/disegni/base60.json")});
    base.Call("SalvaDisegno", {Text("/disegni/base60-v2.hsf"), Text("/disegni/base60-v2.json")});
    EXPECT_EQ(db_.Scalar("SELECT group_concat(c_articolo || '/' || c_famiglia || '/' || c_modello || ' ' || "
                         "path_hsf || ' ' || path_json, ';') FROM articoli_disegni")
                  .AsString(),
              "BASE60/CUCINA/ALBA /disegni/base60-v2.hsf /disegni/base60-v2.json");
}

TEST_F(ElementServicesByName, TheHandlesRowGivesTypedCustomData) {
    Object base = BaseCabinet();
    Object data = base.CallObject("ListaDatiPersonalizzati", DISPATCH_PROPERTYGET);
    std::string text;
    const std::int32_t count = data.GetInteger("Count");
    for (std::int32_t i = 0; i < count; ++i) {
        Object d = data.CallObject("GetDatoPersonalizzato", DISPATCH_METHOD, {I4(i)});
        text += d.GetText("c_campo") + "=" + std::to_string(d.GetInteger("fg_tipo")) + ":" +
                d.GetText("valore") + " ";
    }
    EXPECT_EQ(text,
              "ds_finitura=0:Acciaio satinato n_interasse=1:128 n_peso=2:0.12 dt_catalogo=4:2025-09-01 ");
    Object byName = data.CallObject("GetDatoPersonalizzatoTabellaCampo", DISPATCH_METHOD,
                                    {Text("tp_maniglie"), Text("n_interasse")});
    EXPECT_EQ(byName.GetText("valore"), "128");

    // Another handle: the data are read again for it, and the datum of the earlier read goes.
    Category(base, "MANIGLIA").Put("c_valore_impostato", Text("GOLA"));
    EXPECT_EQ(data.CallObject("GetDatoPersonalizzatoTabellaCampo", DISPATCH_METHOD,
                              {Text("tp_maniglie"), Text("ds_finitura")})
                  .GetText("valore"),
              "Profilo alluminio");
    ExpectFreed(byName.Invoke("valore", DISPATCH_PROPERTYGET), "a datum of the earlier read");
}

TEST_F(ElementServicesByName, EveryNewWrapperReportsItsObjectFreed) {
    Object base = BaseCabinet();
    Object worktop = Worktop();
    ASSERT_EQ(base.Put("n_id_contenitore", I4(worktop.GetInteger("n_id"))).hr, S_OK);
    base.Call("LeggiVestizione");
    Object potential = base.CallObject("ListaContenitoriPotenziali", DISPATCH_PROPERTYGET);
    Object container = potential.CallObject("GetElemento", DISPATCH_METHOD, {I4(0)});
    Object variables = base.CallObject("ListaVariabili", DISPATCH_PROPERTYGET);
    Object data = base.CallObject("ListaDatiPersonalizzati", DISPATCH_PROPERTYGET);
    Object datum = data.CallObject("GetDatoPersonalizzato", DISPATCH_METHOD, {I4(0)});
    Object rootVariables = root_.CallObject("ListaVariabili", DISPATCH_PROPERTYGET);
    const std::int32_t rootCount = rootVariables.GetInteger("Count");
    EXPECT_EQ(variables.GetInteger("Count"), rootCount) << "one per script variable of the demo";
    ASSERT_GT(rootCount, 0);
    Object variable = rootVariables.CallObject("GetDatiVariabile", DISPATCH_METHOD, {I4(0)});
    Object elementVariable = variables.CallObject("GetDatiVariabile", DISPATCH_METHOD, {I4(0)});

    // The element's Reset lets go of its variables and custom data.
    base.Call("Reset");
    ExpectFreed(variables.Invoke("Count", DISPATCH_PROPERTYGET), "the element's variables");
    ExpectFreed(elementVariable.Invoke("c_variabile", DISPATCH_PROPERTYGET), "a variable of the element");
    ExpectFreed(datum.Invoke("valore", DISPATCH_PROPERTYGET), "a custom datum");
    EXPECT_EQ(potential.GetInteger("Count"), 0) << "the element's own list, emptied";

    // The order's release frees the elements, the potential container among them.
    root_.Call("ResetOrdine");
    ExpectFreed(potential.Invoke("Count", DISPATCH_PROPERTYGET), "the potential containers");
    ExpectFreed(container.Invoke("c_articolo", DISPATCH_PROPERTYGET), "a potential container");
    ExpectFreed(data.Invoke("Count", DISPATCH_PROPERTYGET), "the custom data");
    EXPECT_EQ(rootVariables.GetInteger("Count"), rootCount) << "the root object's variables stay";

    // The root object's release frees its variables.
    root_ = Object();
    ExpectFreed(rootVariables.Invoke("Count", DISPATCH_PROPERTYGET), "the root object's variables");
    ExpectFreed(variable.Invoke("c_variabile", DISPATCH_PROPERTYGET), "a variable of the root object");
}

} // namespace
