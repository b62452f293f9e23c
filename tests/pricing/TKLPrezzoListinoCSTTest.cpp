// The price-list formulas and the rounding formula through the real interpreter: the value rule
// of "B6", the list variables, the sheet's values, article and container variables, failures as
// 106349; the sum on the price object; what the maintenance and cost holders own.
#include "pricing/TKLPrezzoListinoCST.h"

#include "catalogue/SchedeTecnicheProva.h"
#include "catalogue/TKLArticoliScopo.h"
#include "catalogue/TKLFormula.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "core/MessaggioSollevatoProva.h"
#include "fixtures/FaultSweep.h"
#include "pricing/TKLCSGestoreMetodoCalcolo.h"
#include "pricing/TKLGesListiniCST.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class FormuleListino : public cachetest::CacheTest {
protected:
    FormuleListino() {
        schedeprova::RigheCatalogo(db_);
        schedeprova::ModelliDescrizione(db_, "", "", "");
        TKLdmSchedaTecnica& s = prezzo_.KLdmSchedaTecnica();
        s.SetFamiglia("F1");
        s.SetModello("M1");
        s.SetDimX(800000); // 80
        s.SchedaTecnicaCategorie().AddValore("COL", "COLORI", "BIANCO");
        prezzo_.SetAreaListino("IT");
        prezzo_.SetArticolo("A1");
        prezzo_.SetScheda("S1");
        // Dimension 1 (60) on x, dimension 2 (45) on z, dimension 3 (30) on y.
        articolo_.Set_n_dim1(60);
        articolo_.Set_n_dim2(45);
        articolo_.Set_n_dim3(30);
        articolo_.Set_fg_coord_spaziale_1(0);
        articolo_.Set_fg_coord_spaziale_2(2);
        articolo_.Set_fg_coord_spaziale_3(1);
        prezzo_.SetFormulaInputs(&articolo_, false);
    }

    double Applica(double valore, const std::string& formula) {
        prezzo_.ApplicaFormulaDeltaPunti(valore, formula);
        return valore;
    }
    std::string Variabili(const std::string& filtro) { return prezzo_.FormulaOBJ().Trace(filtro); }

    TKLPrezzoListinoCST prezzo_{Manager()};
    TKLArticoliEsp articolo_{Manager()};
};

TEST_F(FormuleListino, AFormulaWithB6GivesTheValueAnyOtherMultipliesIt) {
    const struct {
        const char* formula;
        double atteso;
    } casi[] = {{"B6 * 1.1", 110}, {"1.1", 110}, {"B6 + 5", 105}, {"ret = B6 - 30", 70}, {"B3 / 40", 200}};
    for (const auto& c : casi)
        EXPECT_DOUBLE_EQ(Applica(100, c.formula), c.atteso) << c.formula;
}

TEST_F(FormuleListino, TheListVariablesInTheirOrder) {
    prezzo_.ValutaFormulaListino("0", false, &articolo_, 100);
    // Effective x from the sheet (800000 / 10000), y and z the article's own.
    EXPECT_EQ(Variabili("B1;B2;B3;B4;B5;B6;B7;B8;B9"),
              "B1:F1\r\nB2:M1\r\nB3:80\r\nB4:30\r\nB5:45\r\nB6:100\r\nB7:IT\r\nB8:60\r\nB9:30\r\nB10:45\r\n");

    prezzo_.KLdmSchedaTecnica().SetDimX(0);
    prezzo_.KLdmSchedaTecnica().SetDimZ(500000);
    articolo_.Set_fg_coord_spaziale_3(5); // names no axis: y stays 0
    prezzo_.ValutaFormulaListino("0", false, &articolo_, 7.5);
    EXPECT_EQ(Variabili("B1;B2;B3;B4;B5;B6;B7;B8;B9"),
              "B1:F1\r\nB2:M1\r\nB3:60\r\nB4:0\r\nB5:50\r\nB6:7.5\r\nB7:IT\r\nB8:60\r\nB9:0\r\nB10:45\r\n");

    prezzo_.ValutaFormulaListino("0", false, nullptr, 1);
    EXPECT_EQ(Variabili("B3;B4;B8"), "B3:0\r\nB4:0\r\nB8:0\r\n") << "no article: its dimensions read 0";
}

TEST_F(FormuleListino, EachEvaluationStartsFromAClearedContext) {
    EXPECT_DOUBLE_EQ(prezzo_.ValutaFormulaListino("x = 5; ret = 1", false, &articolo_, 1), 1);
    EXPECT_DOUBLE_EQ(prezzo_.ValutaFormulaListino("ret = (x == nil) and 2 or 3", false, &articolo_, 1), 2);
}

TEST_F(FormuleListino, TheSheetsValuesOrAllOfThemWithTheFormulaVariantsFlag) {
    prezzo_.ElencoVariantiFormula().AddValore("COL", "COLORI", "BIANCO");
    prezzo_.ElencoVariantiFormula().AddValore("ANTA", "VETRI", "VETRO");
    const std::string formula =
        "ret = (GEST_COL == \"BIANCO\" and 1 or 0) + (GEST_ANTA == \"VETRO\" and 10 or 0)";
    EXPECT_DOUBLE_EQ(prezzo_.ValutaFormulaListino(formula, false, &articolo_, 1), 1);
    EXPECT_DOUBLE_EQ(prezzo_.ValutaFormulaListino(formula, true, &articolo_, 1), 11);
    prezzo_.SetFormulaInputs(&articolo_, true);
    EXPECT_DOUBLE_EQ(Applica(2, formula), 22);
}

class VariabiliArticolo : public FormuleListino {
protected:
    VariabiliArticolo() {
        db_.Insert("art_generali", {{"c_articolo", "A1"}, {"c_griglia_varianti", "G1"}});
        db_.Insert("art_gruppo_vestizione", {{"c_articolo", "A1"}, {"c_gruppo_vestizione", "GV2"}});
        db_.Insert("art_gruppo_vestizione", {{"c_articolo", "A1"}, {"c_gruppo_vestizione", "GV1"}});
        db_.Insert("art_generali", {{"c_articolo", "C1"},
                                    {"c_griglia_varianti", "GC"},
                                    {"c_categoria_preferenziale", "ANTA"},
                                    {"c_categoria_preferenziale_1", "COL"}});
        auto contenitore =
            schedeprova::Scheda(Manager(), {{"ANTA", "VETRI", "VETRO"}, {"COL", "COLORI", "NERO"}});
        schedeprova::Inserisci(*contenitore, "S9", tcsManuale);
    }
};

TEST_F(VariabiliArticolo, TheArticlesVariablesOnlyWhenTheFormulaNamesThem) {
    prezzo_.ValutaFormulaListino("0", false, &articolo_, 1); // the descriptions' caches fill
    Statements();
    prezzo_.ValutaFormulaListino("0", false, &articolo_, 1);
    EXPECT_EQ(Variabili("GEST_ART_"), "");
    EXPECT_EQ(Statements(), 0u) << "the article is not read";
    EXPECT_DOUBLE_EQ(
        prezzo_.ValutaFormulaListino("ret = (GEST_ART_GRUVES_2 == \"GV2\") and 1 or 0", false, &articolo_, 1),
        1);
    EXPECT_EQ(Variabili("GEST_ART_"), "GEST_ART_ART:A1\r\nGEST_ART_GRI:G1\r\nGEST_ART_GRUVES_1:GV1\r\n"
                                      "GEST_ART_GRUVES_2:GV2\r\n");
    prezzo_.SetArticolo("NESSUNO");
    prezzo_.ValutaFormulaListino("GEST_ART_ = 1", false, &articolo_, 1);
    EXPECT_EQ(Variabili("GEST_ART_ART"), "") << "an article without a row sets nothing";
}

TEST_F(VariabiliArticolo, TheContainersVariablesAndItsSheetsValues) {
    const std::string formula = "ret = (GEST_ROCON_ART == \"C1\") and 1 or 0";
    EXPECT_DOUBLE_EQ(prezzo_.ValutaFormulaListino(formula, false, &articolo_, 1), 0) << "no container";
    prezzo_.SetArticoloContenitore("C1");
    prezzo_.SetSchedaContenitore("S9");
    EXPECT_DOUBLE_EQ(prezzo_.ValutaFormulaListino(formula, false, &articolo_, 1), 1);
    EXPECT_EQ(Variabili("GEST_ROCON_"), "GEST_ROCON_ART:C1\r\nGEST_ROCON_GRI:GC\r\n")
        << "the sheet's values only when the formula names them";

    prezzo_.ValutaFormulaListino("GEST_ROCON_VAR = 1", false, &articolo_, 1);
    EXPECT_EQ(Variabili("GEST_ROCON_VARGEST_ANTA;GEST_ROCON_VARGEST_COL;GEST_ROCON_VARGEST_CATEG_PREF"),
              "GEST_ROCON_VARGEST_ANTA:VETRO\r\nGEST_ROCON_VARGEST_CATEG_PREF:VETRO\r\n"
              "GEST_ROCON_VARGEST_CATEG_PREF_NS:\r\nGEST_ROCON_VARGEST_COL:NERO\r\n"
              "GEST_ROCON_VARGEST_CATEG_PREF_1:NERO\r\nGEST_ROCON_VARGEST_CATEG_PREF_NS_1:\r\n");

    prezzo_.SetSchedaContenitore("NESSUNA");
    std::string interno;
    EXPECT_EQ(
        kltest::MessaggioSollevato(
            [&] { prezzo_.ValutaFormulaListino("GEST_ROCON_VAR = 1", false, &articolo_, 1); }, &interno),
        106349);
    EXPECT_NE(interno.find("NESSUNA"), std::string::npos) << interno;
}

TEST_F(FormuleListino, EveryFailureIs106349NamingTheFormulaAndLeavesTheValue) {
    const struct {
        const char* formula;
        double valore;
    } casi[] = {
        {"B6 *", 100},          // does not parse
        {"error(\"no\")", 100}, // fails
        {"1 / 0", 100},         // not a finite number
        {"ret = \"abc\"", 100}, // not a number
        {"1e300", 1e300},       // the product is not finite
        {"B6 * 1e300", 1e300},  // nor is the value
    };
    for (const auto& c : casi) {
        double valore = c.valore;
        try {
            prezzo_.ApplicaFormulaDeltaPunti(valore, c.formula);
            ADD_FAILURE() << "no error for " << c.formula;
        } catch (const KLExcW9& e) {
            EXPECT_EQ(e.Messaggio(), 106349) << c.formula;
            EXPECT_NE(std::string(e.what()).find(c.formula), std::string::npos) << e.what();
        }
        EXPECT_EQ(valore, c.valore) << c.formula;
    }
    EXPECT_DOUBLE_EQ(Applica(100, "B6 + 1"), 101) << "the context stays usable";
}

TEST_F(FormuleListino, TheRoundingFormulaSeesThePriceAsB1) {
    EXPECT_DOUBLE_EQ(prezzo_.GetValoreFormulaArrotondamento("math.floor(B1 + 0.5)", 39.6), 40);
    EXPECT_DOUBLE_EQ(prezzo_.GetValoreFormulaArrotondamento("math.floor(B1 / 10 + 0.5) * 10", 1234), 1230);
    EXPECT_EQ(Variabili("B1;B2;B3;B4;B5;B6;B7;B8;B9"), "B1:1234\r\n") << "nothing else in the context";
    std::string interno;
    EXPECT_EQ(kltest::MessaggioSollevato([&] { prezzo_.GetValoreFormulaArrotondamento("math.floor(B1", 1); },
                                         &interno),
              106349);
    EXPECT_NE(interno, "");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { prezzo_.GetValoreFormulaArrotondamento("B1 / 0", 1); }),
              106349);
}

TEST_F(FormuleListino, TheSumWithItemFormulasAndTheRoundingFormula) {
    // Mode 2 with coefficient 1.2 and a rounding to whole numbers: head 100, items 33 and 17
    // (the second through its formula, 8.5 × 2) give 120 + 40 + 20.
    DeltaPointsTotals& t = prezzo_.Totali();
    t.FprezzoTestata = t.FPrezzo = 100;
    auto prima = std::make_unique<TKLDeltaPunti>();
    prima->F_Gruppo = 2;
    prima->F_prezzo = 33;
    AddItem(prezzo_.ElencoVarianti(), std::move(prima));
    auto seconda = std::make_unique<TKLDeltaPunti>();
    seconda->F_Gruppo = 3;
    seconda->F_prezzo = 8.5;
    seconda->F_formula = "B6 * 2";
    AddItem(prezzo_.ElencoVarianti(), std::move(seconda));
    PriceConversion conversione;
    conversione.coefficient = 1.2;
    conversione.roundingFormula = "math.floor(B1 + 0.5)";
    conversione.priceMode = 2;
    prezzo_.SumItems(conversione, true);
    EXPECT_DOUBLE_EQ(prezzo_.Prezzo(), 180);
    EXPECT_DOUBLE_EQ(prezzo_.dpPrezzo(), 150);
    EXPECT_DOUBLE_EQ(ItemAt(prezzo_.ElencoVarianti(), 1).F_prezzo_lordo, 20);

    prezzo_.FreeItems();
    EXPECT_EQ(prezzo_.ElencoVarianti().Count(), 0);
}

TEST(DetentoriPrezzi, TheMaintenanceAndCostHoldersFreeWhatTheyOwn) {
    cachetest::CacheWorld mondo;
    {
        TKLGesListiniCST manutenzione(mondo.Manager());
        manutenzione.SetQuota(2.5);
        manutenzione.SetCopiaDP(true);
        AddItem(manutenzione.ElencoVarianti(), std::make_unique<TKLDeltaPunti>());
        EXPECT_EQ(manutenzione.Quota(), 2.5);
        EXPECT_TRUE(manutenzione.CopiaDP());
        EXPECT_EQ(manutenzione.fg_calcolo_prezzo_netto(), 1);
        EXPECT_EQ(manutenzione.ArticoloContenitore(), "*");
    }
    TKLCSGestoreMetodoCalcolo costi(mondo.Manager());
    costi.ListaMetodoCalcolo().AddObject("M", new TKLCCRegolaItem);
    costi.ListaCentroLavoro().AddObject("C", new TKLCSCentroLavoro);
    costi.ListaRisorse().AddObject("R", new TKLCCRegolaItem);
    costi.ListaSaldoCosto().Add("A", new TKLCSSaldoCosto);
    costi.ListaRegoleArticolo().Add("A", new TKLCCRegolaItem);
    costi.ListaRegoleRaggr().Add("R", new TKLCCRegolaItem);
    auto centro = std::make_unique<TKLCSCentroLavoro>();
    centro->ListaBudgetPrev().AddObject("B", new TKLCCRegolaItem);
    // Whatever is left unfreed here the leak check of the sanitized run reports.
}

TEST(FormuleListinoGuasti, AFailedEvaluationOfAContainersValuesCachesNothingHalfMade) {
    // The evaluation reads the container's article, loads its sheet into the price object's
    // cache and the descriptions into the connection manager's caches.
    struct Mondo : cachetest::CacheWorld {
        Mondo() {
            schedeprova::RigheCatalogo(db_);
            schedeprova::ModelliDescrizione(db_, "", "", "");
            db_.Insert("art_generali", {{"c_articolo", "C1"}, {"c_categoria_preferenziale", "COL"}});
            auto contenitore =
                schedeprova::Scheda(Manager(), {{"ANTA", "VETRI", "VETRO"}, {"COL", "COLORI", "NERO"}});
            schedeprova::Inserisci(*contenitore, "S9", tcsManuale);
            prezzo.SetArticoloContenitore("C1");
            prezzo.SetSchedaContenitore("S9");
        }
        double Valuta() {
            return prezzo.ValutaFormulaListino("ret = (GEST_ROCON_VARGEST_COL == \"NERO\" and "
                                               "GEST_ROCON_VARGEST_DS_ANTA == \"Vetro satinato\") "
                                               "and 1 or 0",
                                               false, nullptr, 1);
        }
        TKLPrezzoListinoCST prezzo{Manager()};
    };
    fixtures::FaultSweep<Mondo> sweep;
    sweep.afterFailure = [](Mondo&, const fixtures::FaultPoint& p) {
        EXPECT_NE(p.error.find("ERRORE DI SINTASSI NELLA FORMULA"), std::string::npos) << p.error;
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](Mondo& m) { return m.Valuta(); });
    EXPECT_GE(r.statements, 3u);
}

} // namespace
