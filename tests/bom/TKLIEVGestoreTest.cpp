// Link rules by values (IEV): the four outcomes of an atomic rule and the decision over
// them, the scope (a model compared alone), atoms on "*", negated, non-significant and
// technical values, the group of a value, the root's sheet, the same-value check; one query
// per rule number and a failed reading that keeps nothing.
#include "bom/TKLIEVGestore.h"

#include "bom/RegoleLegamiProva.h"
#include "bom/TKLGestoreRegoleDistinta.h"
#include "core/CacheProva.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using legamiprova::AddAtomoIEV;
using legamiprova::AddTestaIEV;
using legamiprova::Voce;

void Regole(fixtures::TestDatabase& db) {
    legamiprova::Valori(db);
    // An inclusion row for another family that does not look at other models ...
    AddTestaIEV(db, {.n_inc_esc = 1, .n_inc_esc_atomica = 101, .c_famiglia = "F9"});
    AddAtomoIEV(db, 101, "*", "*", "*");
    // ... and one that does.
    AddTestaIEV(db, {.n_inc_esc = 2, .n_inc_esc_atomica = 201, .c_famiglia = "F9", .fg_su_altri_modelli = 1});
    AddAtomoIEV(db, 201, "*", "*", "*");
    // An exclusion on ROS before a catch-all inclusion (higher group first).
    AddTestaIEV(db,
                {.n_inc_esc = 3, .n_inc_esc_atomica = 301, .fg_inclus_esclus = 0, .gruppo_inclus_esclus = 2});
    AddAtomoIEV(db, 301, "COL", "COLORI", "ROS");
    AddTestaIEV(db, {.n_inc_esc = 3, .n_inc_esc_atomica = 302, .gruppo_inclus_esclus = 1});
    AddAtomoIEV(db, 302, "*", "*", "*");
    // An atom on "*" negated never holds.
    AddTestaIEV(db, {.n_inc_esc = 4, .n_inc_esc_atomica = 401});
    AddAtomoIEV(db, 401, "*", "*", "*", 1);
    AddTestaIEV(db, {.n_inc_esc = 5, .n_inc_esc_atomica = 501});
    AddAtomoIEV(db, 501, "COL", "COLORI", "ROS");
    AddTestaIEV(db, {.n_inc_esc = 6, .n_inc_esc_atomica = 601, .fg_inclus_esclus = 0});
    AddAtomoIEV(db, 601, "COL", "COLORI", "ROS");
    // An exclusion row whose model is set: the family does not matter.
    AddTestaIEV(db, {.n_inc_esc = 7,
                     .n_inc_esc_atomica = 701,
                     .fg_inclus_esclus = 0,
                     .c_famiglia = "F9",
                     .c_modello = "M1"});
    AddAtomoIEV(db, 701, "*", "*", "*");
    AddTestaIEV(db, {.n_inc_esc = 8, .n_inc_esc_atomica = 801, .fg_radice = 1});
    AddAtomoIEV(db, 801, "COL", "COLORI", "ROS");
    AddTestaIEV(db, {.n_inc_esc = 9, .n_inc_esc_atomica = 901});
    AddAtomoIEV(db, 901, "COL", "COLORI", "SCURO");
    AddTestaIEV(db, {.n_inc_esc = 10, .n_inc_esc_atomica = 1001});
    AddAtomoIEV(db, 1001, "COL", "COLORI", "TSCURI");
    AddTestaIEV(db, {.n_inc_esc = 11, .n_inc_esc_atomica = 1101, .fg_stesso_valore = 1});
    AddAtomoIEV(db, 1101, "COL", "COLORI", "*");
    AddAtomoIEV(db, 1101, "ANT", "COLORI", "*");
    // A row that does not concern the link, then one that does not match.
    AddTestaIEV(db,
                {.n_inc_esc = 12, .n_inc_esc_atomica = 1201, .gruppo_inclus_esclus = 2, .c_famiglia = "F9"});
    AddAtomoIEV(db, 1201, "*", "*", "*");
    AddTestaIEV(db, {.n_inc_esc = 12, .n_inc_esc_atomica = 1202, .gruppo_inclus_esclus = 1});
    AddAtomoIEV(db, 1202, "COL", "COLORI", "ROS");
    // Every atom must hold.
    AddTestaIEV(db, {.n_inc_esc = 13, .n_inc_esc_atomica = 1301});
    AddAtomoIEV(db, 1301, "COL", "COLORI", "ROS");
    AddAtomoIEV(db, 1301, "MAN", "MANIGLIE", "M02");
}

struct MondoIEV : cachetest::CacheWorld {
    MondoIEV() { Regole(db_); }
    TKLGestoreRegoleDistinta regole{Manager()};
    TKLIEVGestore& IEV() { return *regole.GOBJGestoreIEV(); }
};

class IEVTest : public ::testing::Test, public MondoIEV {};

struct Caso {
    const char* nome;
    int regola;
    std::vector<Voce> scheda;
    bool atteso;
    const char* famiglia = "F1";
    const char* modello = "M1";
    std::vector<Voce> radice = {};
};

TEST_F(IEVTest, RegolaInclusaOverItsCases) {
    const std::vector<Voce> rosso = {{"COL", "COLORI", "ROS"}};
    const std::vector<Voce> bianco = {{"COL", "COLORI", "BIA"}};
    const Caso casi[] = {
        {"an inclusion row for another family, not looking elsewhere, does not concern", 1, bianco, true},
        {"the same row looking at other models does not match: the first row includes", 2, bianco, false},
        {"an exclusion row whose atoms hold decides before a matching inclusion", 3, rosso, false},
        {"the exclusion row does not match: the inclusion decides", 3, bianco, true},
        {"a negated atom on * never holds", 4, bianco, false},
        {"an inclusion row that matches", 5, rosso, true},
        {"an inclusion row that does not match excludes", 5, bianco, false},
        {"an exclusion row that does not match includes", 6, bianco, true},
        {"a model that is set makes the family irrelevant", 7, bianco, false, "F1", "M1"},
        {"another model: out of scope, the first row excludes so the link is included", 7, bianco, true, "F1",
         "M2"},
        {"a root row is judged on the root's sheet", 8, bianco, true, "F1", "M1", rosso},
        {"a root row not matching the root's sheet", 8, rosso, false, "F1", "M1", bianco},
        {"the non-significant value of the sheet value through the grid",
         9,
         {{"COL", "COLORI", "ANTRACITE"}},
         true},
        {"a value the grid does not map", 9, bianco, false},
        {"a technical value covering the sheet value", 10, {{"COL", "COLORI", "NER"}}, true},
        {"a technical value not covering it", 10, bianco, false},
        {"the category with a value of another group", 5, {{"COL", "LEGNI", "ROS"}}, false},
        {"categories of one group with one value",
         11,
         {{"COL", "COLORI", "ROS"}, {"ANT", "COLORI", "ROS"}},
         true},
        {"categories of one group with two values",
         11,
         {{"COL", "COLORI", "ROS"}, {"ANT", "COLORI", "NER"}},
         false},
        {"a category of the group missing from the sheet", 11, {{"COL", "COLORI", "ROS"}}, false},
        {"not concerned, then not matching: the first row includes", 12, bianco, false},
        {"not concerned, then matching", 12, rosso, true},
        {"every atom holds", 13, {{"COL", "COLORI", "ROS"}, {"MAN", "MANIGLIE", "M02"}}, true},
        {"one atom fails", 13, {{"COL", "COLORI", "ROS"}, {"MAN", "MANIGLIE", "M01"}}, false},
        {"a number without rows", 99, bianco, true},
        {"rule number 0", 0, bianco, true},
    };
    for (const Caso& c : casi) {
        auto scheda = legamiprova::Scheda(Manager(), c.famiglia, c.modello, c.scheda);
        auto radice = legamiprova::Scheda(Manager(), "F1", "M1", c.radice.empty() ? c.scheda : c.radice);
        EXPECT_EQ(IEV().RegolaInclusa(c.regola, "G1", *scheda, "G1", *radice), c.atteso) << c.nome;
    }
}

TEST_F(IEVTest, ARuleIsReadOnceAndKeptWithItsAtomicRulesInOrder) {
    auto scheda = legamiprova::Scheda(Manager(), "F1", "M1", {{"COL", "COLORI", "BIA"}});
    Statements();
    IEV().RegolaInclusa(3, "G1", *scheda, "G1", *scheda);
    EXPECT_EQ(Statements(), 1u);
    IEV().RegolaInclusa(3, "G1", *scheda, "G1", *scheda);
    EXPECT_EQ(Statements(), 0u);
    const TKLIEVTesta& regola = IEV().CaricaRegolaLegami(3);
    ASSERT_EQ(regola.ListaRiga.Count(), 2);
    EXPECT_EQ(regola.ListaRiga.begin()->first, "3-301");
    EXPECT_EQ(regola.ListaRiga.begin()->second->fg_inclus_esclus, 0);
    // A rule without rows is kept too.
    IEV().CaricaRegolaLegami(99);
    IEV().CaricaRegolaLegami(99);
    EXPECT_EQ(Statements(), 1u);
    EXPECT_EQ(IEV().ListaRegoleAtomiche().Count(), 2);
}

TEST(IEVGuasti, AFailedReadingKeepsNothingAndTheNextQuestionReadsAgain) {
    fixtures::FaultSweep<MondoIEV> sweep;
    sweep.afterFailure = [](MondoIEV& m, const fixtures::FaultPoint&) {
        EXPECT_EQ(m.IEV().ListaRegoleAtomiche().Count(), 0);
    };
    fixtures::SweepFaults(sweep, [](MondoIEV& m) {
        auto scheda = legamiprova::Scheda(m.Manager(), "F1", "M1", {{"COL", "COLORI", "ROS"}});
        return m.IEV().RegolaInclusa(3, "G1", *scheda, "G1", *scheda);
    });
}

} // namespace
