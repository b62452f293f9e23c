// Price-list article lists and the alias cache: the families and models of each article expanded
// from rule numbers and from the grid by construction kind, the whole price list answered from
// memory, alias entries, and loads that keep nothing after a failure at any of their statements.
#include "automation/TKLListaArticoloListino.h"
#include "automation/ConfiguratoreProva.h"
#include "automation/TKLPListaArticolo.h"
#include "dressing/TW9comListaFamiglieModelli.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Coppie = std::vector<std::string>;

// Grids: GM per model (F1/M1, F1/M2, F2/M3), GF per family, GN neutral (kinds 0, 1, 2). Price
// list L: A1 by rule 5 (F1/M2 out of line) and a plain F2/M3 row; A0 model "*" family F1 (kind 0:
// the grid's F1 pairs), then a refinement of F1/M2 and a pair the grid lacks; AF model "*" family
// F1 (kind 1: the pair F1/*); AN neutral row (kind 2: no expansion).
void Listino(fixtures::TestDatabase& db) {
    db.Exec(
        "INSERT INTO tab_griglia_varianti (c_griglia_variante, fg_costruzione_griglia, fg_griglia_neutra) "
        "VALUES ('GM', 0, 0), ('GF', 1, 0), ('GN', 2, 1)");
    db.Exec("INSERT INTO griglie_varianti_categoria (c_griglia_varianti, c_famiglia, c_modello, c_categoria) "
            "VALUES ('GM', 'F1', 'M1', 'C'), ('GM', 'F1', 'M2', 'C'), ('GM', 'F2', 'M3', 'C'), "
            "('GF', 'F1', '*', 'C'), ('GN', '*', '*', 'C')");
    db.Exec("INSERT INTO art_generali (c_articolo, c_griglia_varianti, ds_estesa, ds_aggiuntiva, annullato) "
            "VALUES ('A0', 'GM', 'Zero', 'z', 0), ('A1', 'GM', 'Uno', 'u', 1), ('AF', 'GF', 'Effe', '', 0), "
            "('AN', 'GN', 'Enne', '', 0)");
    db.Exec("INSERT INTO delta_punti_testa (c_listino, c_articolo, c_famiglia, c_modello, "
            "fg_fuori_linea_commerciale, "
            "dt_fuori_linea, dt_in_linea, fg_in_catalogo, n_inc_esc_fam_mod) VALUES "
            "('L', 'A1', '*', '*', 0, NULL, NULL, 1, 5), ('L', 'A1', 'F2', 'M3', 0, NULL, NULL, 1, 0), "
            "('L', 'A0', 'F1', '*', 0, '2027-01-31 00:00:00.000', NULL, 1, 0), "
            "('L', 'A0', 'F1', 'M2', 1, '2026-06-30 00:00:00.000', '2026-01-01 00:00:00.000', 0, 0), "
            "('L', 'A0', 'F9', 'M9', 0, NULL, NULL, 1, 0), ('L', 'AF', 'F1', '*', 0, NULL, NULL, 1, 0), "
            "('L', 'AN', '*', '*', 0, NULL, NULL, 0, 0)");
    db.Exec(
        "INSERT INTO delta_punti_fam_mod_riga (n_inc_esc_fam_mod, c_famiglia, c_modello, "
        "fg_fuori_linea_commerciale, fg_in_catalogo) VALUES (5, 'F1', 'M1', 0, 1), (5, 'F1', 'M2', 1, 0)");
}

struct Mondo : configuratoreprova::Mondo {
    Mondo() { Listino(db_); }
    TW9ArticoloListino& L() { return *hub->ListaArticoloListino().AddArticoloListino("L"); }
};

// An article's pairs as "family/model dt_fuori_linea dt_in_linea commercial-out catalogue cancelled".
Coppie Di(const TW9comArticoloListino* a) {
    Coppie c;
    if (a == nullptr) return {"none"};
    for (int i = 0; i < a->listaModelli().Count(); ++i) {
        const TW9comFamigliaModello* p = a->listaModelli().GetFamigliaModello(i);
        c.push_back(p->c_famiglia + "/" + p->c_modello + " " +
                    (p->dt_fuori_linea ? rtl::DateToIso(p->dt_fuori_linea) : "-") + " " +
                    (p->dt_in_linea ? rtl::DateToIso(p->dt_in_linea) : "-") + " " +
                    std::to_string(p->fg_fuori_linea_commerciale) + std::to_string(p->fg_in_catalogo) +
                    std::to_string(p->fg_annullato));
    }
    return c;
}

class ListaArticoloListino : public ::testing::Test, public Mondo {};

TEST_F(ListaArticoloListino, FamiliesAndModelsFromRuleNumbersAndFromTheGrid) {
    const struct {
        const char* articolo;
        Coppie attese;
    } casi[] = {
        {"A1", {"F1/M1 - - 011", "F1/M2 - - 101", "F2/M3 - - 011"}}, // both the rule's and the plain row's
        {"A0",
         {"F1/M1 2027-01-31 - 010", "F1/M2 2026-06-30 2026-01-01 110", "F9/M9 - - 010"}}, // refined and added
        {"AF", {"F1/* - - 010"}}, // kind 1: the single pair
        {"AN", {"*/* - - 000"}},  // kind 2: never expanded
        {"NESSUNO", {"none"}},
    };
    for (const auto& c : casi)
        EXPECT_EQ(Di(L().GetArticolo(c.articolo)), c.attese) << c.articolo;
    EXPECT_EQ(L().GetArticolo("A0")->ds_estesa, "Zero");
    EXPECT_FALSE(L().DatiTotaliCaricati());
    Statements();
    const TW9comArticoloListino* a0 = L().GetArticolo("A0");
    EXPECT_EQ(Statements(), 2u)
        << "before the whole list is loaded each request reads its article (and grid) again";
    EXPECT_EQ(L().GetArticolo("A0"), a0) << "into the article already held";
    EXPECT_EQ(Di(a0).size(), 3u);
}

TEST_F(ListaArticoloListino, TheWholePriceListIsAnsweredFromMemory) {
    L().LoadDati();
    EXPECT_TRUE(L().DatiTotaliCaricati());
    ASSERT_EQ(L().ListaArticoloListino().Count(), 4);
    EXPECT_EQ(L().ListaArticoloListino().GetArticoloListino(0)->c_articolo, "A0") << "sorted by article";
    Statements();
    EXPECT_EQ(Di(L().GetArticolo("AF")), (Coppie{"F1/* - - 010"}));
    EXPECT_EQ(L().GetArticolo("NESSUNO"), nullptr);
    EXPECT_EQ(Statements(), 0u);
    // The price lists are kept by code, in order.
    hub->ListaArticoloListino().AddArticoloListino("A");
    EXPECT_EQ(hub->ListaArticoloListino().GetArticolo(0)->c_listino(), "A");
    EXPECT_EQ(hub->ListaArticoloListino().AddArticoloListino("L").get(), &L());
}

TEST_F(ListaArticoloListino, AFailedLoadKeepsTheArticlesAsTheyWereAndIsNotTakenForTheWholeList) {
    fixtures::FaultSweep<Mondo> sweep;
    sweep.database = [](Mondo& m) { return &m.db_; };
    sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.L().DatiTotaliCaricati());
        EXPECT_EQ(m.L().ListaArticoloListino().Count(), 0);
    };
    fixtures::SweepFaults(sweep, [](Mondo& m) {
        m.L().LoadDati();
        Coppie tutte;
        for (const char* a : {"A0", "A1", "AF", "AN"})
            for (const std::string& c : Di(m.L().GetArticolo(a)))
                tutte.push_back(c);
        return tutte;
    });
}

TEST_F(ListaArticoloListino, AFailedArticleLoadKeepsTheArticlesPairsAsTheyWere) {
    fixtures::FaultSweep<Mondo> sweep;
    sweep.make = [] {
        auto m = std::make_unique<Mondo>();
        m->L().GetArticolo("A0");
        return m;
    };
    sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint& punto) {
        EXPECT_EQ(Di(m.L().ListaArticoloListino().GetArticolo("A0")).size(), 3u) << "read before, kept whole";
        if (punto.statement == 1) {
            EXPECT_EQ(m.L().ListaArticoloListino().GetArticolo("A1"), nullptr) << "not read: not listed";
        }
    };
    fixtures::SweepFaults(sweep, [](Mondo& m) {
        Di(m.L().GetArticolo("A1"));
        return Di(m.L().GetArticolo("A0"));
    });
}

TEST_F(ListaArticoloListino, AliasEntries) {
    TKLPListaArticolo& alias = hub->ListaArticoloAlias();
    TKLPArticoloAlias* al = alias.GetArticolo("L", "AL", 100);
    EXPECT_EQ(al->c_articolo(), "ART");
    EXPECT_EQ(al->c_articolo_alias(), "AL");
    EXPECT_EQ(al->c_famiglia_default() + "|" + al->c_modello_default(), "F1|");
    TKLPArticoloAlias* as = alias.GetArticolo("L", "AS", 100);
    EXPECT_EQ(as->c_famiglia_default() + "|" + as->c_modello_default(), "|") << "\"*\" in the row: empty";
    TKLPArticoloAlias* art = alias.GetArticolo("L", "ART", 100);
    EXPECT_EQ(art->c_articolo() + "|" + art->c_articolo_alias(), "ART|ART");
    EXPECT_EQ(art->c_famiglia_default() + "|" + art->c_modello_default(), "*|*") << "no alias row: \"*\"";
    // A code that is no alias is held as the catalogue spells the article; one the catalogue does
    // not know, as given; an alias code as the alias table spells it.
    for (const auto& [codice, atteso] : {std::pair{"a0", "A0|A0"},
                                         {"Af", "AF|AF"},
                                         {"nessuno", "nessuno|nessuno"},
                                         {"al", "ART|AL"},
                                         {"aS", "ART|AS"}}) {
        TKLPArticoloAlias* voce = alias.GetArticolo("L", codice, 100);
        EXPECT_EQ(voce->c_articolo() + "|" + voce->c_articolo_alias(), atteso) << codice;
    }
    Statements();
    EXPECT_EQ(alias.GetArticolo("L", "AL", 200), al) << "another date shares the entry";
    EXPECT_EQ(al->dt_listino(), 100) << "with the first date";
    EXPECT_EQ(Statements(), 0u);
    EXPECT_NE(alias.GetArticolo("L2", "AL", 100), al) << "another price list is another entry";
    EXPECT_EQ(TKLPListaArticolo::ChiaveArticolo("L", "AL"), "L-AL");
}

TEST_F(ListaArticoloListino, AFailedAliasLoadKeepsNoEntryAndNoHalfList) {
    db_.Exec("INSERT INTO delta_punti_testa (c_listino, c_articolo, c_famiglia, c_modello) VALUES "
             "('L', 'ART', 'F1', 'M1')");
    fixtures::FaultSweep<Mondo> sweep;
    sweep.make = [] {
        auto m = std::make_unique<Mondo>();
        m->db_.Exec("INSERT INTO delta_punti_testa (c_listino, c_articolo, c_famiglia, c_modello) VALUES "
                    "('L', 'ART', 'F1', 'M1')");
        return m;
    };
    sweep.database = [](Mondo& m) { return &m.db_; };
    sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint&) {
        TKLPArticoloAlias* voce = nullptr;
        if (m.hub->ListaArticoloAlias().TryGetValue("L-AL", voce)) {
            EXPECT_EQ(voce->c_articolo(), "ART") << "an entry is kept only once its row was read";
        }
        if (m.hub->ListaArticoloAlias().TryGetValue("L-a0", voce)) {
            EXPECT_EQ(voce->c_articolo(), "A0") << "an entry is kept only once its spelling was read";
        }
        if (m.hub->ListaArticoloAlias().TryGetValue("L-al", voce)) {
            EXPECT_EQ(voce->c_articolo() + "|" + voce->c_articolo_alias(), "ART|AL");
        }
    };
    fixtures::SweepFaults(sweep, [](Mondo& m) {
        // A plain article in other letters: its spelling is read after its alias row.
        const std::string articolo =
            m.hub->ListaArticoloAlias().GetArticolo("L", "a0", rtl::EncodeDate(2026, 3, 1))->c_articolo();
        const TKLPArticoloAlias* inAltreLettere =
            m.hub->ListaArticoloAlias().GetArticolo("L", "al", rtl::EncodeDate(2026, 3, 1));
        TKLPArticoloAlias* voce =
            m.hub->ListaArticoloAlias().GetArticolo("L", "AL", rtl::EncodeDate(2026, 3, 1));
        Coppie c{articolo, inAltreLettere->c_articolo_alias()};
        for (TW9comListaFamiglieModelli* l :
             {voce->GetListaFamiglieModelliAlias(0), voce->GetListaFamiglieModelliArticolo(0)})
            for (int i = 0; i < l->Count(); ++i)
                c.push_back(l->GetFamigliaModello(i)->c_famiglia + "/" + l->GetFamigliaModello(i)->c_modello);
        return c;
    });
}

} // namespace
