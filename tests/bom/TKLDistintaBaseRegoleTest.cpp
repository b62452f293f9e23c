// The explosion with rules, formulas and post-processing on the three-level bill: model rules
// of links, named and inline coefficient formulas, scrap and package formulas, the minimum and
// maximum dimension checks, translation groups moved under their receiver, part programs of
// the nodes, the lookup of a valid stored explosion.
#include "bom/TKLDistintaBase.h"

#include "bom/EsplosioneProva.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "bom/TKLGestoreRegoleDistinta.h"
#include "catalogue/TKLArticoliScopo.h"
#include "catalogue/TKLListaArticoloMultipla.h"
#include "core/CacheTestSupport.h"
#include "core/KLAPPENV.h"
#include "core/MessaggioSollevato.h"
#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using esplosioneprova::Albero;
using esplosioneprova::Articolo;
using esplosioneprova::Legame;
using esplosioneprova::Trova;

// R -> A (x2) -> A1 (x3) -> A1a; R -> B; R's sheet SM of model M1.
void Distinta(fixtures::TestDatabase& db) {
    esplosioneprova::SchedaNeutra(db);
    db.Insert("schede_tecniche",
              {{"c_scheda", "SM"}, {"c_famiglia", "F1"}, {"c_modello", "M1"}, {"n_categorie", 0}});
    int id = 1;
    for (const char* a : {"R", "A", "A1", "A1a", "B"})
        Articolo(db, a, id++);
    db.Insert("articolo_scheda_tecnica",
              {{"c_magazzino_ast", "*"}, {"c_articolo", "R"}, {"c_scheda", "SM"}, {"n_id_gestionali", 1}});
    Legame(db, "R", "A", {{"n_coefficente_impiego", 2.0}, {"n_ordinamento", 10}});
    Legame(db, "R", "B", {{"n_ordinamento", 20}});
    Legame(db, "A", "A1", {{"n_coefficente_impiego", 3.0}});
    Legame(db, "A1", "A1a");
}

class RegoleEsplosioneTest : public cachetest::CacheTest {
protected:
    RegoleEsplosioneTest() { Distinta(db_); }

    TKLDistintaBase& Esplodi(const std::string& PScheda = "SM") {
        distinta_ = std::make_unique<TKLDistintaBase>(Manager(), nullptr, nullptr);
        distinta_->SetDistinta("R");
        distinta_->SetSchedaTecnica(PScheda);
        distinta_->SetQuantitaDaEsplodere(1);
        distinta_->Setdt_esplosione(rtl::EncodeDate(2026, 6, 15));
        distinta_->DoEsplosioneScalare("*", tcmeAggiornaInBaseAlMagazzinoDiAnagrafica, false, teGlobale);
        return *distinta_;
    }
    void Parametro(const std::string& PDato, const std::string& PValore) {
        db_.Insert("tab_valori_aziendali",
                   {{"c_gruppo_utenti", "*"}, {"c_programma", "*"}, {"dato", PDato}, {"valore", PValore}});
    }
    // Whether the message stack holds an item of that number whose text holds PTesto.
    bool InPila(int PMessaggio, const std::string& PTesto) {
        for (int i = 0; i < env_.StackCount(); ++i)
            if (env_.StackItem(i).FIDMessaggio == PMessaggio &&
                env_.StackItem(i).FMessaggio.find(PTesto) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<TKLDistintaBase> distinta_;
};

TEST_F(RegoleEsplosioneTest, AModelRuleIncludesOrExcludesALinkByTheModelOfTheSheet) {
    db_.Exec("INSERT INTO inc_esc_modelli_testa (n_inc_esc, fg_inclus_esclus) VALUES (3, 1), (4, 0)");
    db_.Exec("INSERT INTO inc_esc_modelli_riga (n_inc_esc, c_modello) VALUES (3, 'M1'), (4, 'M1')");
    db_.Exec("UPDATE distinte_basi SET n_inc_esc_modelli = 4 WHERE c_articolo_componente = 'B'");
    EXPECT_EQ(Albero(Esplodi().Radice()), "R[A[A1[A1a]]]");
    db_.Exec("UPDATE distinte_basi SET n_inc_esc_modelli = 3 WHERE c_articolo_componente = 'B'");
    EXPECT_EQ(Albero(Esplodi().Radice()), "R[A[A1[A1a]] B]");
    // A sheet of model "*" passes any model rule.
    db_.Exec("UPDATE distinte_basi SET n_inc_esc_modelli = 4 WHERE c_articolo_componente = 'B'");
    EXPECT_EQ(Albero(Esplodi("NEUTRA").Radice()), "R[A[A1[A1a]] B]");
}

TEST_F(RegoleEsplosioneTest, CoefficientScrapAndPackageFormulas) {
    db_.Exec("INSERT INTO tab_formule_coeff_impiego (c_formula, formula) VALUES ('CF', 'ret = 7')");
    struct Caso {
        const char* nome;
        const char* c_formula;
        const char* formula;
        double qta;
    };
    for (const Caso& c :
         {Caso{"named formula", "CF", "", 7}, Caso{"inline formula", "*", "ret = 3", 3},
          Caso{"named formula missing: stored", "NONE", "ret = 3", 2},
          Caso{"empty code, inline formula not used", "", "ret = 3", 2}, Caso{"no formula", "*", "", 2}}) {
        db_.Exec(std::string("UPDATE distinte_basi SET c_formula_coeff_impiego = '") + c.c_formula +
                 "', formula_coefficente = '" + c.formula + "' WHERE c_articolo_componente = 'A'");
        TKLDistintaBase& d = Esplodi();
        EXPECT_DOUBLE_EQ(Trova(d.Radice(), "A")->qta_esplosa(), c.qta) << c.nome;
        EXPECT_DOUBLE_EQ(Trova(d.Radice(), "A1")->qta_esplosa(), c.qta * 3) << c.nome;
    }
    db_.Exec(
        "UPDATE distinte_basi SET formula_pc_scarto = 'ret = 50', formula_qta_confezione = 'ret = 4' WHERE "
        "c_articolo_componente = 'A1'");
    TKLDistintaBase& d = Esplodi();
    const TKLDistintaBaseNodo* a1 = Trova(d.Radice(), "A1");
    EXPECT_DOUBLE_EQ(a1->pc_scarto(), 50);
    EXPECT_DOUBLE_EQ(a1->n_coeff_impiego_scarto(), 2 * 3 * 50.0 / 100 + 2 * 3);
    EXPECT_DOUBLE_EQ(a1->n_qta_confezione(), 4);
}

TEST_F(RegoleEsplosioneTest, MinimumAndMaximumDimensionsAreCheckedWhenAsked) {
    Parametro("ESP DB DIMENSIONI MINIME", "1");
    db_.Exec("UPDATE art_gestionali SET n_dim1 = 500, n_dim1_min = 500 WHERE c_articolo = 'B'");
    EXPECT_EQ(Albero(Esplodi().Radice()), "R[A[A1[A1a]] B]");
    db_.Exec("UPDATE art_gestionali SET n_dim1_min = 600 WHERE c_articolo = 'B'");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { Esplodi(); }), 101088);
    EXPECT_TRUE(InPila(101090, "DIM 1 MINIMA: 600 DIM 1 EFFETTIVA: 500"));
}

TEST_F(RegoleEsplosioneTest, AMaximumOfZeroNeverFails) {
    Parametro("ESP DB DIMENSIONI MASSIME", "1");
    db_.Exec("UPDATE art_gestionali SET n_dim1 = 500, n_dim1_max = 0 WHERE c_articolo = 'B'");
    EXPECT_EQ(Albero(Esplodi().Radice()), "R[A[A1[A1a]] B]");
    db_.Exec("UPDATE art_gestionali SET n_dim1_max = 400 WHERE c_articolo = 'B'");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { Esplodi(); }), 101088);
    EXPECT_TRUE(InPila(101091, "DIM 1 MASSIMA: 400 DIM 1 EFFETTIVA: 500"));
}

TEST_F(RegoleEsplosioneTest, TranslationGroupsMoveTheirNodesUnderTheReceiver) {
    Articolo(db_, "X", 20);
    Legame(db_, "B", "X", {{"c_gruppo_traslazione", "T1"}, {"c_tipo_collo", "CL"}});
    db_.Exec("UPDATE distinte_basi SET c_gruppo_traslazione = 'T1', fg_tipo_traslazione = 1, "
             "fg_traslazione_tipo_collo = 1 WHERE c_articolo_componente = 'A'");
    TKLDistintaBase& d = Esplodi();
    EXPECT_EQ(Albero(d.Radice()), "R[A[A1[A1a] X] B]");
    const TKLDistintaBaseNodo* x = Trova(d.Radice(), "X");
    EXPECT_TRUE(x->NodoSpostato());
    EXPECT_EQ(x->c_tipo_collo(), "*");
    EXPECT_EQ(x->GetNodoPadre(), Trova(d.Radice(), "A"));
    // A group without a receiver moves nothing.
    db_.Exec("UPDATE distinte_basi SET c_gruppo_traslazione = '*' WHERE c_articolo_componente = 'A'");
    EXPECT_EQ(Albero(Esplodi().Radice()), "R[A[A1[A1a]] B[X]]");
}

TEST_F(RegoleEsplosioneTest, NodesWithPartProgramsGetThem) {
    db_.Exec("INSERT INTO tab_part_program (c_part_program) VALUES ('PP1')");
    db_.Insert("tab_part_program_testa", {{"n_id", 1}, {"c_articolo", "A1a"}, {"c_part_program", "PP1"}});
    TKLDistintaBase& d = Esplodi();
    const TKLDistintaBaseNodo* n = Trova(d.Radice(), "A1a");
    EXPECT_EQ(n->c_part_program(), "PP1");
    EXPECT_EQ(n->fg_tipo_part_program(), 1);
    EXPECT_TRUE(n->c_part_program_impostato());
    EXPECT_FALSE(Trova(d.Radice(), "A1")->c_part_program_impostato());
}

// The stored explosions of R with sheet SM in the warehouse of its article view ("*").
class EsplosoValidoTest : public RegoleEsplosioneTest {
protected:
    void Esploso(const std::string& PAlias, int fg_valido = 1, int fg_tipo_esploso = 1) {
        db_.Insert("distinte_basi_esploso", {{"c_alias", PAlias},
                                             {"n_sequenza_esploso", 0},
                                             {"c_articolo_esploso", "R"},
                                             {"c_articolo_esploso_alias", "R"},
                                             {"c_scheda_esploso", "SM"},
                                             {"c_magazzino_esp", "*"},
                                             {"fg_tipo_esploso", fg_tipo_esploso},
                                             {"fg_valido", fg_valido}});
    }
    std::string Cerca() {
        TKLDistintaBase& d = Esplodi();
        TKLArticoliEsp* vista = d.GestoreRegoleDistinta()->ListaArticoli()->GetArticoloEsploso("R", "SM");
        return d.CercaEsplosoValido(*vista);
    }
};

TEST_F(EsplosoValidoTest, TheSmallestValidAliasOfTheKey) {
    Esploso("B2");
    Esploso("A9", 1, 0); // another kind of tree
    Esploso("A1");
    db_.Insert("distinte_basi_esploso", {{"c_alias", "A1"},
                                         {"n_sequenza_esploso", 1},
                                         {"c_articolo_esploso", "A"},
                                         {"fg_valido", 0}}); // a row of A1 not valid
    EXPECT_EQ(Cerca(), "");                                  // no row in master_esplosi_validi
    db_.Exec("INSERT INTO master_esplosi_validi (fg_esplosi_validi) VALUES (1)");
    EXPECT_EQ(Cerca(), "B2");
    Esploso("A5");
    EXPECT_EQ(Cerca(), "A5");
    // Invalidated from now on: equal to the database's current time is invalid.
    rtl::ScopedClock ora(rtl::EncodeDate(2026, 6, 15) + 0.5);
    db_.Exec("UPDATE master_esplosi_validi SET dt_invalidazione = '2026-06-15 12:00:00.000'");
    EXPECT_EQ(Cerca(), "");
    db_.Exec("UPDATE master_esplosi_validi SET dt_invalidazione = '2026-06-15 12:00:01.000'");
    EXPECT_EQ(Cerca(), "A5");
    // With script variables no stored explosion may be reused.
    db_.Exec("INSERT INTO tab_variabile (c_variabile, fg_tipo, valore_default) VALUES ('V1', 1, '1')");
    db_.Exec(
        "INSERT INTO tab_variabile_contesto (c_variabile, fg_destinazione, fg_contesto, stored_variabili, "
        "formula) VALUES ('V1', 0, 0, '', '')");
    EXPECT_EQ(Cerca(), "");
}

// A valid stored explosion whose rows no longer read (here: rows without their articles) is not
// reused: the tree is exploded and the explosion names no alias.
TEST_F(EsplosoValidoTest, AnExplosionNamesNoAliasItDidNotReuse) {
    db_.Exec("INSERT INTO master_esplosi_validi (fg_esplosi_validi) VALUES (1)");
    Esploso("B2");
    ASSERT_EQ(Cerca(), "B2");
    TKLDistintaBase& d = Esplodi();
    EXPECT_EQ(d.c_alias_distinta(), "");
    EXPECT_NE(Trova(d.Radice(), "A1"), nullptr);
}

// The smallest valid stored explosion of the key is rebuilt instead of exploded; none is while
// script variables exist or once the stored explosions are invalidated.
TEST_F(EsplosoValidoTest, TheSmallestValidStoredExplosionIsRebuiltInsteadOfExploded) {
    db_.Exec("INSERT INTO master_esplosi_validi (fg_esplosi_validi) VALUES (1)");
    {
        TKLDistintaBase& d = Esplodi();
        EXPECT_EQ(d.c_alias_distinta(), "");
        for (const char* disegno : {"PRIMO", "SECONDO"}) {
            Trova(d.Radice(), "B")->Setriferimento_disegno(disegno);
            std::string alias;
            d.NuovoAlias(alias);
            d.MemorizzaAlias(alias, 0, "*", 0, 0, 0);
        }
    }
    // Exploded now, the bill would have no B.
    db_.Exec("DELETE FROM distinte_basi WHERE c_articolo_componente = 'B'");
    TKLDistintaBase& d = Esplodi();
    EXPECT_EQ(Albero(d.Radice()), "R[A[A1[A1a]] B]");
    EXPECT_EQ(Trova(d.Radice(), "B")->riferimento_disegno(), "PRIMO");
    EXPECT_EQ(d.c_alias_distinta(), "1");
    EXPECT_EQ(d.c_alias(), "1");
    EXPECT_DOUBLE_EQ(Trova(d.Radice(), "A1")->qta_esplosa(), 6);

    // Invalidated from now on: exploded.
    rtl::ScopedClock ora(rtl::EncodeDate(2026, 6, 15) + 0.5);
    db_.Exec("UPDATE master_esplosi_validi SET dt_invalidazione = '2026-06-15 12:00:00.000'");
    EXPECT_EQ(Albero(Esplodi().Radice()), "R[A[A1[A1a]]]");
    EXPECT_EQ(distinta_->c_alias_distinta(), "");
    EXPECT_EQ(distinta_->c_alias(), "");
    db_.Exec("UPDATE master_esplosi_validi SET dt_invalidazione = NULL");
    EXPECT_EQ(Albero(Esplodi().Radice()), "R[A[A1[A1a]] B]");
    // With script variables: exploded.
    db_.Exec("INSERT INTO tab_variabile (c_variabile, fg_tipo, valore_default) VALUES ('V1', 1, '1')");
    db_.Exec(
        "INSERT INTO tab_variabile_contesto (c_variabile, fg_destinazione, fg_contesto, stored_variabili, "
        "formula) VALUES ('V1', 0, 0, '', '')");
    EXPECT_EQ(Albero(Esplodi().Radice()), "R[A[A1[A1a]]]");
    EXPECT_EQ(distinta_->c_alias_distinta(), "");
}

} // namespace
