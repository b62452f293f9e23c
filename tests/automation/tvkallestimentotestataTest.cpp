// Set-up headers through the interface by name on the demo: a kitchen header dressed on its grid
// with a value chosen, its properties, an unknown grid refused with nothing changed, its variables,
// and the header, its categories and its variables reported freed after Reset.
#include "automation/DemoProva.h"
#include "automation/ObjectLifetime.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

namespace {

using demoprova::V;

// The tests start from Cucina when they need a dressed header and from a bare NuovoAllestimento
// when the header's own properties or variables are enough.
class AllestimentoByName : public demoprova::RadiceDemo {
protected:
    // Family, model and grid are put before LeggiVestizione reads the dressing for them. The
    // caller receives its own reference to the header.
    com::ComPtr<IDispatch> Cucina() {
        com::ComPtr<IDispatch> a = Oggetto(kelo_, "NuovoAllestimento", DISPATCH_METHOD);
        Ok(a.get(), "c_famiglia", DISPATCH_PROPERTYPUT, {V::Text("CUCINA")});
        Ok(a.get(), "c_modello", DISPATCH_PROPERTYPUT, {V::Text("ALBA")});
        Ok(a.get(), "SetGriglia", DISPATCH_METHOD, {V::Text("BASI")});
        Ok(a.get(), "LeggiVestizione", DISPATCH_METHOD);
        return a;
    }
    // "CODE=chosen" of every category of a list.
    static std::string Categorie(IDispatch* lista) {
        // Each category is fetched again by position, so two calls on the same list wrapper show
        // what changed between them.
        std::string testo;
        const int n = static_cast<int>(Numero(lista, "Count"));
        for (int i = 0; i < n; ++i) {
            com::ComPtr<IDispatch> c = Oggetto(lista, "GetCategoria", DISPATCH_METHOD, {V::I4(i)});
            testo +=
                (i ? " " : "") + Testo(c.get(), "c_categoria") + "=" + Testo(c.get(), "c_valore_impostato");
        }
        return testo;
    }
};

TEST_F(AllestimentoByName, AKitchenHeaderDressesOnItsGrid) {
    com::ComPtr<IDispatch> a = Cucina();
    EXPECT_EQ(Testo(a.get(), "c_griglia_varianti"), "BASI");
    com::ComPtr<IDispatch> categorie = Oggetto(a.get(), "ListaCategorieVestizione", kGetFlags);
    EXPECT_EQ(Categorie(categorie.get()), "FIN_ANTA=BIANCO FIN_CASSA=BIANCO MANIGLIA=B128");
    // Position 0 is FIN_ANTA, the first entry of the text checked above.
    com::ComPtr<IDispatch> anta = Oggetto(categorie.get(), "GetCategoria", DISPATCH_METHOD, {V::I4(0)});
    Ok(anta.get(), "c_valore_impostato", DISPATCH_PROPERTYPUT, {V::Text("NOCE")});
    // The list wrapper is the one taken before the put; a copy made at that time would still say
    // BIANCO.
    EXPECT_EQ(Categorie(categorie.get()), "FIN_ANTA=NOCE FIN_CASSA=BIANCO MANIGLIA=B128")
        << "the list shows the header's dressing as it is now";
}

TEST_F(AllestimentoByName, PropertiesAndAnUnknownGrid) {
    com::ComPtr<IDispatch> a = Oggetto(kelo_, "NuovoAllestimento", DISPATCH_METHOD);
    // Four codes that each start as "*" are joined into one text, so a single comparison covers
    // them.
    EXPECT_EQ(Testo(a.get(), "c_listino") + Testo(a.get(), "c_famiglia") +
                  Testo(a.get(), "c_griglia_varianti") + Testo(a.get(), "c_marchio"),
              "****");
    const struct {
        const char* nome;
        V valore;
    } puts[] = {{"c_listino", V::Text("PUB2026")}, {"c_famiglia", V::Text("CUCINA")},
                {"c_modello", V::Text("ALBA")},    {"c_marchio", V::Text("CD")},
                {"fg_a_catalogo", V::I4(1)},       {"fg_sconsigliati", V::I4(1)},
                {"fg_non_producibili", V::I4(1)},  {"fg_fuori_produzione", V::I4(1)}};
    // Each property is read back straight after its own put. A later put that disturbed an earlier
    // property would not be noticed here.
    for (const auto& p : puts) {
        Ok(a.get(), p.nome, DISPATCH_PROPERTYPUT, {p.valore});
        const com::Variant letto = Ok(a.get(), p.nome, kGetFlags).result;
        // The variant type of the value put decides the comparison: texts against the text sent,
        // and numbers against 1, the only number in the table.
        if (p.valore.vt == VT_BSTR)
            EXPECT_EQ(com::BstrToUtf8(letto.bstrVal), com::BstrToUtf8(p.valore.bstrVal)) << p.nome;
        else
            EXPECT_EQ(letto.lVal, 1) << p.nome;
    }
    V data;
    data.vt = VT_DATE;
    data.date = rtl::EncodeDate(2026, 3, 1);
    Ok(a.get(), "dt_listino", DISPATCH_PROPERTYPUT, {data});
    // An exact comparison of doubles is right here, since the date should come back as the same
    // value with no arithmetic on it.
    EXPECT_EQ(Ok(a.get(), "dt_listino", kGetFlags).result.date, data.date);

    // A known grid is set first, so that "unchanged" reads as BASI and differs from the "*" of a
    // new header.
    Ok(a.get(), "SetGriglia", DISPATCH_METHOD, {V::Text("BASI")});
    const dispatchcall::Outcome ignota =
        dispatchcall::Call(a.get(), "SetGriglia", DISPATCH_METHOD, {V::Text("XX")});
    EXPECT_EQ(ignota.scode, E_UNEXPECTED);
    EXPECT_NE(ignota.description.find("XX"), std::string::npos) << ignota.description;
    EXPECT_EQ(Testo(a.get(), "c_griglia_varianti"), "BASI") << "an unknown grid changes nothing";
}

TEST_F(AllestimentoByName, TheHeadersVariables) {
    com::ComPtr<IDispatch> a = Oggetto(kelo_, "NuovoAllestimento", DISPATCH_METHOD);
    Ok(a.get(), "SetVariabile", DISPATCH_METHOD, {V::Text("PESO_NETTO"), V::Text("12.5")});
    // A name the demo does not define: the call still succeeds, and the count of 2 below shows
    // that no entry was added for it.
    Ok(a.get(), "SetVariabile", DISPATCH_METHOD, {V::Text("NESSUNA"), V::Text("1")});
    com::ComPtr<IDispatch> lista = Oggetto(a.get(), "ListaVariabili", kGetFlags);
    EXPECT_EQ(Numero(lista.get(), "Count"), 2) << "one per script variable of the demo";
    com::ComPtr<IDispatch> peso = Oggetto(lista.get(), "GetDatiVariabile", DISPATCH_METHOD, {V::I4(0)});
    EXPECT_EQ(Testo(peso.get(), "c_variabile") + "=" + Testo(peso.get(), "n_valore"), "PESO_NETTO=12.5");
    EXPECT_EQ(Numero(peso.get(), "fg_tipo"), 2);
    Ok(peso.get(), "n_valore", DISPATCH_PROPERTYPUT, {V::Text("3")});
    EXPECT_EQ(Testo(peso.get(), "n_valore"), "3");
    // With two entries the valid positions are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(dispatchcall::Call(lista.get(), "GetDatiVariabile", DISPATCH_METHOD, {V::I4(2)}).scode,
              E_UNEXPECTED);
    // Set through the header but read through peso, the wrapper taken earlier, so both must reach
    // the same variable.
    Ok(a.get(), "SetVariabile", DISPATCH_METHOD, {V::Text("PESO_NETTO"), V::Text("")});
    EXPECT_EQ(Testo(peso.get(), "n_valore"), "0") << "an empty value takes the default";
}

TEST_F(AllestimentoByName, AHeaderKeptOverAResetReportsItFreed) {
    com::ComPtr<IDispatch> a = Cucina();
    // Both lists are taken while the header lives; after Reset there would be no header to ask for
    // them.
    com::ComPtr<IDispatch> categorie = Oggetto(a.get(), "ListaCategorieVestizione", kGetFlags);
    com::ComPtr<IDispatch> variabili = Oggetto(a.get(), "ListaVariabili", kGetFlags);
    // The order matters: ResetOrdine must be shown to keep the header before Reset frees it.
    Ok(kelo_, "ResetOrdine", DISPATCH_METHOD);
    EXPECT_EQ(Testo(a.get(), "c_famiglia"), "CUCINA") << "the cheap reset keeps set-up headers";
    Ok(kelo_, "Reset", DISPATCH_METHOD);
    // The first pair names its type so the braced list can be deduced. The raw pointers stay valid
    // because the smart pointers above hold the wrappers, even though the objects behind them are
    // gone.
    for (const auto& [oggetto, membro] : {std::pair<IDispatch*, const char*>{a.get(), "c_famiglia"},
                                          {categorie.get(), "Count"},
                                          {variabili.get(), "Count"}}) {
        // Get is used rather than Ok, which is for calls expected to succeed, because each of
        // these must fail.
        const dispatchcall::Outcome out = dispatchcall::Get(oggetto, membro);
        EXPECT_EQ(out.scode, E_UNEXPECTED) << membro;
        EXPECT_EQ(out.description, std::string(automation::kOggettoLiberato) + "\r\n") << membro;
    }
}

} // namespace
