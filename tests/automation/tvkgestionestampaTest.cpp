// The print descriptions through the interface by name on the demo: the order confirmation of the
// demo's base cabinet with both generations of rules, the extended answers with the set-up list,
// the article rules, and an answer's wrapper reporting its object freed after the root object's
// Reset while the manager's wrapper goes on working.
#include "automation/DemoProva.h"
#include "automation/ObjectLifetime.h"

#include <gtest/gtest.h>

namespace {

using demoprova::V;

class StampaByName : public demoprova::RadiceDemo {
protected:
    // The root object's print manager set for the order confirmation of BASE60 of CUCINA/ALBA.
    com::ComPtr<IDispatch> Conferma(int gestione) {
        com::ComPtr<IDispatch> s = Oggetto(kelo_, "GestioneStampa", kGetFlags);
        Ok(s.get(), "c_articolo", DISPATCH_PROPERTYPUT, {V::Text("BASE60")});
        Ok(s.get(), "c_famiglia", DISPATCH_PROPERTYPUT, {V::Text("CUCINA")});
        Ok(s.get(), "c_modello", DISPATCH_PROPERTYPUT, {V::Text("ALBA")});
        Ok(s.get(), "nome_report", DISPATCH_PROPERTYPUT, {V::Text("Conferma_Ordine.rpt")});
        Ok(s.get(), "c_documento", DISPATCH_PROPERTYPUT, {V::I4(1)});
        Ok(s.get(), "fg_gestione", DISPATCH_PROPERTYPUT, {V::I4(gestione)});
        return s;
    }
    // "printed/bold/points/text red" of an answer.
    static std::string Stile(IDispatch* v) {
        if (v == nullptr) return "<null>";
        return std::to_string(static_cast<int>(Numero(v, "fg_da_stampare"))) + "/" +
               std::to_string(static_cast<int>(Numero(v, "fg_grassetto"))) + "/" +
               std::to_string(static_cast<int>(Numero(v, "n_punti_testo"))) + "/" +
               std::to_string(static_cast<int>(Numero(v, "colore_testo_r")));
    }
};

TEST_F(StampaByName, TheOrderConfirmationOfADressedCabinet) {
    com::ComPtr<IDispatch> elemento = Base60();
    com::ComPtr<IDispatch> s = Conferma(1);
    EXPECT_EQ(Testo(s.get(), "c_articolo") + "/" + Testo(s.get(), "nome_report"),
              "BASE60/Conferma_Ordine.rpt");
    const struct {
        const char* categoria;
        bool stampata;
    } categorie[] = {{"FIN_ANTA", true}, {"FIN_CASSA", false}, {"MANIGLIA", true}};
    for (const auto& c : categorie) {
        com::Variant r = Ok(s.get(), "CategoriaDaStampare", DISPATCH_METHOD, {V::Text(c.categoria)}).result;
        ASSERT_EQ(r.vt, VT_BOOL);
        EXPECT_EQ(r.boolVal, c.stampata ? VARIANT_TRUE : VARIANT_FALSE) << c.categoria;
    }
    const auto variante = [&](const char* metodo, std::vector<V> args) {
        return Oggetto(s.get(), metodo, DISPATCH_METHOD, std::move(args));
    };
    EXPECT_EQ(
        Stile(variante("VarianteDaStampare", {V::Text("FIN_ANTA"), V::Text("FINITURA"), V::Text("NOCE")})
                  .get()),
        "-1/-1/11/101")
        << "walnut in bold brown";
    EXPECT_EQ(
        Stile(variante("VarianteDaStampare", {V::Text("MANIGLIA"), V::Text("MANIGLIA"), V::Text("GOLA")})
                  .get()),
        "0/0/9/0");
    EXPECT_EQ(Stile(variante("VarianteDaStampareEstesa", {V::Bool(false), V::Bool(false), V::Text("MANIGLIA"),
                                                          V::Text("MANIGLIA"), V::Text("B128")})
                        .get()),
              "-1/0/9/0");
    EXPECT_EQ(Stile(variante("VarianteDaStampareEstesaNuova_1",
                             {V::I4(0), V::Bool(false), V::Bool(true), V::I4(1), V::Text("FIN_ANTA"),
                              V::Text("FINITURA"), V::Text("NOCE")})
                        .get()),
              "-1/-1/11/101");
    EXPECT_EQ(Ok(s.get(), "ArticoloDaStampareEstesaNuova_1", DISPATCH_METHOD,
                 {V::I4(0), V::Bool(true), V::Bool(false), V::I4(0)})
                  .result.boolVal,
              VARIANT_TRUE);

    // The older tables: no rows in the demo, so no category is printed and every value is.
    Ok(s.get(), "fg_gestione", DISPATCH_PROPERTYPUT, {V::I4(0)});
    EXPECT_EQ(Ok(s.get(), "CategoriaDaStampare", DISPATCH_METHOD, {V::Text("FIN_ANTA")}).result.boolVal,
              VARIANT_FALSE);
    EXPECT_EQ(
        Stile(variante("VarianteDaStampare", {V::Text("FIN_ANTA"), V::Text("FINITURA"), V::Text("NOCE")})
                  .get()),
        "-1/0/0/255")
        << "printed, white text and background, no other style";
}

TEST_F(StampaByName, TheSetUpAndTopLevelListsAndTheFlagPuts) {
    // The walnut rule holds only while the set-up has no door finish (code 2) and, below the top
    // level, while the top-level element does not have walnut itself (parent condition 2).
    db_.Exec("UPDATE varianti_documenti_regola_testa SET fg_includi_riga_se_allest = 2, "
             "fg_includi_riga_se_padre = 2 WHERE n_id = 5");
    com::ComPtr<IDispatch> s = Conferma(1);
    Ok(s.get(), "fg_allestimento", DISPATCH_PROPERTYPUT, {V::I4(5)});
    com::Variant allestimento = Ok(s.get(), "fg_allestimento", kGetFlags).result;
    EXPECT_EQ(allestimento.boolVal, VARIANT_TRUE) << "any non-zero value stores true";
    const auto noce = [&](int manuale, int livello) {
        return Stile(Oggetto(s.get(), "VarianteDaStampareEstesaNuova_1", DISPATCH_METHOD,
                             {V::I4(manuale), V::Bool(false), V::Bool(false), V::I4(livello),
                              V::Text("FIN_ANTA"), V::Text("FINITURA"), V::Text("NOCE")})
                         .get());
    };
    Ok(s.get(), "AddVarianteAllestimento", DISPATCH_METHOD,
       {V::Text("CUCINA"), V::Text("ALBA"), V::Text("FIN_ANTA"), V::Text("FINITURA"), V::Text("NOCE")});
    EXPECT_EQ(noce(0, -1), "-1/0/9/0") << "the set-up has a door finish: the category's rule decides";
    Ok(s.get(), "ResetAllestimento", DISPATCH_METHOD);
    EXPECT_EQ(noce(1, -1), "-1/-1/11/101") << "the set-up emptied: the walnut rule";

    Ok(s.get(), "AddVarianteDaStampareTopLevel", DISPATCH_METHOD,
       {V::Text("FIN_ANTA"), V::Text("FINITURA"), V::Text("NOCE")});
    EXPECT_EQ(noce(0, 1), "0/-1/11/101") << "walnut on the top level ends the search below it";
    Ok(s.get(), "ResetVarianteDaStampareTopLevel", DISPATCH_METHOD);
    EXPECT_EQ(noce(0, 2), "-1/-1/11/101") << "the top-level list emptied";
}

TEST_F(StampaByName, AnAnswerKeptOverAResetReportsItFreedTheManagerGoesOn) {
    com::ComPtr<IDispatch> s = Conferma(1);
    com::ComPtr<IDispatch> v = Oggetto(s.get(), "VarianteDaStampare", DISPATCH_METHOD,
                                       {V::Text("FIN_ANTA"), V::Text("FINITURA"), V::Text("NOCE")});
    Ok(kelo_, "Reset", DISPATCH_METHOD);
    const dispatchcall::Outcome freed = dispatchcall::Get(v.get(), "fg_grassetto");
    EXPECT_EQ(freed.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(freed.scode, E_UNEXPECTED);
    EXPECT_EQ(freed.description, std::string(automation::kOggettoLiberato) + "\r\n");
    EXPECT_EQ(Testo(s.get(), "c_articolo"), "BASE60") << "the manager lives with the hub";
    com::ComPtr<IDispatch> nuova = Oggetto(s.get(), "VarianteDaStampare", DISPATCH_METHOD,
                                           {V::Text("FIN_ANTA"), V::Text("FINITURA"), V::Text("NOCE")});
    EXPECT_EQ(Stile(nuova.get()), "-1/-1/11/101");

    kelo_->Release();
    kelo_ = nullptr;
    EXPECT_EQ(dispatchcall::Get(s.get(), "c_articolo").scode, E_UNEXPECTED)
        << "the manager goes with the root object";
    EXPECT_EQ(dispatchcall::Get(nuova.get(), "fg_da_stampare").scode, E_UNEXPECTED);
}

} // namespace
