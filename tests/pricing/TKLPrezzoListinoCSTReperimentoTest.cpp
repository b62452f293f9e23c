// The price-list search on the minimal pricing fixture: the sum of head, single, percentage and
// dimension items with their sort keys and groups; the whole-sheet row alone; inheritance from
// the article-neutral rows; dimension bounds; the mandatory article; combination groups under
// each calculation kind (the groups with more conditions first, which needs the concatenated
// count on the embedded engine); the uniqueness errors; a failure at each statement.
#include "catalogue/TKLListaArticoloMultipla.h"
#include "core/KLExcW9.h"
#include "core/MessaggioSollevatoProva.h"
#include "core/TQueryW9.h"
#include "dressing/RegoleValoriProva.h"
#include "fixtures/FaultSweep.h"
#include "platform/data/FaultInjection.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/NumberText.h"
#include "pricing/ReperimentoProva.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

using reperimentoprova::Colonne;
using reperimentoprova::DeltaPunti;
using reperimentoprova::MondoListino;
using reperimentoprova::Parametro;
using reperimentoprova::Testa;

// An article-neutral row of list L1 (family F1 and model MD1 unless the further columns say
// otherwise) pricing a value by the points given.
void RigaNeutra(fixtures::TestDatabase& db, const std::string& categoria, const std::string& valore,
                double punti, const Colonne& altre = {}) {
    Colonne colonne{{"c_articolo", "*"},
                    {"c_categoria", categoria},
                    {"c_gruppo_categoria", "G" + categoria},
                    {"c_valore", valore},
                    {"n_delta_punti_attuale", punti}};
    colonne.insert(colonne.end(), altre.begin(), altre.end());
    DeltaPunti(db, colonne);
}

class Reperimento : public ::testing::Test, public MondoListino {
protected:
    void Tipo(int tipo) {
        db_.Exec("UPDATE delta_punti_testa SET fg_tipo_calcolo_prezzo = " + std::to_string(tipo));
    }
    // A combination group of ART1 in L1 for F1/MD1 with its conditions (category, group, value, in_or).
    void Gruppo(int n, int priorita, double punti,
                const std::vector<std::tuple<std::string, std::string, std::string, int>>& righe,
                const Colonne& testa = {}) {
        Colonne riga{{"c_listino", "L1"},
                     {"c_articolo", "ART1"},
                     {"c_famiglia", "F1"},
                     {"c_modello", "MD1"},
                     {"n_gruppo", n},
                     {"n_priorita", priorita},
                     {"n_delta_punti_attuale", punti},
                     {"ds_delta_punti", "Gruppo " + std::to_string(n)}};
        riga.insert(riga.end(), testa.begin(), testa.end());
        db_.Insert("delta_punti_comb_testa", riga);
        for (const auto& [categoria, gruppo, valore, inOr] : righe)
            db_.Insert("delta_punti_comb_righe", {{"c_listino", "L1"},
                                                  {"c_articolo", "ART1"},
                                                  {"c_famiglia", "F1"},
                                                  {"c_modello", "MD1"},
                                                  {"n_gruppo", n},
                                                  {"c_categoria", categoria},
                                                  {"c_gruppo_categoria", gruppo},
                                                  {"c_valore", valore},
                                                  {"fg_in_or", inOr}});
    }
};

TEST_F(Reperimento, TheMinimalFixtureSumsHeadSinglePercentageAndDimensionItems) {
    EXPECT_EQ(Cerca(), "002 005 103 114");
    // The dimension item (40) is absolute and enters the percentage base: 1240, 10 % is 124,
    // the surcharge 5 % of the same base 62.
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 1364);
    EXPECT_DOUBLE_EQ(prezzo.dpPrezzo(), 1364);
    EXPECT_DOUBLE_EQ(prezzo.SovraPrezzo(), 62);
    EXPECT_EQ(Gruppi(), "1/1:1000+0;2/2:200+0 RED;5/4:40+0;3/2:124+0 H1;4/2:0+62 OAK;");
    std::string sovrapprezzi;
    // A line feed follows every item once the text holds a line, also after an empty line.
    EXPECT_EQ(prezzo.GetPrezzoVarianti(sovrapprezzi), "RED\r\n=200\nH1\r\n=124\n\n");
    EXPECT_EQ(sovrapprezzi, "OAK\r\n=62\n");
    EXPECT_EQ(prezzo.fg_calcolo_prezzo_netto(), 1);

    // The same object again gives the same, with nothing of the first search left.
    EXPECT_EQ(Cerca(), "002 005 103 114");
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 1364);
}

TEST_F(Reperimento, WithTheOwnersArticleCacheTheArticleIsLookedUpOnce) {
    Cerca(); // the company parameters read
    Statements();
    Cerca();
    const uint64_t senza = Statements();
    Cerca();
    EXPECT_EQ(Statements(), senza) << "without a cache every search looks the article up";

    TKLListaArticoloMultipla articoli(Manager());
    prezzo.SetListaArticoli(&articoli);
    EXPECT_EQ(Cerca(), "002 005 103 114");
    const uint64_t prima = Statements();
    EXPECT_EQ(articoli.ViewsEsploso(), 1u);
    EXPECT_EQ(Cerca(), "002 005 103 114");
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 1364);
    EXPECT_DOUBLE_EQ(prezzo.SovraPrezzo(), 62);
    const uint64_t seconda = Statements();
    EXPECT_LT(seconda + 2, prima) << "the cached view sends no statement";
    EXPECT_LT(seconda + 2, senza) << senza << " " << prima << " " << seconda;

    // An article that does not exist is an error every time and is not kept.
    prezzo.SetArticolo("NONE");
    prezzo.SetArticoloAlias("NONE");
    for (int volta = 0; volta < 2; ++volta)
        EXPECT_EQ(kltest::MessaggioSollevato([&] { Cerca(); }), 100047);
    EXPECT_EQ(articoli.ViewsEsploso(), 1u);
    prezzo.SetArticolo("ART1");
    prezzo.SetArticoloAlias("ART1");
    EXPECT_EQ(Cerca(), "002 005 103 114");
}

TEST_F(Reperimento, AWholeSheetRowPricesTheSheetAlone) {
    DeltaPunti(db_, {{"c_famiglia", "*"},
                     {"c_modello", "*"},
                     {"c_scheda", "S1"},
                     {"c_categoria", "*"},
                     {"c_valore", "*"},
                     {"n_delta_punti_attuale", 777.0}});
    EXPECT_EQ(Cerca(), "");
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 777);
    EXPECT_DOUBLE_EQ(prezzo.SovraPrezzo(), 0);
    EXPECT_EQ(Gruppi(), "");

    db_.Exec("UPDATE delta_punti SET fg_sovrapprezzo = 1 WHERE c_scheda = 'S1'");
    Cerca();
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 0);
    EXPECT_DOUBLE_EQ(prezzo.SovraPrezzo(), 777);
    EXPECT_EQ(prezzo.FlagSovraprezzo(), 1);
}

TEST_F(Reperimento, ASingleValueWithoutPointsInheritsTheArticleNeutralRow) {
    db_.Exec("UPDATE delta_punti SET n_delta_punti_attuale = 0 WHERE c_valore = 'RED'");
    Testa(db_, "*", "F1", "MD1", 0, 1);
    RigaNeutra(db_, "COL", "RED", 60);
    EXPECT_EQ(Cerca(), "002 005 103 114") << "the neutral row priced by the article adds no item";
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 1000 + 60 + 40 + 110);

    MondoListino altro; // the company parameters are read once per connection manager
    Parametro(altro.db_, "DP ARTICOLO NEUTRO SOLO SE ASSENTE", "1");
    altro.db_.Exec("UPDATE delta_punti SET n_delta_punti_attuale = 0 WHERE c_valore = 'RED'");
    Testa(altro.db_, "*", "F1", "MD1", 0, 1);
    RigaNeutra(altro.db_, "COL", "RED", 60);
    altro.Cerca();
    EXPECT_DOUBLE_EQ(altro.prezzo.Prezzo(), 1000 + 0 + 40 + 104);
}

TEST_F(Reperimento, AnArticleNeutralRowOfAValueTheArticleDoesNotPriceIsAnItem) {
    Testa(db_, "*", "*", "*", 0, 1);
    db_.Exec("DELETE FROM delta_punti WHERE c_valore = 'H1'");
    RigaNeutra(db_, "HDL", "H1", 30, {{"c_famiglia", "*"}, {"c_modello", "*"}});
    // RED 2, OAK 3, the neutral H1 4, the dimension 6.
    EXPECT_EQ(Cerca(), "002 004 006 113");
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 1000 + 200 + 30 + 40);
}

TEST_F(Reperimento, DimensionRangesApplyByTheirBounds) {
    const struct {
        int estremi;
        double minimo, massimo;
        double punti; // of the range at width 80
    } casi[] = {{4, 60, 100, 40}, {1, 80, 100, 0}, {2, 80, 100, 0}, {4, 80, 100, 0},
                {3, 60, 80, 40},  {1, 60, 80, 0},  {5, 60, 100, 0}};
    for (const auto& c : casi) {
        db_.Exec("UPDATE delta_punti_dimensioni SET fg_estremi = " + std::to_string(c.estremi) +
                 ", n_dim_min = " + std::to_string(c.minimo) + ", n_dim_max = " + std::to_string(c.massimo));
        Cerca();
        // A proportional range at its lower bound is worth 0 points even when it applies.
        const double base = 1000 + 200 + c.punti;
        EXPECT_DOUBLE_EQ(prezzo.Prezzo(), base + std::nearbyint(base / 10)) << c.estremi << " " << c.minimo;
    }
    db_.Exec("UPDATE delta_punti_dimensioni SET fg_estremi = 2, n_dim_min = 80, fg_proporzionale = 0");
    EXPECT_EQ(Cerca(), "002 005 103 114") << "a closed lower bound applies at the bound";
    db_.Exec("UPDATE delta_punti_dimensioni SET fg_estremi = 1");
    EXPECT_EQ(Cerca(), "002 103 114") << "an open one does not";
}

TEST_F(Reperimento, AnArticleTheListMustHoldAndDoesNotIsAnError) {
    prezzo.SetListino("L2");
    EXPECT_EQ(Cerca(), "");
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 0) << "not mandatory: price 0";

    MondoListino obbligatorio;
    Parametro(obbligatorio.db_, "ARTICOLO OBBLIGATORIO A LISTINO", "1");
    obbligatorio.prezzo.SetListino("L2");
    try {
        obbligatorio.Cerca();
        FAIL() << "no error";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 100047);
        EXPECT_NE(std::string(e.what()).find("ART1"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("L2"), std::string::npos) << e.what();
    }
    obbligatorio.prezzo.SetListino("L1");
    EXPECT_EQ(obbligatorio.Cerca(), "002 005 103 114");
    obbligatorio.prezzo.SetListino("L2");
    obbligatorio.prezzo.SetNonControllareListinoArticolo(true);
    EXPECT_EQ(obbligatorio.Cerca(), "");
}

TEST_F(Reperimento, KindTwoTriesTheGroupWithMoreConditionsFirstKindOneThePriority) {
    // The three-condition group has the lower priority.
    Gruppo(1, 1, 30, {{"COL", "GCOL", "RED", 0}, {"HDL", "GHDL", "H1", 0}, {"TOP", "GTOP", "OAK", 0}});
    Gruppo(2, 5, 20, {{"COL", "GCOL", "RED", 0}, {"HDL", "GHDL", "H1", 0}});
    Tipo(2);
    Cerca();
    // The group priced its three values: they are not priced again.
    EXPECT_EQ(Gruppi(), "1/1:1000+0;2/3:30+0 RED H1 OAK;3/4:40+0;") << "n_card 3 before n_card 2";
    Tipo(1);
    Cerca();
    EXPECT_EQ(Gruppi(), "1/1:1000+0;2/3:20+0 RED H1;4/4:40+0;3/2:0+53 OAK;") << "n_card 0: the priority";
}

TEST_F(Reperimento, AnAlternativeCategoryMatchesWhenOneOfItsRowsDoes) {
    Gruppo(1, 1, 20, {{"COL", "GCOL", "BLU", 1}, {"COL", "GCOL", "RED", 1}, {"HDL", "GHDL", "H1", 0}});
    Cerca();
    EXPECT_EQ(Gruppi(), "1/1:1000+0;2/3:20+0 RED H1;4/4:40+0;3/2:0+53 OAK;");
    db_.Exec("DELETE FROM delta_punti_comb_righe WHERE c_valore = 'RED'");
    Cerca();
    EXPECT_EQ(Gruppi(), "1/1:1000+0;2/2:200+0 RED;5/4:40+0;3/2:124+0 H1;4/2:0+62 OAK;") << "no group matches";
}

TEST_F(Reperimento, KindZeroKeepsTheMostSpecificCandidateAndNotTheHead) {
    Tipo(0);
    Gruppo(1, 1, 300, {{"COL", "GCOL", "RED", 0}, {"HDL", "GHDL", "H1", 0}});
    db_.Exec("DELETE FROM delta_punti WHERE c_valore IN ('H1', 'OAK')");
    // The single RED is contained in the group: the group alone, and no head row.
    EXPECT_EQ(Cerca(), "002 004");
    EXPECT_EQ(Gruppi(), "2/3:300+0 RED H1;4/4:40+0;");
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 340);
}

TEST_F(Reperimento, KindThreePricesEveryCandidate) {
    Tipo(3);
    Gruppo(1, 1, 300, {{"COL", "GCOL", "RED", 0}, {"HDL", "GHDL", "H1", 0}});
    db_.Exec("DELETE FROM delta_punti WHERE c_valore IN ('H1', 'OAK')");
    // The single RED is contained in the group and refused; the head row counts.
    EXPECT_EQ(Cerca(), "002 004");
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 1000 + 300 + 40);
}

TEST_F(Reperimento, KindZeroErrors) {
    Tipo(0);
    // Two prices on different categories, one value each: equally specific.
    db_.Exec("UPDATE delta_punti SET fg_delta_punti_percentuale = 0 WHERE c_valore = 'H1'");
    db_.Exec("DELETE FROM delta_punti WHERE c_valore = 'OAK'");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { Cerca(); }), 112015);

    // A surcharge and no price: with head points it is summed (as a price when it counts as one).
    db_.Exec("DELETE FROM delta_punti");
    DeltaPunti(db_, {{"c_categoria", "TOP"},
                     {"c_gruppo_categoria", "GTOP"},
                     {"c_valore", "OAK"},
                     {"n_delta_punti_attuale", 70.0},
                     {"fg_sovrapprezzo", 1},
                     {"fg_non_partecipa_univocita", 1}});
    Cerca();
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 1000 + 70 + 40);
    db_.Exec("UPDATE delta_punti_testa SET n_delta_punti_attuale = 0");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { Cerca(); }), 112014);
}

TEST_F(Reperimento, PriceBandsAdmittedByTheRulesArePricedAsSheetValues) {
    // Band category BND: B1 admitted by value rule 20 (COL RED), B2 by rule 21 (HDL H1).
    db_.Exec("INSERT INTO tab_gruppi_categorie (c_gruppo_categoria, fg_tipo_gestione) VALUES ('GBND', 1)");
    db_.Exec("INSERT INTO categorie (c_categoria, ds_categoria, c_gruppo_categoria) VALUES ('BND', 'Fascia', "
             "'GBND')");
    db_.Exec(
        "INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, n_inc_esc_var, n_priorita_fp) VALUES "
        "('GBND', 'B1', 'Fascia 1', 20, 3), ('GBND', 'B2', 'Fascia 2', 21, 5)");
    for (const auto& [valore, punti] : {std::pair{"B1", 30.0}, std::pair{"B2", 50.0}})
        DeltaPunti(db_, {{"c_categoria", "BND"},
                         {"c_gruppo_categoria", "GBND"},
                         {"c_valore", valore},
                         {"n_delta_punti_attuale", punti}});
    regoletest::AddTestaValori(db_, {.n_inc_esc = 20, .n_inc_esc_atomica = 200});
    regoletest::AddAtomoValori(db_, 200, "COL", "GCOL", "RED");
    regoletest::AddTestaValori(db_, {.n_inc_esc = 21, .n_inc_esc_atomica = 210});
    regoletest::AddAtomoValori(db_, 210, "HDL", "GHDL", "H1");

    EXPECT_EQ(kltest::MessaggioSollevato([&] { Cerca(); }), 112990) << "two admitted values, no priorities";

    db_.Exec("UPDATE tab_gruppi_categorie SET fg_usa_priorita_fp = 1 WHERE c_gruppo_categoria = 'GBND'");
    Cerca();
    // B2 (priority 5) joins the sheet and is priced: base 1000 + 200 + 50 + 40, 10 % of it 129.
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 1290 + 129);
    ASSERT_EQ(prezzo.ListaCategorieFP().size(), 2u) << "every admitted value is recorded";
    EXPECT_NE(Gruppi().find(":50+0 B2 H1;"), std::string::npos) << "the band's group names the sheet value "
                                                                   "that decided it: "
                                                                << Gruppi();

    // Rule 21 now excludes the sheet with handle H1: B1 alone is admitted.
    db_.Exec(
        "UPDATE inc_esc_varianti_atomi_testa_val SET fg_inclus_esclus = 0 WHERE n_inc_esc_atomica = 210");
    Cerca();
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 1000 + 200 + 30 + 40 + 127);
}

TEST_F(Reperimento, EverySlotReadsItsOwnColumns) {
    // The fixture's points moved to each slot's columns in turn; the other slots' columns hold 0.
    const struct {
        TKLtyDeltaPunti fascia;
        const char* punti;
    } fasce[] = {{dpFuturo, "n_delta_punti_futuro"},      {dpPassato1, "n_delta_punti_passato_1"},
                 {dpPassato2, "n_delta_punti_passato_2"}, {dpPassato3, "n_delta_punti_passato_3"},
                 {dpPassato4, "n_delta_punti_passato_4"}, {dpPassato5, "n_delta_punti_passato_5"},
                 {dpPassato6, "n_delta_punti_passato_6"}, {dpAttuale, "n_delta_punti_attuale"}};
    const char* tabelle[] = {"delta_punti_testa", "delta_punti", "delta_punti_dimensioni"};
    std::string colonna = "n_delta_punti_attuale";
    for (const auto& f : fasce) {
        for (const char* tabella : tabelle)
            db_.Exec(std::string("UPDATE ") + tabella + " SET " + f.punti + " = " + colonna + ", " + colonna +
                     (colonna == f.punti ? std::string() : " = 0"));
        colonna = f.punti;
        prezzo.SetStatoListino(f.fascia, rtl::EncodeDate(2024, 3, 1));
        EXPECT_EQ(Cerca(), "002 005 103 114") << f.punti;
        EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 1364) << f.punti;
        EXPECT_DOUBLE_EQ(prezzo.SovraPrezzo(), 62) << f.punti;
    }
    // The head's kind of a slot is its own: the future kind 0 keeps only the most specific candidate.
    db_.Exec("UPDATE delta_punti_testa SET n_delta_punti_futuro = n_delta_punti_attuale, "
             "fg_tipo_calcolo_prezzo_f = 0");
    db_.Exec("UPDATE delta_punti SET n_delta_punti_futuro = n_delta_punti_attuale");
    db_.Exec("DELETE FROM delta_punti WHERE c_valore IN ('H1', 'OAK')");
    prezzo.SetStatoListino(dpFuturo, rtl::EncodeDate(2024, 3, 1));
    Cerca();
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 200)
        << "the single price replaces the head, no dimension range in the slot";
}

TEST_F(Reperimento, ASubstitutionKeepsTheListPriceOutWhenTheHeadSaysSo) {
    db_.Exec("UPDATE delta_punti_testa SET fg_escluso_in_sostituzione = 1, fg_calcolo_in_sostituzione = 1, "
             "fg_prezzo_netto = 2");
    prezzo.Reperimento(tcpvSostituzione, rtl::EncodeDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(prezzo.Prezzo(), 0);
    EXPECT_EQ(prezzo.ElencoVarianti().Count(), 0);
    EXPECT_EQ(prezzo.fg_prezzo_listino_escluso(), 1);
    EXPECT_EQ(prezzo.fg_calcolo_in_sostituzione(), 1);
    EXPECT_EQ(prezzo.fg_prezzo_netto_da_figli(), 1);
    // Alone the same head prices as usual and leaves the substitution flags at 0.
    EXPECT_EQ(Cerca(), "002 005 103 114");
    EXPECT_EQ(prezzo.fg_prezzo_listino_escluso(), 0);
}

TEST_F(Reperimento, TheCustomerPriceKindOfAnArticle) {
    db_.Exec("INSERT INTO art_generali (c_articolo, c_griglia_varianti, fg_tipo_prezzo_cliente) VALUES "
             "('FIX', 'G1', 1), ('MAT', 'G1', 2), ('BAND', 'G1', 3), ('ODD', 'G1', 7)");
    auto q = NewQuery(&primary_, KL_SQL("SELECT dbo.vk_is_articolo_prezzo_fisso(:c_articolo) as gestione "));
    const std::pair<const char*, int> casi[] = {{"ART1", 0}, {"FIX", 1}, {"MAT", 2},
                                                {"BAND", 3}, {"ODD", 0}, {"NONE", 0}};
    for (const auto& [articolo, tipo] : casi) {
        q->Close();
        q->ParamByName("c_articolo")->SetAsAnsiString(articolo);
        q->Open();
        EXPECT_EQ(q->FieldByName("gestione")->AsInteger(), tipo) << articolo;
    }
}

TEST_F(Reperimento, EveryKindPricesTheSameGroupsItsOwnWay) {
    // Group 1 prices RED and H1 (two conditions, priority 1), group 2 OAK (one condition,
    // priority 5); RED alone is also a single price. Kinds 2, 3 and 4 try the group with more
    // conditions first, kinds 0 and 1 the higher priority; kinds 1 and 2 price the first group
    // that matches on top of the head, kind 3 every candidate, kinds 0 and 4 only the first price
    // candidate and no head.
    Gruppo(1, 1, 300, {{"COL", "GCOL", "RED", 0}, {"HDL", "GHDL", "H1", 0}});
    Gruppo(2, 5, 70, {{"TOP", "GTOP", "OAK", 0}});
    db_.Exec("DELETE FROM delta_punti WHERE c_valore IN ('H1', 'OAK')");
    const struct {
        int tipo;
        double prezzo;
        const char* gruppi;
    } casi[] = {{0, 70 + 40, "2/3:70+0 OAK;4/4:40+0;"},
                {1, 1000 + 70 + 200 + 40, "1/1:1000+0;2/3:70+0 OAK;3/2:200+0 RED;4/4:40+0;"},
                {2, 1000 + 300 + 40, "1/1:1000+0;2/3:300+0 RED H1;3/4:40+0;"},
                {3, 1000 + 300 + 70 + 40, ""},
                {4, 300 + 40, "2/3:300+0 RED H1;4/4:40+0;"}};
    for (const auto& c : casi) {
        Tipo(c.tipo);
        Cerca();
        EXPECT_DOUBLE_EQ(prezzo.Prezzo(), c.prezzo) << "kind " << c.tipo;
        if (*c.gruppi) {
            EXPECT_EQ(Gruppi(), c.gruppi) << "kind " << c.tipo;
        }
    }
}

TEST_F(Reperimento, KindFourRaisesTheUniquenessErrorsOfKindZero) {
    Tipo(4);
    // Two prices on different categories, one value each: equally specific.
    db_.Exec("UPDATE delta_punti SET fg_delta_punti_percentuale = 0 WHERE c_valore = 'H1'");
    db_.Exec("DELETE FROM delta_punti WHERE c_valore = 'OAK'");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { Cerca(); }), 112015);
    // A surcharge alone without head points.
    db_.Exec("DELETE FROM delta_punti WHERE c_valore <> 'RED'");
    db_.Exec("UPDATE delta_punti SET fg_sovrapprezzo = 1");
    db_.Exec("UPDATE delta_punti_testa SET n_delta_punti_attuale = 0");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { Cerca(); }), 112014);
}

TEST_F(Reperimento, ASumOfComponentsReadsTheSubstitutionFlagsOfTheHead) {
    // The list's own net-price flag is 1, so a head with fg_prezzo_netto 0 shows it.
    db_.Exec("UPDATE tab_listini SET fg_prezzo_netto_da_figli = 1");
    const struct {
        TKLTipoCalcoloPrezzovendita tipo;
        int escluso, calcolo, netto;
        double prezzo;
        int fgEscluso, fgCalcolo, fgNettoDaFigli;
    } casi[] = {
        {tcpvSommaComponenti, 1, 1, 2, 0, 1, 1, 1},
        // An ordinary search with the same head resets both substitution flags.
        {tcpvNormale, 1, 1, 2, 1364, 0, 0, 1},
        {tcpvSommaComponenti, 0, 1, 3, 1364, 0, 1, 0},
        // Only 1 keeps the list price out; the flag is passed on as it stands.
        {tcpvSommaComponenti, 2, 0, 0, 1364, 2, 0, 1},
        {tcpvSostituzione, 0, 1, 0, 1364, 0, 1, 1},
    };
    for (const auto& c : casi) {
        db_.Exec("UPDATE delta_punti_testa SET fg_escluso_in_sostituzione = " + std::to_string(c.escluso) +
                 ", fg_calcolo_in_sostituzione = " + std::to_string(c.calcolo) +
                 ", fg_prezzo_netto = " + std::to_string(c.netto));
        prezzo.Reperimento(c.tipo, rtl::EncodeDate(2024, 3, 1));
        const std::string caso = std::to_string(c.tipo) + " " + std::to_string(c.escluso);
        EXPECT_DOUBLE_EQ(prezzo.Prezzo(), c.prezzo) << caso;
        EXPECT_EQ(prezzo.ElencoVarianti().Count(), c.prezzo == 0 ? 0 : 4) << caso;
        EXPECT_EQ(prezzo.fg_prezzo_listino_escluso(), c.fgEscluso) << caso;
        EXPECT_EQ(prezzo.fg_calcolo_in_sostituzione(), c.fgCalcolo) << caso;
        EXPECT_EQ(prezzo.fg_prezzo_netto_da_figli(), c.fgNettoDaFigli) << caso;
    }
}

// A combination group whose head has no condition row never matches: under kinds 1 and 2 it does
// not end the scan before the group that matches, under the other kinds it is no candidate. The
// empty group has the highest priority and 99 points; beside it the list of
// EveryKindPricesTheSameGroupsItsOwnWay (each kind prices what it prices without the empty group),
// or a list that prices no value (each kind prices the head and the dimension range).
TEST_F(Reperimento, AGroupWithoutConditionRowsNeverMatches) {
    const struct {
        int tipo;
        bool altriGruppi;
        double prezzo;
    } casi[] = {
        {0, true, 70 + 40},         {1, true, 1000 + 70 + 200 + 40},
        {2, true, 1000 + 300 + 40}, {3, true, 1000 + 300 + 70 + 40},
        {4, true, 300 + 40},        {0, false, 1000 + 40},
        {1, false, 1000 + 40},      {2, false, 1000 + 40},
        {3, false, 1000 + 40},      {4, false, 1000 + 40},
    };
    for (const bool altriGruppi : {true, false}) {
        db_.Exec("DELETE FROM delta_punti_comb_testa");
        db_.Exec("DELETE FROM delta_punti_comb_righe");
        db_.Exec("DELETE FROM delta_punti WHERE c_valore IN ('H1', 'OAK')");
        Gruppo(9, 9, 99, {});
        if (altriGruppi) {
            Gruppo(1, 1, 300, {{"COL", "GCOL", "RED", 0}, {"HDL", "GHDL", "H1", 0}});
            Gruppo(2, 5, 70, {{"TOP", "GTOP", "OAK", 0}});
        } else {
            db_.Exec("DELETE FROM delta_punti");
        }
        for (const auto& c : casi) {
            if (c.altriGruppi != altriGruppi) continue;
            SCOPED_TRACE("kind " + std::to_string(c.tipo) + (altriGruppi ? " with" : " without") +
                         " other groups");
            Tipo(c.tipo);
            Cerca();
            EXPECT_DOUBLE_EQ(prezzo.Prezzo(), c.prezzo);
            EXPECT_EQ(Gruppi().find(":99+"), std::string::npos) << Gruppi();
        }
    }
}

// Under kinds 1, 2 and 3 alike, an article-neutral row counts only for a value the article's own
// rows do not price: a neutral RED of 60 leaves the article's RED of 200, a neutral H1 of 30
// prices the H1 the article does not price.
TEST_F(Reperimento, AnArticleNeutralRowNeverDisplacesTheArticlesOwnRowUnderAnyKindThatReadsIt) {
    Testa(db_, "*", "F1", "MD1", 0, 1);
    RigaNeutra(db_, "COL", "RED", 60);
    for (const bool neutroH1 : {false, true}) {
        if (neutroH1) {
            db_.Exec("DELETE FROM delta_punti WHERE c_valore = 'H1'");
            RigaNeutra(db_, "HDL", "H1", 30);
        }
        // RED 200, the dimension 40, and H1: the article's 10 % (124), or the neutral 30 points.
        const double atteso = neutroH1 ? 1000 + 200 + 30 + 40 : 1364;
        for (const int tipo : {1, 2, 3}) {
            SCOPED_TRACE("kind " + std::to_string(tipo) + (neutroH1 ? ", neutral H1" : ""));
            Tipo(tipo);
            Cerca();
            EXPECT_DOUBLE_EQ(prezzo.Prezzo(), atteso);
            EXPECT_NE(Gruppi().find(":200+0 RED;"), std::string::npos)
                << "the article's own RED: " << Gruppi();
        }
    }
}

// The flags of the order rows that come from the head row are those of each search alone: a search
// without a head row (another list, or the whole-sheet row) gives 0 and 0, whatever the search
// before it gave.
TEST_F(Reperimento, EverySearchStartsTheNetPriceFlagsAtZero) {
    db_.Exec("UPDATE delta_punti_testa SET fg_prezzo_netto = 2, fg_calcolo_prezzo_netto = 3");
    db_.Exec("INSERT INTO tab_listini (c_listino, fg_prezzo_netto_da_figli, fg_calcolo_prezzo_netto) VALUES "
             "('L2', 1, 1)");
    DeltaPunti(db_, {{"c_listino", "L3"},
                     {"c_scheda", "S1"},
                     {"c_categoria", "*"},
                     {"c_valore", "*"},
                     {"n_delta_punti_attuale", 777.0}});
    const struct {
        const char* listino;
        const char* nome;
        int nettoDaFigli, calcoloNetto;
    } casi[] = {
        {"L1", "the head's flags", 1, 3},           {"L2", "no head row", 0, 0},
        {"L1", "the head's flags again", 1, 3},     {"L3", "the whole-sheet row", 0, 0},
        {"L1", "the head's flags once more", 1, 3},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        prezzo.SetListino(c.listino);
        Cerca();
        EXPECT_EQ(prezzo.fg_prezzo_netto_da_figli(), c.nettoDaFigli);
        EXPECT_EQ(prezzo.fg_calcolo_prezzo_netto(), c.calcoloNetto);
    }
}

// A coefficient row valid until a day holds for a search acquired at any time of that day, with
// the rows kept between searches or read every time: coefficient 2 and price 2728 all the day,
// coefficient 1 and 1364 from the next day.
TEST_F(Reperimento, TheCoefficientRowHoldsAllOfItsLastDay) {
    db_.Insert("tab_formule_arrotondamenti", {{"c_formula", "*"}, {"formula", ""}});
    db_.Insert("listino_coefficenti",
               {{"n_progressivo", 1},
                {"c_listino", "L1"},
                {"n_coefficente_presente", 2.0},
                {"dt_validita_a", rtl::Variant::FromDate(rtl::EncodeDate(2024, 3, 1))}});
    const rtl::TDateTime giorno = rtl::EncodeDate(2024, 3, 1);
    const struct {
        const char* nome;
        rtl::TDateTime acquisizione;
        double prezzo;
    } casi[] = {
        {"midnight", giorno, 2728},
        {"a second after midnight", rtl::ComposeDateTime(giorno, rtl::EncodeTime(0, 0, 1, 0)), 2728},
        {"noon", rtl::ComposeDateTime(giorno, rtl::EncodeTime(12, 0, 0, 0)), 2728},
        {"a moment before midnight", rtl::ComposeDateTime(giorno, rtl::EncodeTime(23, 59, 59, 999)), 2728},
        {"the next day", rtl::EncodeDate(2024, 3, 2), 1364},
        {"the next day at noon",
         rtl::ComposeDateTime(rtl::EncodeDate(2024, 3, 2), rtl::EncodeTime(12, 0, 0, 0)), 1364},
    };
    // Whether a search read the coefficient rows.
    const auto leggeCoefficienti = [&](rtl::TDateTime acquisizione) {
        data::faults::Arm(data::FaultPlan::Counting());
        try {
            prezzo.Reperimento(tcpvNormale, acquisizione);
        } catch (...) {
            data::faults::Disarm();
            throw;
        }
        for (const std::string& testo : data::faults::Disarm().texts)
            if (testo.find("FROM listino_coefficenti") != std::string::npos) return true;
        return false;
    };
    for (const bool conserva : {false, true}) {
        prezzo.SetConservaListino(conserva);
        rtl::TDateTime prima = -1;
        for (const auto& c : casi) {
            SCOPED_TRACE(std::string(c.nome) + (conserva ? ", rows kept" : ""));
            const bool letti = leggeCoefficienti(c.acquisizione);
            EXPECT_DOUBLE_EQ(prezzo.Prezzo(), c.prezzo);
            EXPECT_DOUBLE_EQ(prezzo.GestoreGruppiPrezzi().n_coefficente_listino(), c.prezzo / 1364);
            // Kept, the rows of a day serve every time of it.
            EXPECT_EQ(letti, !conserva || rtl::DateOf(c.acquisizione) != rtl::DateOf(prima));
            prima = c.acquisizione;
        }
    }
}

TEST(ReperimentoNonSignificativi, AValueWithSeveralNonSignificativeValuesTakesTheFirstTheListPrices) {
    // RED stands in value lists 1 and 2 of grid G1, whose grid values for F1/MD1 are ANY and
    // WARM: its non-significant value is ANY, and WARM a further one. The
    // single RED row is gone, so COL is priced only through a non-significant value.
    const struct {
        const char* parametro;
        const char* righe; // further rows of the list
        double prezzo;
    } casi[] = {
        {"0", "", 1144}, // ANY has no points: COL is not priced
        {"0", "WARM", 1144},
        {"1", "WARM", 1221}, // WARM is the first grid value the list prices: 70
        {"2", "WARM", 1221},
        {"1", "ANY WARM", 1177}, // both priced: the first in order, ANY at 30
        {"0", "ANY WARM", 1177},
        {"1", "", 1144},
        {"0", "GROUP", 1144},            // the group on WARM + H1 does not match ANY
        {"1", "GROUP", 1000 + 300 + 40}, // a group row on WARM counts: the group prices RED and H1
    };
    for (const auto& c : casi) {
        MondoListino m; // the company parameters are read once per connection manager
        SCOPED_TRACE(std::string(c.parametro) + " " + c.righe);
        Parametro(m.db_, "VALORI NON SIGNIFICATIVI IN PREZZI OV", c.parametro);
        m.db_.Exec("INSERT INTO varianti_generali (c_elenco_varianti, c_gruppo_categoria, c_valore) VALUES "
                   "(1, 'GCOL', 'RED'), (2, 'GCOL', 'RED')");
        m.db_.Exec("INSERT INTO griglie_varianti (c_griglia_varianti, c_famiglia, c_modello, c_categoria, "
                   "c_valore, c_elenco_varianti) VALUES ('G1', 'F1', 'MD1', 'COL', 'ANY', 1), "
                   "('G1', 'F1', 'MD1', 'COL', 'WARM', 2)");
        m.db_.Exec("DELETE FROM delta_punti WHERE c_valore = 'RED'");
        const std::string righe = c.righe;
        for (const auto& [valore, punti] : {std::pair{"ANY", 30.0}, std::pair{"WARM", 70.0}})
            if (righe.find(valore) != std::string::npos)
                DeltaPunti(m.db_, {{"c_categoria", "COL"},
                                   {"c_gruppo_categoria", "GCOL"},
                                   {"c_valore", valore},
                                   {"n_delta_punti_attuale", punti}});
        if (righe == "GROUP") {
            m.db_.Insert("delta_punti_comb_testa", {{"c_listino", "L1"},
                                                    {"c_articolo", "ART1"},
                                                    {"c_famiglia", "F1"},
                                                    {"c_modello", "MD1"},
                                                    {"n_gruppo", 1},
                                                    {"n_priorita", 1},
                                                    {"n_delta_punti_attuale", 300.0}});
            for (const auto& [categoria, gruppo, valore] :
                 std::vector<std::tuple<std::string, std::string, std::string>>{{"COL", "GCOL", "WARM"},
                                                                                {"HDL", "GHDL", "H1"}})
                m.db_.Insert("delta_punti_comb_righe", {{"c_listino", "L1"},
                                                        {"c_articolo", "ART1"},
                                                        {"c_famiglia", "F1"},
                                                        {"c_modello", "MD1"},
                                                        {"n_gruppo", 1},
                                                        {"c_categoria", categoria},
                                                        {"c_gruppo_categoria", gruppo},
                                                        {"c_valore", valore},
                                                        {"fg_in_or", 0}});
        }
        m.Cerca();
        EXPECT_DOUBLE_EQ(m.prezzo.Prezzo(), c.prezzo);
    }
}

TEST(ReperimentoGuasti, AFailureAtEachStatementRaisesAndTheNextSearchIsWhole) {
    struct Mondo : MondoListino {
        Mondo() { Parametro(db_, "ARTICOLO OBBLIGATORIO A LISTINO", "0"); }
        std::string Esito() {
            const std::string chiavi = Cerca();
            return chiavi + " " + rtl::FloatToStr(prezzo.Prezzo()) + " " +
                   rtl::FloatToStr(prezzo.SovraPrezzo()) + " " +
                   std::to_string(prezzo.GestoreGruppiPrezzi().ElencoGruppiCombinati().Count());
        }
    };
    fixtures::FaultSweep<Mondo> sweep;
    sweep.database = [](Mondo& m) { return &m.db_; };
    sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.Manager()->dbqryglobal()->Active());
        EXPECT_EQ(m.prezzo.GestoreGruppiPrezzi().ElencoGruppiCombinati().Count(), 0)
            << "no groups of a search that failed";
    };
    fixtures::SweepFaults(sweep, [](Mondo& m) { return m.Esito(); });
}

// ---------------------------------------------------------------- the rows kept between searches

// A search's items, price, surcharge and groups.
std::string Esito(MondoListino& m) {
    const std::string chiavi = m.Cerca();
    return chiavi + " " + rtl::FloatToStr(m.prezzo.Prezzo()) + " " + rtl::FloatToStr(m.prezzo.SovraPrezzo()) +
           " " + m.Gruppi();
}

// The statements of a search whose text holds one of the pieces named.
std::vector<std::string> Letture(MondoListino& m, const std::vector<std::string>& pezzi) {
    data::faults::Arm(data::FaultPlan::Counting());
    try {
        m.Cerca();
    } catch (...) {
        data::faults::Disarm();
        throw;
    }
    std::vector<std::string> lette;
    for (const std::string& testo : data::faults::Disarm().texts)
        for (const std::string& pezzo : pezzi)
            if (testo.find(pezzo) != std::string::npos) lette.push_back(pezzo);
    return lette;
}

// Pieces of the texts of the statements that read what a search keeps: the combination rows, the
// band values, the article's grid, the dimension ranges and the coefficient rows.
const std::vector<std::string> PezziConservati = {
    "DPCT.n_priorita", "V.n_inc_esc_dim, V.n_inc_esc_var, C.ds_categoria",
    "c_griglia_varianti  FROM art_generali", "FROM delta_punti_dimensioni", "FROM listino_coefficenti"};

// A band of the list, so that a search reads the band values and the article's grid: value B2 of
// the band category BND, admitted by a value rule on the handle H1, 50 points.
void Fascia(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO tab_gruppi_categorie (c_gruppo_categoria, fg_tipo_gestione, fg_usa_priorita_fp) "
            "VALUES ('GBND', 1, 1)");
    db.Exec("INSERT INTO categorie (c_categoria, ds_categoria, c_gruppo_categoria) VALUES ('BND', 'Fascia', "
            "'GBND')");
    db.Exec(
        "INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, n_inc_esc_var, n_priorita_fp) VALUES "
        "('GBND', 'B2', 'Fascia 2', 21, 5)");
    DeltaPunti(db, {{"c_categoria", "BND"},
                    {"c_gruppo_categoria", "GBND"},
                    {"c_valore", "B2"},
                    {"n_delta_punti_attuale", 50}});
    regoletest::AddTestaValori(db, {.n_inc_esc = 21, .n_inc_esc_atomica = 210});
    regoletest::AddAtomoValori(db, 210, "HDL", "GHDL", "H1");
}

// With ConservaListino a search of the same inputs again reads only what depends on the sheet and
// gives what a search that keeps nothing gives; a change of the time slot or of the area reads the
// rows it changes again. The list prices a band (B2, admitted by a value rule) and a combination
// group, so that every kept piece is read.
TEST_F(Reperimento, KeptRowsAreReadOnceAndGiveWhatASearchThatKeepsNothingGives) {
    Fascia(db_);
    Gruppo(1, 1, 70, {{"COL", "GCOL", "RED", 0}});
    const std::vector<std::string>& conservati = PezziConservati;

    const std::string atteso = Esito(*this);
    prezzo.SetConservaListino(true);
    EXPECT_EQ(Esito(*this), atteso);
    ASSERT_NE(prezzo.ListinoConservato(), nullptr);
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_EQ(Letture(*this, conservati), std::vector<std::string>{}) << "kept";
        EXPECT_EQ(Esito(*this), atteso);
    }

    // Another slot: its own columns of the combination rows and dimension ranges.
    prezzo.SetStatoListino(dpFuturo, rtl::EncodeDate(2024, 3, 1));
    EXPECT_EQ(
        Letture(*this, conservati),
        (std::vector<std::string>{"DPCT.n_priorita", "V.n_inc_esc_dim, V.n_inc_esc_var, C.ds_categoria",
                                  "c_griglia_varianti  FROM art_generali", "FROM delta_punti_dimensioni"}));
    prezzo.SetStatoListino(dpAttuale, rtl::EncodeDate(2024, 3, 1));
    EXPECT_EQ(Letture(*this, conservati).size(), 4u) << "the slot back: read again";
    // Another area: the coefficient rows alone.
    prezzo.SetAreaListino("IT");
    EXPECT_EQ(Letture(*this, conservati), std::vector<std::string>{"FROM listino_coefficenti"});
    EXPECT_EQ(Esito(*this), atteso);

    prezzo.DimenticaListino();
    EXPECT_EQ(prezzo.ListinoConservato(), nullptr);
    EXPECT_EQ(Letture(*this, conservati).size(), 5u);
    prezzo.SetConservaListino(false);
    EXPECT_EQ(prezzo.ListinoConservato(), nullptr);
    EXPECT_EQ(Esito(*this), atteso);
    EXPECT_EQ(prezzo.ListinoConservato(), nullptr) << "nothing kept without ConservaListino";
}

// A search that keeps its rows, swept: a failure at any statement keeps what the last good search
// kept (nothing before the first), and the next search is whole. The list has a band, so that
// every kept piece is read. Swept cold and after a change of slot and area, which reads every
// kept row again.
struct MondoConservato : MondoListino {
    MondoConservato() {
        Parametro(db_, "ARTICOLO OBBLIGATORIO A LISTINO", "0");
        Fascia(db_);
        prezzo.SetConservaListino(true);
        if (caldo) {
            Cerca();
            prezzo.SetStatoListino(dpPassato1, rtl::EncodeDate(2024, 3, 1));
            prezzo.SetAreaListino("IT");
        }
        conservato = prezzo.ListinoConservato();
        Statements();
    }
    const TKLPrezzoListinoCST::Conservato* conservato = nullptr;
    static inline bool caldo = false;
};

TEST(ReperimentoGuasti, AFailedSearchKeepsWhatTheLastGoodOneKept) {
    for (const bool caldo : {false, true}) {
        SCOPED_TRACE(caldo ? "after a change" : "cold");
        MondoConservato::caldo = caldo;
        fixtures::FaultSweep<MondoConservato> sweep;
        sweep.database = [](MondoConservato& m) { return &m.db_; };
        sweep.afterFailure = [](MondoConservato& m, const fixtures::FaultPoint&) {
            EXPECT_EQ(m.prezzo.ListinoConservato(), m.conservato);
        };
        const fixtures::FaultSweepResult r =
            fixtures::SweepFaults(sweep, [](MondoConservato& m) { return Esito(m); });
        EXPECT_GT(r.runs, 0);
        for (const std::string& pezzo : PezziConservati) {
            bool letto = false;
            for (const std::string& testo : r.texts)
                letto = letto || testo.find(pezzo) != std::string::npos;
            EXPECT_TRUE(letto) << "the sweep fails the reading of " << pezzo;
        }
    }
}

} // namespace
