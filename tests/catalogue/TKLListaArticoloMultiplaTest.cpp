// The article cache: one lookup per key, the two key shapes of the explosion views, a failed
// lookup raising at every request and keeping nothing, the search group, emptying.
#include "catalogue/TKLListaArticoloMultipla.h"
#include "catalogue/RegoleSpecificaProva.h"
#include "catalogue/SchedeTecnicheProva.h"
#include "core/CacheProva.h"
#include "core/KLMessaggio.h"
#include "core/MessaggioSollevatoProva.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Article ART (default warehouse M1) whose rows apply to any sheet, sheet S1, warehouses M1, M2.
void Catalogo(fixtures::TestDatabase& db) {
    schedeprova::RigheCatalogo(db);
    regoleprova::Magazzini(db);
    db.Insert("art_generali", {{"c_articolo", "ART"},
                               {"c_magazzino", "M1"},
                               {"c_griglia_varianti", "G1"},
                               {"c_categoria_preferenziale", "*"},
                               {"c_categoria_preferenziale_1", "*"},
                               {"c_tipologia_articolo", "*"},
                               {"c_piano_codifica", "*"},
                               {"c_gruppo_ricerca", "GR"},
                               {"radice", "RAD"},
                               {"radice_gestionale", "*"},
                               {"ds_estesa", "Anta"}});
    db.Insert("art_generali", {{"c_articolo", "NOGRUPPO"}});
    regoleprova::Regola(db, 0);
    regoleprova::Atomo(db, 0, 1);
    regoleprova::Riga(
        db, "art_gestionali", 7, "ART", 0,
        {{"c_griglia_magazzino", "*"}, {"c_um_tecnica", "PZ"}, {"c_um_stoccaggio", "PZ"}, {"SDim1Gs", "L"}});
    regoleprova::Riga(db, "art_amministrativi", 8, "ART", 0);
    regoleprova::Riga(db, "art_spedizione", 9, "ART", 0);
    db.Insert(
        "schede_tecniche",
        {{"c_scheda", "S1"}, {"c_famiglia", "F"}, {"c_modello", "M"}, {"n_dim_1", 60.0}, {"n_categorie", 0}});
}

class ListaArticoliTest : public cachetest::CacheTest {
protected:
    ListaArticoliTest() { Catalogo(db_); }
    TKLListaArticoloMultipla cache_{Manager()};
};

TEST_F(ListaArticoliTest, ARequestLooksUpOnceAndTheSameViewComesBack) {
    TKLArticoliEsp* v = cache_.GetArticoloEsploso("ART", "S1");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->c_magazzino(), "M1");
    EXPECT_EQ(v->n_id_gestionali(), 7);
    EXPECT_EQ(v->Dati().ds_estesa, "Anta");
    EXPECT_EQ(v->c_sigla_dim1(), "L");
    EXPECT_EQ(v->radice_gestionale(), "RAD"); // "*" gives the general root
    Statements();
    EXPECT_EQ(cache_.GetArticoloEsploso("ART", "S1"), v);
    EXPECT_EQ(Statements(), 0u);
    // A warehouse key is another entry; an empty warehouse is the article-and-sheet key.
    TKLArticoliEsp* m = cache_.GetArticoloMagazzinoEsploso("M2", "ART", "S1");
    EXPECT_NE(m, v);
    EXPECT_EQ(m->c_magazzino(), "M2");
    EXPECT_EQ(cache_.GetArticoloMagazzinoEsploso("", "ART", "S1"), v);
    EXPECT_EQ(cache_.ViewsEsploso(), 2u);
    // Codes are kept as given: another spelling is another key (the same article).
    EXPECT_NE(cache_.GetArticoloEsploso("art", "S1"), v);
}

TEST_F(ListaArticoliTest, AFailedLookupRaisesAtEveryRequestAndKeepsNothing) {
    for (int volta = 0; volta < 2; ++volta) {
        std::string interno;
        try {
            cache_.GetArticoloEsploso("NONE", "S1");
            FAIL() << "no error";
        } catch (const KLExcW9& e) {
            EXPECT_EQ(e.Messaggio(), 100047);
            EXPECT_NE(std::string(e.what()).find(KLMessaggio(KLLinguaCompilata, 100648, {"NONE", "S1"})),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(kltest::MessaggioSollevato([&] { cache_.GetArticoloMagazzinoEsploso("NOPE", "ART", "S1"); }),
              100047);
    EXPECT_EQ(kltest::MessaggioSollevato([&] { cache_.GetArticoloGenerale("NONE"); }), 100047);
    EXPECT_EQ(cache_.ViewsEsploso(), 0u);
    EXPECT_EQ(cache_.ViewsGenerali(), 0u);
    // Once the article exists, the same request finds it.
    db_.Insert("art_generali", {{"c_articolo", "NONE"}});
    EXPECT_EQ(cache_.GetArticoloGenerale("NONE")->Articolo(), "NONE");
}

TEST_F(ListaArticoliTest, TheGeneralDataAndTheSearchGroup) {
    TKLArticoli* g = cache_.GetArticoloGenerale("ART");
    EXPECT_EQ(g->Dati().ds_estesa, "Anta");
    EXPECT_EQ(g->Dati().c_piano_codifica, "*");
    EXPECT_EQ(g->c_magazzino_anagrafica(), "M1");
    EXPECT_EQ(db_.Count("articolo_scheda_tecnica"), 0); // no sheet, nothing written
    Statements();
    EXPECT_EQ(cache_.GetArticoloGenerale("ART"), g);
    EXPECT_EQ(cache_.GetArticoloc_gruppo_ricerca("ART"), "GR");
    EXPECT_EQ(cache_.GetArticoloc_gruppo_ricerca("NOGRUPPO"), "");
    EXPECT_EQ(cache_.GetArticoloc_gruppo_ricerca("NONE"), "*");
    EXPECT_EQ(Statements(), 3u);
    EXPECT_EQ(cache_.GetArticoloc_gruppo_ricerca("NONE"), "*");
    EXPECT_EQ(Statements(), 0u);
    cache_.LiberaOggetti();
    EXPECT_EQ(cache_.ViewsGenerali(), 0u);
    EXPECT_EQ(cache_.GetArticoloc_gruppo_ricerca("ART"), "GR");
    EXPECT_EQ(Statements(), 1u);
}

// Each way of filling the cache makes the article's association with S1 (its first lookup reads
// the article rules to choose the rows' ids): the view kept holds the fields of its lookup and
// none of the rules' rows it read.
TEST_F(ListaArticoliTest, AKeptViewHoldsTheFieldsOfItsLookupAndNoRowsOfTheRules) {
    const struct {
        const char* nome;
        std::function<const TKLArticoliBase*(TKLListaArticoloMultipla&)> riempi;
    } casi[] = {
        {"explosion view", [](TKLListaArticoloMultipla& c) { return c.GetArticoloEsploso("ART", "S1"); }},
        {"in a warehouse",
         [](TKLListaArticoloMultipla& c) { return c.GetArticoloMagazzinoEsploso("M2", "ART", "S1"); }},
        {"association",
         [](TKLListaArticoloMultipla& c) {
             return c.AssociaArticoloScheda("ART", "S1") ? c.GetArticoloEsploso("ART", "S1") : nullptr;
         }},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        db_.Exec("DELETE FROM articolo_scheda_tecnica");
        cache_.LiberaOggetti();
        const TKLArticoliBase* v = caso.riempi(cache_);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(db_.Count("articolo_scheda_tecnica"), 1);
        EXPECT_EQ(v->n_id_gestionali(), 7);
        EXPECT_EQ(v->qryAG(), nullptr);
        EXPECT_EQ(v->qryAM(), nullptr);
        EXPECT_EQ(v->qryAS(), nullptr);
        EXPECT_EQ(v->qryAGE(), nullptr);
    }
}

struct MondoCache : cachetest::CacheWorld {
    MondoCache() { Catalogo(db_); }
    TKLListaArticoloMultipla cache{Manager()};
};

TEST(ListaArticoliGuasti, AFailedFillKeepsNothingAndTheNextRequestLooksUpAgain) {
    fixtures::FaultSweep<MondoCache> sweep;
    sweep.database = [](MondoCache& m) { return &m.db_; };
    sweep.unchanged = false; // a row made before the failure is completed by the next lookup
    sweep.afterFailure = [](MondoCache& m, const fixtures::FaultPoint&) {
        EXPECT_EQ(m.cache.ViewsEsploso(), 0u);
    };
    fixtures::SweepFaults(sweep, [](MondoCache& m) {
        const TKLArticoliEsp* v = m.cache.GetArticoloEsploso("ART", "S1");
        // The view kept, after a failure too, holds none of the rules' rows it read.
        const bool regole = v->qryAG() != nullptr || v->qryAM() != nullptr || v->qryAS() != nullptr;
        return v->c_magazzino() + "/" + std::to_string(v->n_id_gestionali()) + "/" +
               v->c_scheda_secondaria() + (regole ? "/rules held" : "");
    });
}

} // namespace
