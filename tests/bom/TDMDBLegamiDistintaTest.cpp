// The link reader on a three-level bill of materials: two levels from one query in the
// order the explosion relies on (specific groups first, by n_ordinamento within a group),
// components' links filtered by family, model and reference model, whether a component has
// links of its own, a component without general data left out, the fallback to the reference
// bill and the flag that asks for it, the fields of both parts; one query per level.
#include "bom/TDMDBLegamiDistinta.h"

#include "catalogue/RegoleSpecificaProva.h"
#include "core/CacheProva.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Legame {
    const char* padre;
    const char* componente;
    int n_ordinamento = 0;
    const char* c_famiglia = "*";
    const char* c_modello = "*";
    const char* c_scheda_padre = "*";
    int n_inc_esc_dim_padre = 0;
};

void AddLegame(fixtures::TestDatabase& db, const Legame& l) {
    db.Insert("distinte_basi", {{"c_articolo_padre", l.padre},
                                {"c_scheda_padre", l.c_scheda_padre},
                                {"c_famiglia", l.c_famiglia},
                                {"c_modello", l.c_modello},
                                {"n_inc_esc_dim_padre", l.n_inc_esc_dim_padre},
                                {"c_articolo_componente", l.componente},
                                {"n_ordinamento", l.n_ordinamento},
                                {"n_coefficente_impiego", 2.5},
                                {"formula_dim_x", "B1-18"},
                                {"n_inc_esc", 7},
                                {"dt_inizio_validita", "2026-01-01 00:00:00.000"}});
}

// R -> A -> A1 -> A1a, R -> B, with groups of family F1, of model M2 (the reference model of
// F1) and M3, a parent sheet S1, a dimension-rule number, a component without general data
// (GHOST) and the articles REF (reference bill: -> B) and VUOTO (no links).
void Distinta(fixtures::TestDatabase& db) {
    for (const char* a : {"R", "A", "A1", "A1a", "B", "C", "D", "X", "Y", "Z", "REF", "VUOTO"})
        regoleprova::Articolo(db, a, std::string("G_") + a);
    AddLegame(db, {"R", "A", 10});
    AddLegame(db, {"R", "B", 20});
    AddLegame(db, {"R", "C", 5, "F1"});
    AddLegame(db, {"R", "D", 1, "*", "M2"}); // a parent link of the reference model: not read
    AddLegame(db, {"R", "Z", 1, "*", "*", "S1"});
    AddLegame(db, {"R", "Y", 1, "*", "*", "*", 3});
    AddLegame(db, {"R", "GHOST", 30});
    AddLegame(db, {"A", "A1", 10});
    AddLegame(db, {"A", "X", 20, "*", "M2"});
    AddLegame(db, {"A", "Y", 30, "*", "M3"});
    AddLegame(db, {"A", "Z", 40, "F9"});
    AddLegame(db, {"A1", "A1a", 10});
    AddLegame(db, {"REF", "B", 10});
}

struct MondoLegami : cachetest::CacheWorld {
    MondoLegami() { Distinta(db_); }
    TDMDBLegamiDistinta lettore{Manager()->ConnessionePrimaria()};

    // The rows as "A.component>B.component(has links)" joined by spaces.
    std::string Righe() {
        std::string testo;
        TQueryW9& q = lettore.Query();
        for (q.First(); !q.Eof(); q.Next()) {
            if (!testo.empty()) testo += " ";
            testo += lettore.c_articolo_componente->AsString();
            if (!lettore.c_articolo_componente_f->IsNull()) {
                testo += ">" + lettore.c_articolo_componente_f->AsString();
                if (!lettore.fg_ha_figli_f->IsNull()) testo += "+";
            }
        }
        return testo;
    }
};

class LegamiDistintaTest : public ::testing::Test, public MondoLegami {};

TEST_F(LegamiDistintaTest, TwoLevelsInTheOrderTheExplosionReadsThem) {
    bool riferimento = true;
    Statements();
    lettore.LoadDati("R", "F1", "M1", "M2", "S1", "*", 0, riferimento);
    EXPECT_EQ(Statements(), 1u);
    EXPECT_FALSE(riferimento);
    // Groups by descending parent sheet, family, model and rule number: S1, then F1, then
    // rule 3, then the neutral group by n_ordinamento; A's links of model M2 (the reference)
    // come first, those of M3 and of family F9 not at all.
    EXPECT_EQ(Righe(), "Z C Y A>X A>A1+ B");
    // The third level.
    lettore.LoadDati("A1", "F1", "M1", "M2", "*", "*", 0, riferimento);
    EXPECT_EQ(Righe(), "A1a");
    // Another parent sheet, family and reference model.
    lettore.LoadDati("R", "F2", "M3", "M3", "S2", "*", 0, riferimento);
    EXPECT_EQ(Righe(), "Y A>Y A>A1+ B");
}

TEST_F(LegamiDistintaTest, TheFieldsOfBothParts) {
    bool riferimento = false;
    lettore.LoadDati("R", "F1", "M1", "M2", "*", "*", 0, riferimento);
    TQueryW9& q = lettore.Query();
    q.First();
    while (lettore.c_articolo_componente->AsString() != "A" ||
           lettore.c_articolo_componente_f->AsString() != "A1")
        q.Next();
    EXPECT_EQ(lettore.c_articolo_padre->AsString(), "R");
    EXPECT_EQ(lettore.n_ordinamento->AsInteger(), 10);
    EXPECT_EQ(lettore.n_coefficente_impiego->AsFloat(), 2.5);
    EXPECT_EQ(lettore.formula_dim_x->AsString(), "B1-18");
    EXPECT_EQ(lettore.n_inc_esc->AsInteger(), 7);
    EXPECT_EQ(lettore.dt_inizio_validita->AsDateTime(), rtl::EncodeDate(2026, 1, 1));
    EXPECT_TRUE(lettore.dt_fine_validita->IsNull());
    EXPECT_EQ(lettore.c_griglia_varianti->AsString(), "G_A");
    EXPECT_EQ(lettore.c_articolo_padre_f->AsString(), "A");
    EXPECT_EQ(lettore.c_articolo_componente_f->AsString(), "A1");
    EXPECT_EQ(lettore.c_griglia_varianti_f->AsString(), "G_A1");
    EXPECT_EQ(lettore.n_coefficente_impiego_f->AsFloat(), 2.5);
    EXPECT_EQ(lettore.fg_ha_figli_f->AsString(), "A1");
}

TEST_F(LegamiDistintaTest, TheReferenceBill) {
    const struct {
        const char* nome;
        const char* articolo;
        const char* riferimento;
        int flag;
        const char* righe;
        bool letto;
    } casi[] = {
        {"no links: the reference bill's", "VUOTO", "REF", 0, "B", true},
        {"no links and no reference bill", "VUOTO", "*", 0, "", false},
        {"no links and an empty reference", "VUOTO", "", 0, "", false},
        {"links of its own come first", "A1", "REF", 0, "A1a", false},
        {"the flag asks for the reference bill", "A1", "REF", 1, "B", true},
    };
    for (const auto& c : casi) {
        bool riferimento = !c.letto;
        Statements();
        lettore.LoadDati(c.articolo, "F1", "M1", "M2", "*", c.riferimento, c.flag, riferimento);
        EXPECT_EQ(Righe(), c.righe) << c.nome;
        EXPECT_EQ(riferimento, c.letto) << c.nome;
        EXPECT_LE(Statements(), 2u) << c.nome;
    }
}

} // namespace
