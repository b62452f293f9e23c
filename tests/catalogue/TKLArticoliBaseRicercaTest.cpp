// Article lookups: the order CercaArticolo and CercaArticoloInMagazzino follow, the association
// row they make and keep up to date (ids, preferred values, keys, secondary sheet, rotation,
// conversion factor, re-validation), the automatic opening of the warehouse article, the
// messages of a lookup that finds nothing and bad input; a failure at each statement of a
// first lookup.
#include "catalogue/RegoleSpecificaProva.h"
#include "catalogue/SchedeTecnicheProva.h"
#include "catalogue/TKLArticoli.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "core/KLExcW9.h"
#include "core/KLMessaggio.h"
#include "core/MessaggioSollevatoProva.h"
#include "core/TKLGestoreConnessioni.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using regoleprova::Atomo;
using regoleprova::Regola;
using regoleprova::Riga;

// Article ART (default warehouse M1, preferred category COL) whose managed (7),
// administrative (8) and shipping (9) rows apply to any sheet; sheet S1 (F, M, x 60, COL
// BIANCO) and S2 (x 10, y 20, z 30); warehouses M1 and M2.
void Catalogo(fixtures::TestDatabase& db, int apertura = 0) {
    // Brings in category COL of group COLORI with value BIANCO. The article below names COL as its
    // preferred category and sheet S1 carries BIANCO in it, which is why association rows made for
    // S1 read COLORI=BIANCO.
    schedeprova::RigheCatalogo(db);
    regoleprova::Magazzini(db);
    // The fg_apertura_magazzino column is the only one the caller varies: 0 for the plain lookups,
    // 1 for the tests in which a lookup also opens the warehouse article. A later test sets it to
    // 2 and expects no opening.
    db.Insert("art_generali", {{"c_articolo", "ART"},
                               {"c_magazzino", "M1"},
                               {"c_griglia_varianti", "G1"},
                               {"c_categoria_preferenziale", "COL"},
                               {"c_categoria_preferenziale_1", "*"},
                               {"c_tipologia_articolo", "*"},
                               {"c_piano_codifica", "*"},
                               {"ds_estesa", "Anta"},
                               {"annullato", 0},
                               {"fg_apertura_magazzino", apertura}});
    // Rule 0 gets one atom without conditions, and the three rows below hang from it through their
    // last argument. A test that needs a narrower choice adds a rule with another number.
    Regola(db, 0);
    Atomo(db, 0, 1);
    // The ids 7, 8 and 9 differ so that the text 7/8/9 shows which table each came from. Both
    // units are PZ, so the conversion factor is 1 unless a test changes the stock unit. Dimension
    // 1 is 100 here but 60 on S1, so managed and sheet dimensions can't be mistaken for each
    // other.
    Riga(db, "art_gestionali", 7, "ART", 0,
         {{"c_griglia_magazzino", "*"},
          {"c_raggr_magazzino", "R"},
          {"c_um_tecnica", "PZ"},
          {"c_um_stoccaggio", "PZ"},
          {"n_dim1", 100.0},
          {"fg_coord_spaziale_1", 0},
          {"fg_coord_spaziale_2", 1},
          {"fg_coord_spaziale_3", 2}});
    Riga(db, "art_amministrativi", 8, "ART", 0);
    Riga(db, "art_spedizione", 9, "ART", 0);
    db.Insert(
        "schede_tecniche",
        {{"c_scheda", "S1"}, {"c_famiglia", "F"}, {"c_modello", "M"}, {"n_dim_1", 60.0}, {"n_categorie", 1}});
    db.Insert("schede_tecniche_categorie", {{"c_scheda", "S1"},
                                            {"c_categoria", "COL"},
                                            {"c_valore", "BIANCO"},
                                            {"c_gruppo_categoria", "COLORI"}});
    // Three different dimensions, so that a turned triple is visible: with equal values a rotation
    // would leave no trace. No category rows belong to this sheet, hence n_categorie 0.
    db.Insert("schede_tecniche", {{"c_scheda", "S2"},
                                  {"c_famiglia", "F"},
                                  {"c_modello", "M"},
                                  {"n_dim_1", 10.0},
                                  {"n_dim_2", 20.0},
                                  {"n_dim_3", 30.0},
                                  {"n_categorie", 0}});
}

// One association row as text: ids, secondary sheet, factor, flags, preferred values, rotation.
std::string Riga(fixtures::TestDatabase& db, const std::string& magazzino, const std::string& scheda) {
    // The article is not part of the condition: the helper counts on ART being the one article
    // with association rows in these tests.
    const std::string where = " FROM articolo_scheda_tecnica WHERE c_magazzino_ast = '" + magazzino +
                              "' AND c_scheda = '" + scheda + "'";
    // A missing row becomes the word none, so a test can state that a row was not made with the
    // same text comparison it uses for the contents.
    if (db.Scalar("SELECT COUNT(*)" + where).AsInteger() == 0) return "none";
    // Joining with a null makes the whole SQL text null, so the columns that may be empty go
    // through IFNULL. A row fresh from a lookup of S1 reads "7/8/9 S1 x1.0 r0 COLORI=BIANCO
    // rotnull", where rotnull stands for no rotation stored.
    return db
        .Scalar("SELECT n_id_gestionali || '/' || n_id_amministrativi || '/' || n_id_spedizione || ' ' || "
                "c_scheda_secondaria || ' x' || n_fattore_conversione_stoc || ' r' || fg_ricalcola || ' ' || "
                "IFNULL(c_gruppo_categoria_pref, 'null') || '=' || IFNULL(c_valore_preferenziale, 'null') || "
                "' rot' || IFNULL(fg_rotazione_misure, 'null')" +
                where)
        .AsString();
}

class RicercaTest : public cachetest::CacheTest {
protected:
    // The base class has already made db_ when this body runs. No association row is inserted
    // here, so each test starts from a lookup that has to make its row, or inserts the one it
    // needs.
    RicercaTest() { Catalogo(db_); }
    int64_t Righe(const char* tabella) { return db_.Count(tabella); }
};

TEST_F(RicercaTest, AMissingRowIsMadeInTheDefaultWarehouseWithTheSheetAsItsSecondary) {
    TKLArticoliBase vista(Manager());
    vista.SetArticolo("ART");
    vista.SetScheda("S1");
    ASSERT_TRUE(vista.CercaArticolo()) << vista.GetMessaggio();
    // Traced: 7/8/9 come from the rows of rule 0, S1 is its own secondary sheet because the
    // managed row's warehouse grid is "*", x1.0 follows from PZ to PZ, and r0 says that nothing is
    // left to recompute.
    EXPECT_EQ(Riga(db_, "M1", "S1"), "7/8/9 S1 x1.0 r0 COLORI=BIANCO rotnull");
    EXPECT_EQ(Riga(db_, "*", "S1"), "none");
    EXPECT_EQ(vista.c_magazzino(), "M1");
    EXPECT_EQ(vista.c_scheda_secondaria(), "S1");
    EXPECT_EQ(vista.n_id_gestionali(), 7);
    EXPECT_EQ(vista.c_um_tecnica(), "PZ");
    EXPECT_DOUBLE_EQ(vista.n_dim1_scheda(), 60);
    // Equal to the dimension above because the secondary sheet is S1 itself. The test on warehouse
    // "*" shows the two apart, with S2 as secondary.
    EXPECT_DOUBLE_EQ(vista.n_dim1_scheda_sec(), 60);
    EXPECT_EQ(vista.c_griglia_magazzino(), "*");

    // Found now: read, nothing written.
    Statements();
    // A second view, so that the values checked below come from the database and not from what the
    // first view still holds.
    TKLArticoliBase altra(Manager());
    altra.SetArticolo("art"); // codes compare without letter case
    altra.SetScheda("S1");
    ASSERT_TRUE(altra.CercaArticolo());
    EXPECT_EQ(Statements(), 3u); // article reader, default warehouse, warehouse reader
    EXPECT_EQ(Righe("articolo_scheda_tecnica"), 1);
    EXPECT_EQ(altra.n_id_gestionali(), 7);
}

TEST_F(RicercaTest, AnArticleRowOfWarehouseStarIsReadAsItIs) {
    // This row carries what a newly made one would not: secondary sheet S2 and rotation 3. Reading
    // it back unchanged shows that an existing, unflagged row is taken as stored and not rebuilt
    // from the rules.
    db_.Insert("articolo_scheda_tecnica", {{"c_magazzino_ast", "*"},
                                           {"c_articolo", "ART"},
                                           {"c_scheda", "S1"},
                                           {"n_id_gestionali", 7},
                                           {"c_scheda_secondaria", "S2"},
                                           {"fg_rotazione_misure", 3}});
    TKLArticoliBase vista(Manager());
    vista.SetArticolo("ART");
    vista.SetScheda("S1");
    Manager()->dtmStoreProcedure(); // the readers' holder, made on first use
    // Resets the count once the holder exists, so that the figure checked below covers the lookup
    // alone.
    Statements();
    ASSERT_TRUE(vista.CercaArticolo());
    // One statement instead of the three of a lookup that ends in M1: the first read already finds
    // the "*" row, so neither the default warehouse nor the warehouse reader is asked.
    EXPECT_EQ(Statements(), 1u);
    EXPECT_EQ(vista.c_magazzino(), "*");
    EXPECT_EQ(vista.c_scheda_secondaria(), "S2");
    // Rotation 3 turns the secondary sheet's (10, 20, 30) into (20, 30, 10).
    EXPECT_DOUBLE_EQ(vista.n_dim1_scheda_sec(), 20);
    EXPECT_DOUBLE_EQ(vista.n_dim2_scheda_sec(), 30);
    EXPECT_DOUBLE_EQ(vista.n_dim3_scheda_sec(), 10);
    double x = 0, y = 0, z = 0;
    // Gives the turned dimensions back on the sheet's axes. The article's axes are 0, 1, 2, so
    // dimension 1 (20) lands on x and dimension 3 (10) on z.
    vista.SetDimensioniMagazzinoXYZ(x, y, z);
    EXPECT_DOUBLE_EQ(x, 20);
    EXPECT_DOUBLE_EQ(z, 10);
    EXPECT_EQ(Righe("articolo_scheda_tecnica"), 1);
}

TEST_F(RicercaTest, AWarehouseLookupMakesItsOwnRowAndAssociaTakesStarOrEmptyForTheArticle) {
    TKLArticoliBase vista(Manager());
    vista.SetArticolo("ART");
    vista.SetScheda("S1");
    ASSERT_TRUE(vista.CercaArticoloInMagazzino("M2"));
    EXPECT_EQ(Riga(db_, "M2", "S1"), "7/8/9 S1 x1.0 r0 COLORI=BIANCO rotnull");
    EXPECT_EQ(vista.c_magazzino(), "M2");
    EXPECT_EQ(vista.c_magazzino_anagrafica(), "M2");
    // The first pass makes the M1 row and the second, with the empty code, finds it. An empty
    // warehouse is accepted here, while CercaArticoloInMagazzino answers false to it with message
    // 100647.
    for (const char* magazzino : {"*", ""}) {
        TKLArticoliBase v(Manager());
        v.SetArticolo("ART");
        v.SetScheda("S1");
        EXPECT_TRUE(v.AssociaArticoloScheda(magazzino));
        EXPECT_EQ(v.c_magazzino(), "M1") << magazzino; // CercaArticolo: the default warehouse
    }
    // One row for M2 from the explicit lookup and one for M1 shared by both passes of the loop. A
    // third would mean that "*" or the empty code had been stored as a warehouse.
    EXPECT_EQ(Righe("articolo_scheda_tecnica"), 2);
}

TEST_F(RicercaTest, ANewSheetIsAssociatedWithItsArticleThroughTheViews) {
    // Storing a sheet that matches no existing one needs a new code, and that code is drawn from
    // this numerator.
    schedeprova::NumeratoreSCT(db_, 0);
    auto s = schedeprova::Scheda(Manager(), {{"COL", "COLORI", "NERO"}});
    s->SetArticolo("ART");
    // The Scheda helper turns association off, so it has to be switched on here. The test calls no
    // view itself: the row checked below is made while the sheet is being inserted.
    s->Associa = true;
    const std::string codice = schedeprova::Inserisci(*s);
    EXPECT_EQ(Riga(db_, "M1", codice), "7/8/9 " + codice + " x1.0 r0 COLORI=NERO rotnull");
}

// ---------------------------------------------------------------- nothing found, bad input

struct CasoNonTrovato {
    const char* articolo;
    const char* scheda;
    const char* magazzino; // nullptr: CercaArticolo
    int messaggio;         // kept in GetMessaggio
};

TEST_F(RicercaTest, InputThatNamesNothingGivesTheLookupsMessageAndWritesNothing) {
    // A code is compared as a plain value, quotes included: "ART' OR '1'='1" names no article and
    // gets the same 100648 as NONE. With a warehouse given the message is 100647, which also names
    // the warehouse.
    const std::vector<CasoNonTrovato> casi = {
        {"NONE", "S1", nullptr, 100648}, {"", "", nullptr, 100648},
        {"A'B", "S1", nullptr, 100648},  {"ART' OR '1'='1", "S1", nullptr, 100648},
        {"ART", "S1", "NOPE", 100647},   {"ART", "S1", "", 100647},
        {"ART", "S1", "M1'--", 100647},
    };
    for (const CasoNonTrovato& c : casi) {
        SCOPED_TRACE(std::string(c.articolo) + "/" + c.scheda + "/" + (c.magazzino ? c.magazzino : "-"));
        TKLArticoliBase vista(Manager());
        vista.SetArticolo(c.articolo);
        vista.SetScheda(c.scheda);
        const bool trovato =
            c.magazzino ? vista.CercaArticoloInMagazzino(c.magazzino) : vista.CercaArticolo();
        EXPECT_FALSE(trovato);
        const std::string atteso =
            c.magazzino ? KLMessaggio(KLLinguaCompilata, 100647, {c.articolo, c.scheda, c.magazzino})
                        : KLMessaggio(KLLinguaCompilata, 100648, {c.articolo, c.scheda});
        EXPECT_EQ(vista.GetMessaggio(), atteso);
        // Ties the number in the table to the text: the words NEL MAGAZZINO occur in message
        // 100647 and are absent from 100648.
        EXPECT_EQ(c.messaggio == 100648, atteso.find("NEL MAGAZZINO") == std::string::npos);
    }
    // An article that does not exist has no managed row for the sheet in a warehouse.
    TKLArticoliBase vista(Manager());
    vista.SetArticolo("NONE");
    vista.SetScheda("S1");
    // Unlike the cases above, this lookup raises instead of answering false. The exception carries
    // 100047, while GetMessaggio keeps the cause: 100651, no managed row for the article.
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vista.CercaArticoloInMagazzino("M1"); }), 100047);
    EXPECT_EQ(vista.GetMessaggio(), KLMessaggio(KLLinguaCompilata, 100651, {"NONE"}));
    EXPECT_EQ(Righe("articolo_scheda_tecnica"), 0);
}

// Two ways to fail after the article itself is found. The sheet cases raise 106330; a rule table
// without a row for the article raises 100047. Neither is a plain false, so a caller must be ready
// for both an answer and an exception.
TEST_F(RicercaTest, ASheetThatDoesNotExistOrNoRuleIdRaisesAndWritesNothing) {
    for (const char* scheda : {"NOSHEET", "", "S1' --"}) {
        TKLArticoliBase vista(Manager());
        vista.SetArticolo("ART");
        vista.SetScheda(scheda);
        std::string interno;
        EXPECT_EQ(kltest::MessaggioSollevato([&] { vista.CercaArticolo(); }), 106330) << scheda;
    }
    // The managed and administrative ids can still be chosen, so only the third one fails. The
    // message is then 100652 rather than 100651, and the count at the end shows that no row with
    // two of its three ids is left behind.
    db_.Exec("DELETE FROM art_spedizione");
    TKLArticoliBase vista(Manager());
    vista.SetArticolo("ART");
    vista.SetScheda("S1");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vista.CercaArticoloInMagazzino("M1"); }), 100047);
    EXPECT_EQ(vista.GetMessaggio(), KLMessaggio(KLLinguaCompilata, 100652, {"ART"}));
    EXPECT_EQ(Righe("articolo_scheda_tecnica"), 0);
}

// ---------------------------------------------------------------- re-validation

TEST_F(RicercaTest, AFlaggedRowIsRevalidatedOnceAndTheNextLookupOnlyReads) {
    // Every value stored here differs from what the rules give, and the preferred value is left
    // out. The text checked after the lookup therefore shows for each column that it was
    // recomputed: 1/2/3 becomes 7/8/9, S2 becomes S1, 4 becomes 1 and rotation 5 becomes null.
    db_.Insert("articolo_scheda_tecnica", {{"c_magazzino_ast", "M1"},
                                           {"c_articolo", "ART"},
                                           {"c_scheda", "S1"},
                                           {"n_id_gestionali", 1},
                                           {"n_id_amministrativi", 2},
                                           {"n_id_spedizione", 3},
                                           {"c_scheda_secondaria", "S2"},
                                           {"n_fattore_conversione_stoc", 4.0},
                                           {"fg_rotazione_misure", 5},
                                           {"fg_ricalcola", 1}});
    TKLArticoliBase vista(Manager());
    vista.SetArticolo("ART");
    vista.SetScheda("S1");
    ASSERT_TRUE(vista.CercaArticoloInMagazzino("M1")) << vista.GetMessaggio();
    // Ids, preferred value, factor (equal units: 1), secondary sheet (grid "*") and rotation.
    EXPECT_EQ(Riga(db_, "M1", "S1"), "7/8/9 S1 x1.0 r0 COLORI=BIANCO rotnull");
    // The view must hold the recomputed values, not those it read first from the flagged row.
    EXPECT_EQ(vista.n_id_gestionali(), 7);
    EXPECT_EQ(vista.c_scheda_secondaria(), "S1");
    EXPECT_DOUBLE_EQ(vista.n_dim1_scheda_sec(), 60);
    Statements();
    TKLArticoliBase altra(Manager());
    altra.SetArticolo("ART");
    altra.SetScheda("S1");
    ASSERT_TRUE(altra.CercaArticoloInMagazzino("M1"));
    // With the flag cleared, one read of the warehouse row is enough. A flag left at 1 would make
    // every later lookup pay for the re-validation again.
    EXPECT_EQ(Statements(), 1u);
}

TEST_F(RicercaTest, AFactorThatCannotBeRecomputedLeavesTheRowFlagged) {
    // M2 is a unit of measure here, not the warehouse of the same code. Stock and technical units
    // now differ, so the factor must come from FE, whose formula does not parse.
    db_.Exec("UPDATE art_gestionali SET c_um_stoccaggio = 'M2', c_fattore_conversione = 'FE'");
    db_.Exec(
        "INSERT INTO tab_fattori_conversione (c_fattore_conversione, c_um_1, c_um_2, n_fattore, formula, "
        "n_fattore_numeratore, n_fattore_denominatore) VALUES ('FE', 'PZ', 'M2', 3, 'B1 +* 2', 0, 0)");
    db_.Insert("articolo_scheda_tecnica", {{"c_magazzino_ast", "M1"},
                                           {"c_articolo", "ART"},
                                           {"c_scheda", "S1"},
                                           {"n_id_gestionali", 7},
                                           {"c_scheda_secondaria", "S1"},
                                           {"n_fattore_conversione_stoc", 4.0},
                                           {"fg_ricalcola", 1}});
    TKLArticoliBase vista(Manager());
    vista.SetArticolo("ART");
    vista.SetScheda("S1");
    // The failure is recorded, the lookup answers, the row stays flagged with its old factor.
    ASSERT_TRUE(vista.CercaArticoloInMagazzino("M1"));
    // The row was inserted without administrative and shipping ids, yet reads 7/8/9: the other
    // columns are brought up to date even though the factor is not. The flag must stay at 1, or
    // the old factor 4 would pass for a valid one.
    EXPECT_EQ(Riga(db_, "M1", "S1"), "7/8/9 S1 x4.0 r1 COLORI=BIANCO rotnull");
    // Mended, the next lookup re-validates and clears the flag.
    db_.Exec("UPDATE tab_fattori_conversione SET formula = 'B1 / 10'");
    // Conversion factors are held in the buffers, so a change made straight in the table is not
    // seen until they are refreshed.
    Manager()->dmBuffers()->RefreshFattoriConversione();
    TKLArticoliBase altra(Manager());
    altra.SetArticolo("ART");
    altra.SetScheda("S1");
    ASSERT_TRUE(altra.CercaArticoloInMagazzino("M1"));
    // B1 is the sheet's x, 60, so the formula B1 / 10 gives 6. The fixed n_fattore of 3 in the
    // same row is not used when a formula is present.
    EXPECT_EQ(Riga(db_, "M1", "S1"), "7/8/9 S1 x6.0 r0 COLORI=BIANCO rotnull");
}

TEST_F(RicercaTest, ARevalidatedRowTakesTheFactorOfItsOwnWarehouseAndMakesNoOtherRow) {
    // In M2 a rule of its own chooses managed row 17, whose stock unit converts by 3.
    Regola(db_, 1);
    // The atom limits rule 1 to warehouse M2. Rule 0 has no such condition and would offer row 7,
    // with factor 1, so the result shows which warehouse the rules were asked about.
    Atomo(db_, 1, 1, {{"c_magazzino_chiave", "M2"}});
    Riga(db_, "art_gestionali", 17, "ART", 1,
         {{"c_griglia_magazzino", "*"},
          {"c_um_tecnica", "PZ"},
          {"c_um_stoccaggio", "M2"},
          {"c_fattore_conversione", "FF"},
          {"fg_coord_spaziale_1", 0},
          {"fg_coord_spaziale_2", 1},
          {"fg_coord_spaziale_3", 2}});
    db_.Exec(
        "INSERT INTO tab_fattori_conversione (c_fattore_conversione, c_um_1, c_um_2, n_fattore, formula, "
        "n_fattore_numeratore, n_fattore_denominatore) VALUES ('FF', 'PZ', 'M2', 3, '', 0, 0)");
    // Ids and factor are already right for M2; just the flag asks for work. A re-validation done
    // for the default warehouse would show itself by turning 17 into 7 and 3 into 1.
    db_.Insert("articolo_scheda_tecnica", {{"c_magazzino_ast", "M2"},
                                           {"c_articolo", "ART"},
                                           {"c_scheda", "S1"},
                                           {"n_id_gestionali", 17},
                                           {"c_scheda_secondaria", "S1"},
                                           {"n_fattore_conversione_stoc", 3.0},
                                           {"fg_ricalcola", 1}});
    TKLArticoliBase vista(Manager());
    vista.SetArticolo("ART");
    vista.SetScheda("S1");
    ASSERT_TRUE(vista.CercaArticoloInMagazzino("M2")) << vista.GetMessaggio();
    // Only the managed id changes with the warehouse: 8 and 9 still come from rule 0, as rule 1
    // has no administrative or shipping row. FF has an empty formula, so its fixed factor 3
    // applies.
    EXPECT_EQ(Riga(db_, "M2", "S1"), "17/8/9 S1 x3.0 r0 COLORI=BIANCO rotnull");
    EXPECT_EQ(Riga(db_, "M1", "S1"), "none") << "the default warehouse was never asked for";
    EXPECT_EQ(vista.c_magazzino(), "M2");
    EXPECT_EQ(vista.n_id_gestionali(), 17);
}

TEST_F(RicercaTest, ANewRowStoresTheConversionFactor) {
    // Makes the stock unit differ from the technical one before any row exists, so that the factor
    // is computed while the row is being made and not by a re-validation.
    db_.Exec("UPDATE art_gestionali SET c_um_stoccaggio = 'M2', c_fattore_conversione = 'FF'");
    db_.Exec(
        "INSERT INTO tab_fattori_conversione (c_fattore_conversione, c_um_1, c_um_2, n_fattore, formula, "
        "n_fattore_numeratore, n_fattore_denominatore) VALUES ('FF', 'PZ', 'M2', 3, 'B1 / 10', 0, 0)");
    TKLArticoliBase vista(Manager());
    vista.SetArticolo("ART");
    vista.SetScheda("S1");
    ASSERT_TRUE(vista.CercaArticoloInMagazzino("M1"));
    // B1: the sheet's x (60) on the article's first axis.
    EXPECT_EQ(Riga(db_, "M1", "S1"), "7/8/9 S1 x6.0 r0 COLORI=BIANCO rotnull");
}

// ---------------------------------------------------------------- automatic opening

class AperturaTest : public cachetest::CacheTest {
protected:
    AperturaTest() { Catalogo(db_, 1); }
};

TEST_F(AperturaTest, TheWarehouseArticleIsOpenedOnceByTheFirstLookup) {
    TKLArticoliBase vista(Manager());
    vista.SetArticolo("ART");
    vista.SetScheda("S1");
    try {
        ASSERT_TRUE(vista.CercaArticolo()) << vista.GetMessaggio();
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    // The view reports the warehouse article in the same lookup that opened it; no second lookup
    // is needed to see it.
    EXPECT_TRUE(vista.esiste_art_magazzino());
    EXPECT_EQ(db_.Count("art_gestionali_magazzino"), 1);
    EXPECT_EQ(db_.Scalar("SELECT c_magazzino || '/' || c_scheda FROM art_gestionali_magazzino").AsString(),
              "M1/S1");
    EXPECT_EQ(db_.Count("art_codici_magazzino_scheda"), 1);
    Statements();
    TKLArticoliBase altra(Manager());
    altra.SetArticolo("ART");
    altra.SetScheda("S1");
    ASSERT_TRUE(altra.CercaArticolo());
    EXPECT_TRUE(altra.esiste_art_magazzino());
    // The same three statements as with the opening off: whether the warehouse article exists
    // comes with the row already read, and an existing one triggers no further work.
    EXPECT_EQ(Statements(), 3u);
    EXPECT_EQ(db_.Count("art_gestionali_magazzino"), 1);
}

TEST_F(AperturaTest, NothingIsOpenedInWarehouseStarOrWhenTheArticleDoesNotAsk) {
    // The opening is switched on for this article, but the row found belongs to "*", which is no
    // real warehouse, so there is nowhere to open the article.
    db_.Insert("articolo_scheda_tecnica",
               {{"c_magazzino_ast", "*"}, {"c_articolo", "ART"}, {"c_scheda", "S1"}, {"n_id_gestionali", 7}});
    TKLArticoliBase vista(Manager());
    vista.SetArticolo("ART");
    vista.SetScheda("S1");
    ASSERT_TRUE(vista.CercaArticolo());
    EXPECT_FALSE(vista.esiste_art_magazzino());
    // Only the value 1 asks for the opening at this lookup. The lookup in M2 makes its association
    // row as usual and leaves art_gestionali_magazzino empty.
    db_.Exec("UPDATE art_generali SET fg_apertura_magazzino = 2");
    TKLArticoliBase altra(Manager());
    altra.SetArticolo("ART");
    altra.SetScheda("S1");
    ASSERT_TRUE(altra.CercaArticoloInMagazzino("M2"));
    EXPECT_FALSE(altra.esiste_art_magazzino());
    EXPECT_EQ(db_.Count("art_gestionali_magazzino"), 0);
}

TEST(AperturaSecondaria, AWarehouseArticleOpenedUnderTheSecondarySheetIsFoundByTheNextLookup) {
    // The automatic opening makes the warehouse article and its code under the row's
    // secondary sheet (S2 here): a lookup of the primary sheet reads them there, with the
    // opening on or off, and opens nothing again.
    for (int apertura : {0, 1}) {
        SCOPED_TRACE("fg_apertura_magazzino " + std::to_string(apertura));
        // A new world for each value of the flag: the catalogue can't be inserted twice into one
        // database, and the counts at the end must start from nothing.
        cachetest::CacheWorld w;
        Catalogo(w.db_, apertura);
        // The row is not marked for recomputing. A re-validation would replace S2 with S1, as the
        // managed row's grid is "*", and the case under test would be gone.
        w.db_.Insert("articolo_scheda_tecnica", {{"c_magazzino_ast", "M1"},
                                                 {"c_articolo", "ART"},
                                                 {"c_scheda", "S1"},
                                                 {"n_id_gestionali", 7},
                                                 {"n_id_amministrativi", 8},
                                                 {"n_id_spedizione", 9},
                                                 {"c_scheda_secondaria", "S2"}});
        w.db_.Insert("art_gestionali_magazzino",
                     {{"c_magazzino", "M1"}, {"c_articolo", "ART"}, {"c_scheda", "S2"}});
        w.db_.Insert("art_codici_magazzino_scheda", {{"c_articolo", "ART"},
                                                     {"c_scheda", "S2"},
                                                     {"c_codice_magazzino", "ART-S2"},
                                                     {"ds_estesa", "Anta 10x20"},
                                                     {"fg_convalidato", 1}});
        for (int volta = 0; volta < 2; ++volta) {
            w.Statements();
            TKLArticoliBase vista(w.Manager());
            vista.SetArticolo("ART");
            vista.SetScheda("S1");
            ASSERT_TRUE(vista.CercaArticoloInMagazzino("M1")) << vista.GetMessaggio();
            // Counted in the second round only, because the first may also include statements for
            // helpers made on first use.
            if (volta == 1) {
                EXPECT_EQ(w.Statements(), 1u) << "one read, no opening";
            }
            EXPECT_TRUE(vista.esiste_art_magazzino());
            // Code and description are stored under S2 alone. Searching by the looked-up sheet S1
            // would find neither, and with the opening on it would create a second warehouse
            // article.
            EXPECT_EQ(vista.c_codice_magazzino(), "ART-S2");
            EXPECT_EQ(vista.ds_estesa_codice_magazzino(), "Anta 10x20");
        }
        EXPECT_EQ(w.db_.Count("art_gestionali_magazzino"), 1);
        EXPECT_EQ(w.db_.Count("art_codici_magazzino_scheda"), 1);
    }
}

// ---------------------------------------------------------------- failures

struct MondoRicerca : cachetest::CacheWorld {
    // Opening is on, so the sweep also reaches the statements that create the warehouse article
    // and its code, not just those of the association row.
    MondoRicerca() { Catalogo(db_, 1); }
};

TEST(RicercaGuasti, AFailureAtEachStatementOfAFirstLookupLeavesWhatTheNextLookupCompletes) {
    fixtures::FaultSweep<MondoRicerca> sweep;
    sweep.database = [](MondoRicerca& m) { return &m.db_; };
    // A row made before the failure stays, flagged, and the next lookup completes it.
    sweep.unchanged = false;
    const auto r = fixtures::SweepFaults(sweep, [](MondoRicerca& m) {
        // A new view for each call, so that nothing held from a failed attempt can help the next
        // one. The text joins what a caller sees; a lookup that completes gives "1 M1 S1 7 1".
        TKLArticoliBase vista(m.Manager());
        vista.SetArticolo("ART");
        vista.SetScheda("S1");
        const bool trovato = vista.CercaArticolo();
        return std::to_string(trovato) + " " + vista.c_magazzino() + " " + vista.c_scheda_secondaria() + " " +
               std::to_string(vista.n_id_gestionali()) + " " + std::to_string(vista.esiste_art_magazzino());
    });
    // Guards the sweep itself: if the lookup ran just a few statements, there would be few points
    // to fail at and the test would pass without proving much.
    EXPECT_GT(r.runs, 10);
}

struct MondoRiconvalida : cachetest::CacheWorld {
    MondoRiconvalida() {
        Catalogo(db_, 1);
        // A stale row: managed id 1 instead of 7, secondary S2 instead of S1, factor 4 instead of
        // 1. The flag is what tells a lookup not to rely on them.
        db_.Insert("articolo_scheda_tecnica", {{"c_magazzino_ast", "M1"},
                                               {"c_articolo", "ART"},
                                               {"c_scheda", "S1"},
                                               {"n_id_gestionali", 1},
                                               {"c_scheda_secondaria", "S2"},
                                               {"n_fattore_conversione_stoc", 4.0},
                                               {"fg_ricalcola", 1}});
    }
};

TEST(RicercaGuasti, AFailureAtEachStatementOfARevalidationLeavesTheRowFlaggedForTheNextLookup) {
    fixtures::FaultSweep<MondoRiconvalida> sweep;
    sweep.database = [](MondoRiconvalida& m) { return &m.db_; };
    sweep.unchanged = false;
    // A factor that fails is recorded and the lookup answers: the row stays flagged for a
    // lookup to complete.
    sweep.allowSwallowed = true;
    sweep.afterFailure = [](MondoRiconvalida& m, const fixtures::FaultPoint& p) {
        // Never validated with the stale factor (4; the units are equal, so 1): flagged, or
        // completed by the auxiliary view of the automatic opening, which found it flagged.
        if (!p.failed) {
            // The state ruled out is a cleared flag beside the old factor: r1 with 4 gives 1, r0
            // with 1 gives 1, r0 with 4 gives 0. No condition on the row is needed, since this
            // world looks up one article and sheet in one warehouse.
            EXPECT_EQ(
                m.db_
                    .Scalar("SELECT CASE WHEN fg_ricalcola = 1 OR n_fattore_conversione_stoc = 1 THEN 1 "
                            "ELSE 0 END FROM articolo_scheda_tecnica")
                    .AsInteger(),
                1);
        }
    };
    const auto r = fixtures::SweepFaults(sweep, [](MondoRiconvalida& m) {
        TKLArticoliBase vista(m.Manager());
        vista.SetArticolo("ART");
        vista.SetScheda("S1");
        const bool trovato = vista.CercaArticoloInMagazzino("M1");
        return std::to_string(trovato) + " " + vista.c_scheda_secondaria() + " " +
               std::to_string(vista.n_id_gestionali());
    });
    EXPECT_GT(r.runs, 10);
}

} // namespace

// ---------------------------------------------------------------- the views of every purpose

#include "catalogue/TKLArticoliScopo.h"

namespace {

// The base fields of a view after a lookup, as text.
std::string Base(const TKLArticoliBase& v) {
    // std::to_string writes a double with six decimals, so the dimension 60 appears as 60.000000
    // in the expected text.
    return v.c_magazzino() + " " + v.c_scheda_secondaria() + " " + std::to_string(v.n_id_gestionali()) + " " +
           v.c_um_tecnica() + " " + std::to_string(v.n_dim1_scheda()) + " " + v.c_griglia_magazzino();
}

// Runs one lookup through the given view class and returns both what the view holds and what it
// wrote, so two purposes can be compared as a single text.
template <class Vista> std::string Cerca(TKLGestoreConnessioni* g, fixtures::TestDatabase& db) {
    Vista v(g);
    v.SetArticolo("ART");
    v.SetScheda("S1");
    EXPECT_TRUE(v.CercaArticolo()) << Vista::ClassName << ": " << v.GetMessaggio();
    EXPECT_STREQ(v.NomeClasse(), Vista::ClassName);
    const std::string r = Base(v) + " | " + Riga(db, "M1", "S1");
    // The row is removed after it has been read into the text. Otherwise the next view would just
    // find it, and its own way of making the row would go untested.
    db.Exec("DELETE FROM articolo_scheda_tecnica");
    return r;
}

TEST_F(RicercaTest, EveryViewFollowsTheSameLookupAndWritesTheSameRow) {
    const std::string atteso = Cerca<TKLArticoliBase>(Manager(), db_);
    // The base view is checked against a literal first. Comparing the views with each other alone
    // would also pass if they all shared the same wrong result.
    EXPECT_EQ(atteso, "M1 S1 7 PZ 60.000000 * | 7/8/9 S1 x1.0 r0 COLORI=BIANCO rotnull");
    EXPECT_EQ(Cerca<TKLArticoli>(Manager(), db_), atteso);
    EXPECT_EQ(Cerca<TKLArticoliEsp>(Manager(), db_), atteso);
    EXPECT_EQ(Cerca<TKLArticoliATP>(Manager(), db_), atteso);
    EXPECT_EQ(Cerca<TKLArticoliMRP>(Manager(), db_), atteso);
    EXPECT_EQ(Cerca<TKLArticoliMag>(Manager(), db_), atteso);
    EXPECT_EQ(Cerca<TKLArticoliOrd>(Manager(), db_), atteso);
    EXPECT_EQ(Cerca<TKLArticoliCol>(Manager(), db_), atteso);
}

TEST_F(RicercaTest, TheFullViewCopiesItsReadersColumnsAndTheWarehouseCopyKeepsTwo) {
    db_.Exec("UPDATE art_generali SET c_categoria_spedizione = 'CS', fg_collificazione_unitaria = 1, "
             "radice = 'R1'");
    db_.Exec("UPDATE art_gestionali SET SDim1Gs = 'L', ds_aggiuntiva_gestionale = 'Gest'");
    TKLArticoli v(Manager());
    v.SetArticolo("ART");
    v.SetScheda("S1");
    ASSERT_TRUE(v.CercaArticoloInMagazzino("M1"));
    // Without this row CercaArticolo would move on to default warehouse M1 and make a warehouse
    // copy. The "*" row stops it at the article level, where c_categoria_spedizione and
    // fg_collificazione_unitaria are filled in.
    db_.Insert("articolo_scheda_tecnica",
               {{"c_magazzino_ast", "*"}, {"c_articolo", "ART"}, {"c_scheda", "S1"}, {"n_id_gestionali", 7}});
    ASSERT_TRUE(v.CercaArticolo());
    EXPECT_EQ(v.Dati().ds_estesa, "Anta");
    EXPECT_EQ(v.Dati().ds_aggiuntiva_gestionale, "Gest");
    EXPECT_EQ(v.Dati().radice, "R1");
    EXPECT_EQ(v.c_sigla_dim1(), "L");
    EXPECT_EQ(v.Dati().c_categoria_spedizione, "CS");
    // A warehouse copy leaves those two as the article-level copy left them.
    db_.Exec("UPDATE art_generali SET c_categoria_spedizione = 'XX', fg_collificazione_unitaria = 0");
    ASSERT_TRUE(v.CercaArticoloInMagazzino("M1"));
    EXPECT_EQ(v.Dati().c_categoria_spedizione, "CS");
    EXPECT_EQ(v.Dati().fg_collificazione_unitaria, 1);
    // Shows that the second warehouse lookup really replaced the view's contents: the warehouse is
    // M1 again, while the two kept columns still hold CS and 1 although the table now says XX and
    // 0.
    EXPECT_EQ(v.c_magazzino(), "M1");
}

TEST_F(RicercaTest, TheManagedDataByRulesWithoutASheet) {
    TKLArticoli v(Manager());
    v.SetArticolo("ART");
    // No sheet is set, so the rules are asked with the warehouse, family, model and dimensions
    // passed in. The null arguments mean that no category values take part, which suffices because
    // rule 0 has no conditions.
    ASSERT_TRUE(v.CercaArticoloGestionali("M1", "F", "M", nullptr, nullptr, false, 0, 0, 0))
        << v.GetMessaggio();
    EXPECT_EQ(v.n_id_gestionali(), 7);
    EXPECT_EQ(v.c_um_tecnica(), "PZ");
    EXPECT_DOUBLE_EQ(v.n_dim1(), 100);
    EXPECT_EQ(v.Dati().ds_estesa, "Anta");
    // With a sheet: the warehouse lookup; its failure gives 100651, not 100647.
    TKLArticoli w(Manager());
    w.SetArticolo("ART");
    w.SetScheda("S1");
    EXPECT_FALSE(w.CercaArticoloGestionali("NOPE", "F", "M", nullptr, nullptr, false, 0, 0, 0));
    EXPECT_EQ(w.GetMessaggio(), KLMessaggio(KLLinguaCompilata, 100651, {"ART"}));
    // With no managed rows left, the lookup by rules answers false with 100651. The warehouse
    // lookup of an article without managed rows raises instead, so callers of the two must handle
    // this case differently.
    db_.Exec("DELETE FROM art_gestionali");
    TKLArticoli x(Manager());
    x.SetArticolo("ART");
    EXPECT_FALSE(x.CercaArticoloGestionali("M1", "F", "M", nullptr, nullptr, false, 0, 0, 0));
    EXPECT_EQ(x.GetMessaggio(), KLMessaggio(KLLinguaCompilata, 100651, {"ART"}));
}

} // namespace
