// The installation's customer module after the price-list search: each customer code reaches
// its module and no other; the TEV average of the custom delta points in every slot, to price
// or surcharge, over the sheet's own values and its grid's value lists; the custom category
// group; failures of the search's customer step at each statement.
#include "core/KLExcW9.h"
#include "core/MessaggioSollevatoProva.h"
#include "fixtures/FaultSweep.h"
#include "platform/rtl/NumberText.h"
#include "pricing/ClientiProva.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using clientiprova::MondoClienti;
using reperimentoprova::DeltaPunti;
using reperimentoprova::Parametro;

// Each slot with its column of the custom delta points.
const struct {
    TKLtyDeltaPunti fascia;
    const char* colonna;
} FasceTEV[] = {{dpAttuale, "n_dp_attuale"},   {dpFuturo, "n_dp_futuro"},     {dpPassato1, "n_dp_passato1"},
                {dpPassato2, "n_dp_passato2"}, {dpPassato3, "n_dp_passato3"}, {dpPassato4, "n_dp_passato4"},
                {dpPassato5, "n_dp_passato5"}, {dpPassato6, "n_dp_passato6"}};

class Clienti : public ::testing::Test, public MondoClienti {
protected:
    // Price and surcharge of a search as "price+surcharge".
    std::string Prezzi() {
        Cerca();
        return rtl::FloatToStr(prezzo.Prezzo()) + "+" + rtl::FloatToStr(prezzo.SovraPrezzo());
    }
    // What the TEV module adds to the price of a search in a slot.
    double AggiuntaTEV(TKLtyDeltaPunti fascia) {
        prezzo.SetStatoListino(fascia, rtl::EncodeDate(2024, 3, 1));
        Cliente("STD");
        Cerca();
        const double senza = prezzo.Prezzo();
        Cliente("TEV");
        Cerca();
        return prezzo.Prezzo() - senza;
    }
};

TEST_F(Clienti, EachCustomerCodeReachesItsModuleAndNoOther) {
    const struct {
        const char* cliente;
        const char* prezzi;
    } casi[] = {
        {"STD", "1364+62"},                                      // no module: the delta-points price
        {"TEV", "1394+62"},                                      // the average 30 added to the price
        {"DUR", "777+62"},  {"ZUP", "777+62"},                   // the fixed price, the surcharge untouched
        {"HOX", "555+62"},  {"QOG", "555+62"},                   // the customer's price row
        {"WUV", "333+0"},                                        // price and surcharge of the schemes
        {"tev", "1364+62"}, {"Dur", "1364+62"}, {"", "1364+62"}, // codes compare case-sensitively
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cliente);
        Cliente(c.cliente);
        EXPECT_EQ(Prezzi(), c.prezzi);
        // The groups are those of the priced items whatever the module.
        EXPECT_EQ(prezzo.GestoreGruppiPrezzi().ElencoGruppiCombinati().Count(), 5);
    }
}

TEST_F(Clienti, TEVAveragesTheRowsWhoseSecondValueTheSheetHolds) {
    Cliente("TEV");
    EXPECT_EQ(Prezzi(), "1394+62");

    // No row: nothing is added.
    db_.Exec("DELETE FROM delta_punti_cst");
    EXPECT_EQ(Prezzi(), "1364+62");

    // A value of the custom group that the sheet does not hold counts only through the grid of
    // the article: a grid row of COL whose value list holds the sheet's RED.
    db_.Insert("delta_punti_cst", {{"c_listino", "L1"},
                                   {"c_famiglia", "F1"},
                                   {"c_modello", "MD1"},
                                   {"c_articolo", "ART1"},
                                   {"c_gruppo_categoria", "GCOL"},
                                   {"c_valore", "WARM"},
                                   {"c_categoria1", "TOP"},
                                   {"c_valore1", "OAK"},
                                   {"n_dp_attuale", 8.0}});
    EXPECT_EQ(Prezzi(), "1364+62");
    db_.Insert("griglie_varianti", {{"c_griglia_varianti", "G1"},
                                    {"c_famiglia", "F1"},
                                    {"c_modello", "MD1"},
                                    {"c_categoria", "COL"},
                                    {"c_valore", "WARM"},
                                    {"c_elenco_varianti", 5}});
    db_.Insert("varianti_generali",
               {{"c_elenco_varianti", 5}, {"c_gruppo_categoria", "GCOL"}, {"c_valore", "RED"}});
    EXPECT_EQ(Prezzi(), "1372+62");

    // A sheet value that is not significant does not count by itself.
    db_.Exec("DELETE FROM griglie_varianti");
    db_.Exec("UPDATE delta_punti_cst SET c_valore = 'RED'");
    db_.Exec("UPDATE valori SET fg_significativo = 0 WHERE c_valore = 'RED'");
    EXPECT_EQ(Prezzi(), "1364+62");
}

TEST_F(Clienti, TEVAddsToTheSurchargeWhenTheWholeSheetRowIsASurcharge) {
    Cliente("TEV");
    DeltaPunti(db_, {{"c_scheda", "S1"},
                     {"c_categoria", "*"},
                     {"c_valore", "*"},
                     {"n_delta_punti_attuale", 500.0},
                     {"fg_sovrapprezzo", 1}});
    EXPECT_EQ(Prezzi(), "0+530");
    db_.Exec("UPDATE delta_punti SET fg_sovrapprezzo = 0 WHERE c_scheda = 'S1'");
    EXPECT_EQ(Prezzi(), "530+0");
}

TEST_F(Clienti, TEVReadsTheColumnOfEverySlot) {
    db_.Exec("UPDATE delta_punti_cst SET n_dp_attuale = 0");
    for (const auto& f : FasceTEV) {
        SCOPED_TRACE(f.colonna);
        db_.Exec(std::string("UPDATE delta_punti_cst SET ") + f.colonna + " = n_dp_attuale + 3");
        EXPECT_DOUBLE_EQ(AggiuntaTEV(f.fascia), 3) << "the average of the slot's own column";
        db_.Exec(std::string("UPDATE delta_punti_cst SET ") + f.colonna + " = 0");
    }
}

// An installation's custom table may hold the columns of some slots only: each slot reads its own
// column alone, so a table that holds just that column serves it.
TEST_F(Clienti, TEVReadsOnlyTheColumnOfTheSlotAskedFor) {
    db_.Exec("ALTER TABLE delta_punti_cst RENAME TO delta_punti_cst_completa");
    for (const auto& f : FasceTEV) {
        SCOPED_TRACE(f.colonna);
        // The rows of the fixture (10, 20, 60 and one the sheet does not hold) in the slot's column.
        db_.Exec("DROP TABLE IF EXISTS delta_punti_cst");
        db_.Exec(std::string("CREATE TABLE delta_punti_cst AS SELECT c_listino, c_famiglia, c_modello, "
                             "c_articolo, c_gruppo_categoria, c_valore, c_categoria1, c_valore1, "
                             "n_dp_attuale AS ") +
                 f.colonna + " FROM delta_punti_cst_completa");
        double aggiunta = 0;
        EXPECT_NO_THROW(aggiunta = AggiuntaTEV(f.fascia));
        EXPECT_DOUBLE_EQ(aggiunta, 30);
    }
}

TEST_F(Clienti, TEVFailuresAre106352NamingTheArticleWithTheErrorInside) {
    Cliente("TEV");
    db_.Exec("ALTER TABLE delta_punti_cst RENAME TO delta_punti_cst_altrove");
    std::string interno;
    EXPECT_EQ(kltest::MessaggioSollevato([&] { Cerca(); }, &interno), 106352);
    EXPECT_NE(interno.find("delta_punti_cst"), std::string::npos) << interno;
    try {
        Cerca();
        ADD_FAILURE() << "the search did not fail";
    } catch (const KLExcW9& e) {
        EXPECT_NE(std::string(e.what()).find("ART1"), std::string::npos) << e.what();
    }
}

TEST_F(Clienti, TheCustomCategoryGroupIsWrittenAsAStarWhenEmpty) {
    EXPECT_EQ(prezzo.GruppoCategoriaPerListino(), "GCOL");
    for (const char* prima : {"", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(prima ? "empty" : "missing");
        db_.Exec("DELETE FROM tab_valori_aziendali WHERE dato = 'GRUPPO CATEGORIA CUSTOM'");
        if (prima) Parametro(db_, "GRUPPO CATEGORIA CUSTOM", prima);
        company_.Init();
        EXPECT_EQ(prezzo.GruppoCategoriaPerListino(), "*");
        EXPECT_EQ(prezzo.GruppoCategoriaPerListino(), "*");
        if (!prima) {
            EXPECT_EQ(db_.Scalar("SELECT valore || '|' || ds_valore FROM tab_valori_aziendali WHERE dato = "
                                 "'GRUPPO CATEGORIA CUSTOM'")
                          .AsString(),
                      "*|Per gestione custom dei listini");
        }
    }
}

// A failure at each statement of a search with a customer module: the search raises, keeps no
// price group, and the next search gives the whole result.
std::string CodiceGuasti;

TEST(ClientiGuasti, AFailureAtEachStatementOfEveryModuleLeavesNothingHalfMade) {
    struct Mondo : MondoClienti {
        Mondo() { Cliente(CodiceGuasti); }
        std::string Esito() {
            Cerca();
            return rtl::FloatToStr(prezzo.Prezzo()) + " " + rtl::FloatToStr(prezzo.SovraPrezzo()) + " " +
                   std::to_string(prezzo.GestoreGruppiPrezzi().ElencoGruppiCombinati().Count());
        }
    };
    for (const char* cliente : {"TEV", "DUR", "HOX", "WUV"}) {
        SCOPED_TRACE(cliente);
        CodiceGuasti = cliente;
        fixtures::FaultSweep<Mondo> sweep;
        sweep.database = [](Mondo& m) { return &m.db_; };
        sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint&) {
            EXPECT_EQ(m.prezzo.GestoreGruppiPrezzi().ElencoGruppiCombinati().Count(), 0)
                << "no groups of a search that failed";
        };
        fixtures::SweepFaults(sweep, [](Mondo& m) { return m.Esito(); });
    }
}

} // namespace
