// Article lookups on the demo catalogue go the real way: a row made with its ids, key and
// factor, a stored row read, a flagged row corrected, a warehouse article opened with the
// coding plan's code, on a numbered sheet and on the neutral one.
#include "catalogue/SchedeTecnicheProva.h"
#include "catalogue/TKLListaArticoloMultipla.h"
#include "core/CacheProva.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/sqlite/SchemaBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ArticoliDemo : public ::testing::Test {
protected:
    ArticoliDemo() {
        data::sqlite::ApplyDataFolder(db.Connection(), fixtures::SchemaFolder() + "/demo");
        gestore = std::make_unique<schedeprova::Gestore>(db);
    }
    TKLGestoreConnessioni* Manager() { return gestore->gestore.get(); }
    std::string Riga(const std::string& articolo, const std::string& scheda) {
        return db
            .Scalar(
                "SELECT c_magazzino_ast || ' ' || n_id_gestionali || '/' || n_id_amministrativi || '/' || "
                "n_id_spedizione || ' ' || c_scheda_secondaria || ' x' || n_fattore_conversione_stoc || ' r' "
                "|| fg_ricalcola || ' ' || IFNULL(c_valore_preferenziale, 'null') || ' ' || "
                "IFNULL(chiave_1, 'null') FROM articolo_scheda_tecnica WHERE c_articolo = '" +
                articolo + "' AND c_scheda = '" + scheda + "'")
            .AsString();
    }

    cachetest::InterpreterPath interprete;
    fixtures::TestDatabase db;
    std::unique_ptr<schedeprova::Gestore> gestore;
};

TEST_F(ArticoliDemo, AFirstLookupMakesTheRowAndOpensTheWarehouseArticle) {
    TKLListaArticoloMultipla cache(Manager());
    TKLArticoliEsp* v = cache.GetArticoloEsploso("BASE60", "00000001");
    EXPECT_EQ(v->c_magazzino(), "MC01");
    EXPECT_EQ(v->n_id_gestionali(), 101); // wooden door in the kitchen warehouse
    EXPECT_EQ(Riga("BASE60", "00000001"),
              "MC01 101/201/301 00000001 x1.0 r0 ROVERE MA=MC01GC1=MANIGLIAV1=B128");
    EXPECT_TRUE(v->esiste_art_magazzino());
    EXPECT_EQ(v->c_codice_magazzino(), "BASE60-1-ROVERE");
    EXPECT_EQ(db.Count("art_gestionali_magazzino", "c_articolo = 'BASE60' AND c_magazzino = 'MC01'"), 1);
}

// A new element reads its article on the neutral sheet: the base cabinet is found there and its
// warehouse article opened with the code of article and sheet, the sheet having no door finish.
TEST_F(ArticoliDemo, TheNeutralSheetFindsTheArticleAndCodesItWithoutDoorFinish) {
    TKLListaArticoloMultipla cache(Manager());
    TKLArticoliEsp* v = cache.GetArticoloEsploso("BASE60", "*");
    EXPECT_EQ(v->c_magazzino(), "MC01");
    EXPECT_EQ(v->n_id_gestionali(), 102) << "the managed row of any sheet";
    EXPECT_TRUE(v->esiste_art_magazzino());
    EXPECT_EQ(v->c_codice_magazzino(), "BASE60-*");
    EXPECT_EQ(v->ds_estesa_codice_magazzino(), "Base 1 anta L 60 P 58 H 72");
}

TEST_F(ArticoliDemo, StoredRowsAreReadAndAFlaggedOneCorrected) {
    TKLListaArticoloMultipla cache(Manager());
    EXPECT_EQ(cache.GetArticoloEsploso("BASE90", "00000002")->n_id_gestionali(), 111);
    EXPECT_EQ(cache.GetArticoloEsploso("PENS60", "00000004")->n_id_gestionali(), 131);
    EXPECT_EQ(Riga("PENS60", "00000004"), "MC01 131/231/331 00000004 x1.0 r0 BIANCO null");
    // The worktop is stocked by its area: the factor stored with its row.
    EXPECT_EQ(cache.GetArticoloEsploso("TOP240", "00000006")->c_magazzino(), "MP01");
    EXPECT_EQ(Riga("TOP240", "00000006"), "MP01 151/251/351 00000006 x1.488 r0 null null");
}

} // namespace
