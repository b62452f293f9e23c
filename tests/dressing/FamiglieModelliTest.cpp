// The families and models of an article: open on a price list at a date (per model, per
// family, neutral; the alias; the company parameter that tests the alias only) or simply
// present in the article's grid.
#include "dressing/KLVestizioneCST.h"
#include "dressing/TW9comListaFamiglieModelli.h"

#include "core/CacheProva.h"
#include "core/MessaggioSollevatoProva.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Grid GM (per model): F1/M1, F1/M2, F1/M3 (cancelled model), F2/M4. Grid GF (per family):
// F1/*, F2/*. Grid GN (neutral): */*. Model order: M2, M1, M4.
void Griglie(fixtures::TestDatabase& db) {
    // The '*' rows give the neutral family and model a description of their own. The spellings
    // differ, (NEUTRA) and (NEUTRO), so an expected pair shows which text ended up in which field.
    db.Exec("INSERT INTO famiglie (c_famiglia, ds_famiglia) VALUES ('F1', 'Cucine'), ('F2', 'Bagni'), "
            "('*', '(NEUTRA)')");
    // The sort numbers disagree with the codes: M2 has 1 and M1 has 2, so sorting by code would
    // give a different list. The cancelled M3 has 0 and would come ahead of both if it were let
    // through.
    db.Exec("INSERT INTO modelli (c_modello, ds_modello, annullato, n_ordinamento_mod) VALUES "
            "('M1', 'Moderno', 0, 2), ('M2', 'Classico', 0, 1), ('M3', 'Vecchio', 1, 0), ('M4', 'Lineare', "
            "0, 3), "
            "('*', '(NEUTRO)', 0, 0)");
    // ART and ALIAS share grid GM, so a result obtained through the alias has the same candidate
    // pairs as one obtained through the article.
    db.Exec(
        "INSERT INTO art_generali (c_articolo, c_griglia_varianti) VALUES ('ART', 'GM'), ('ALIAS', 'GM'), "
        "('ARTF', 'GF'), ('ARTN', 'GN')");
    // F1/M1 appears under two categories, COL and MAN, yet the tests expect the pair once.
    // Dropping one of these rows would lose the check on duplicates.
    db.Exec("INSERT INTO griglie_varianti_categoria (c_griglia_varianti, c_famiglia, c_modello, c_categoria) "
            "VALUES ('GM', 'F1', 'M1', 'COL'), ('GM', 'F1', 'M1', 'MAN'), ('GM', 'F1', 'M2', 'COL'), "
            "('GM', 'F1', 'M3', 'COL'), ('GM', 'F2', 'M4', 'COL'), ('GF', 'F1', '*', 'COL'), "
            "('GF', 'F2', '*', 'COL'), ('GN', '*', '*', 'COL')");
}

// Price list L1: ART open for F1/M1 and for the whole family F2; ARTF for family F1; ARTN neutral.
// L2: ART for every family and model under rule 5, which takes M1 out of line. L3: ART for
// F1/M1 from 2026-07-01 to 2026-12-31. L4: only ALIAS, neutral.
void Listini(fixtures::TestDatabase& db) {
    // The out-of-line date comes before the in-line date in the column list, so L3's values read
    // end first, then start. The last column ties a head to its rule rows: 5 on L2, 0 on the
    // others.
    db.Exec("INSERT INTO delta_punti_testa (c_listino, c_articolo, c_famiglia, c_modello, dt_fuori_linea, "
            "dt_in_linea, n_inc_esc_fam_mod) VALUES ('L1', 'ART', 'F1', 'M1', NULL, NULL, 0), "
            "('L1', 'ART', 'F2', '*', NULL, NULL, 0), ('L1', 'ARTF', 'F1', '*', NULL, NULL, 0), "
            "('L1', 'ARTN', '*', '*', NULL, NULL, 0), ('L2', 'ART', '*', '*', NULL, NULL, 5), "
            "('L3', 'ART', 'F1', 'M1', '2026-12-31 00:00:00.000', '2026-07-01 00:00:00.000', 0), "
            "('L4', 'ALIAS', '*', '*', NULL, NULL, 0)");
    // Under rule 5 only the row flagged 1 removes its model. M2 is listed with 0 and stays, and
    // F2/M4 has no row at all and stays too.
    db.Exec("INSERT INTO delta_punti_fam_mod_riga (n_inc_esc_fam_mod, c_famiglia, c_modello, "
            "fg_fuori_linea_commerciale) VALUES (5, 'F1', 'M2', 0), (5, 'F1', 'M1', 1)");
}

void SoloAlias(fixtures::TestDatabase& db, const char* valore) {
    db.Insert("tab_valori_aziendali", {{"c_gruppo_utenti", "*"},
                                       {"c_programma", "*"},
                                       {"dato", "CONTROLLO SOLO ALIAS APERTO A LISTINO"},
                                       {"valore", valore}});
}

class FamiglieModelli : public cachetest::CacheTest {
protected:
    // GoogleTest builds a new fixture object for each test, so these rows are in place before any
    // test body runs.
    FamiglieModelli() {
        Griglie(db_);
        Listini(db_);
    }
    // The pairs of a list as "family:description/model:description", with the row's fixed data.
    static std::vector<std::string> Coppie(const TW9comListaFamiglieModelli& lista) {
        // The texts are built as new strings, so the result outlives the local list that the
        // callers below destroy on return.
        std::vector<std::string> coppie;
        for (int i = 0; i < lista.Count(); ++i) {
            const TW9comFamigliaModello* c = lista.GetFamigliaModello(i);
            coppie.push_back(c->c_famiglia + ":" + c->ds_famiglia + "/" + c->c_modello + ":" + c->ds_modello);
            EXPECT_EQ(c->fg_in_catalogo, 1);
            EXPECT_EQ(c->fg_annullato, 0);
            EXPECT_EQ(c->fg_fuori_linea_commerciale, 0);
            // This holds for L3 as well: its head has an out-of-line date, but the listed row is
            // still expected to carry 0.
            EXPECT_EQ(c->dt_fuori_linea, 0);
        }
        return coppie;
    }
    // The default date lies before L3's period, so calls that omit it suit only heads without
    // dates, such as those of L1 and L4. The kind is 0 per model, 1 per family and 2 neutral.
    std::vector<std::string> Aperte(const char* listino, const char* articolo, const char* alias,
                                    int costruzione, rtl::TDateTime data = rtl::EncodeDate(2026, 3, 1)) {
        TW9comListaFamiglieModelli lista;
        ElencoFamiglieModelliAlias(Manager(), listino, articolo, alias, data, costruzione, lista);
        return Coppie(lista);
    }
    std::vector<std::string> DellaGriglia(const char* articolo, int costruzione) {
        TW9comListaFamiglieModelli lista;
        ElencoFamiglieModelliArticolo(Manager(), articolo, costruzione, lista);
        return Coppie(lista);
    }
};

using Coppie_t = std::vector<std::string>;

TEST_F(FamiglieModelli, TheArticlesGrid) {
    EXPECT_EQ(DellaGriglia("ART", 0),
              (Coppie_t{"F1:Cucine/M2:Classico", "F1:Cucine/M1:Moderno", "F2:Bagni/M4:Lineare"}))
        << "per model, in model order; a cancelled model is left out";
    EXPECT_EQ(DellaGriglia("ARTF", 1), (Coppie_t{"F1:Cucine/*:(NEUTRO)", "F2:Bagni/*:(NEUTRO)"}))
        << "per family";
    EXPECT_EQ(DellaGriglia("ARTN", 2), (Coppie_t{"*:(NEUTRA)/*:(NEUTRO)"})) << "neutral";
    EXPECT_EQ(DellaGriglia("ARTF", 2), Coppie_t{}) << "a family grid has no neutral row";
    // An unknown article gives an empty list, not an error.
    EXPECT_EQ(DellaGriglia("NESSUNO", 0), Coppie_t{});
}

TEST_F(FamiglieModelli, OpenOnAPriceListAtADate) {
    const struct {
        const char* nome;
        const char* listino;
        const char* articolo;
        const char* alias;
        int costruzione;
        rtl::TDateTime data;
        Coppie_t attese;
    } casi[] = {
        {"a model's head and a family's head",
         "L1",
         "ART",
         "",
         0,
         rtl::EncodeDate(2026, 3, 1),
         {"F1:Cucine/M1:Moderno", "F2:Bagni/M4:Lineare"}},
        {"a neutral head under a rule that takes a model out of line",
         "L2",
         "ART",
         "",
         0,
         rtl::EncodeDate(2026, 3, 1),
         {"F1:Cucine/M2:Classico", "F2:Bagni/M4:Lineare"}},
        {"before the head is in line", "L3", "ART", "", 0, rtl::EncodeDate(2026, 6, 30), {}},
        {"while the head is in line",
         "L3",
         "ART",
         "",
         0,
         rtl::EncodeDate(2026, 7, 1),
         {"F1:Cucine/M1:Moderno"}},
        {"once the head is out of line", "L3", "ART", "", 0, rtl::EncodeDate(2026, 12, 31), {}},
        {"the alias open on the price list",
         "L4",
         "ART",
         "ALIAS",
         0,
         rtl::EncodeDate(2026, 3, 1),
         {"F1:Cucine/M1:Moderno", "F1:Cucine/M2:Classico", "F2:Bagni/M4:Lineare"}},
        {"per family", "L1", "ARTF", "", 1, rtl::EncodeDate(2026, 3, 1), {"F1:Cucine/*:(NEUTRO)"}},
        {"neutral", "L1", "ARTN", "", 2, rtl::EncodeDate(2026, 3, 1), {"*:(NEUTRA)/*:(NEUTRA)"}},
        {"neutral: no neutral head", "L3", "ART", "", 2, rtl::EncodeDate(2026, 7, 1), {}},
        {"another price list", "L9", "ART", "", 0, rtl::EncodeDate(2026, 3, 1), {}},
    };
    for (const auto& c : casi)
        EXPECT_EQ(Aperte(c.listino, c.articolo, c.alias, c.costruzione, c.data), c.attese) << c.nome;
    // Nothing in this test stores the parameter, so the row can only come from the calls in the
    // loop, and the check has to follow them.
    EXPECT_EQ(db_.Scalar("SELECT valore FROM tab_valori_aziendali WHERE dato = "
                         "'CONTROLLO SOLO ALIAS APERTO A LISTINO'")
                  .AsString(),
              "0")
        << "the parameter is added with its default";
}

TEST_F(FamiglieModelli, OnlyTheAliasIsTestedWhenTheCompanySaysSo) {
    // The parameter must be stored before the first lookup, because a lookup that finds none adds
    // it as 0, as the previous test checks.
    SoloAlias(db_, "1");
    EXPECT_EQ(Aperte("L1", "ART", "ALIAS", 0), Coppie_t{}) << "the article is open, its alias is not";
    // The reverse case: ART has no head on L4, and the neutral head of ALIAS alone opens every
    // live pair of the grid.
    EXPECT_EQ(Aperte("L4", "ART", "ALIAS", 0),
              (Coppie_t{"F1:Cucine/M1:Moderno", "F1:Cucine/M2:Classico", "F2:Bagni/M4:Lineare"}));
}

TEST_F(FamiglieModelli, AConstructionKindWithoutAQueryIsAClearError) {
    // One list serves both calls, so the final count shows that neither left a row behind before
    // raising.
    TW9comListaFamiglieModelli lista;
    EXPECT_EQ(kltest::MessaggioSollevato([&] { ElencoFamiglieModelliArticolo(Manager(), "ART", 3, lista); }),
              100047);
    // The kinds tried, 3 and -1, sit just outside the valid range 0 to 2, one on each side, and
    // each goes to a different entry point.
    EXPECT_EQ(kltest::MessaggioSollevato([&] {
                  ElencoFamiglieModelliAlias(Manager(), "L1", "ART", "", rtl::EncodeDate(2026, 3, 1), -1,
                                             lista);
              }),
              100047);
    EXPECT_EQ(lista.Count(), 0);
}

} // namespace
