// Link rules by dimensions (IED): every comparison operator on a dimension equal to the
// rule's (taken at 15 significant digits), the component's or the parent's dimensions, the
// axis, the scope and the decision; one query per rule number and a failed reading that
// keeps nothing.
#include "bom/TKLIEDGestore.h"

#include "bom/RegoleLegamiProva.h"
#include "bom/TKLGestoreRegoleDistinta.h"
#include "core/CacheProva.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

namespace {

struct TestaIED {
    int n_inc_esc = 0;
    int n_inc_esc_atomica = 0;
    int fg_inclus_esclus = 1;
    int fg_tipo_articolo = 1;
    const char* c_famiglia = "*";
    const char* c_modello = "*";
    int fg_su_altri_modelli = 0;
};

void AddTesta(fixtures::TestDatabase& db, const TestaIED& t) {
    db.Insert("inc_esc_dim_riga", {{"n_inc_esc", t.n_inc_esc}, {"n_inc_esc_atomica", t.n_inc_esc_atomica}});
    db.Insert("inc_esc_dim_atomi_testa", {{"n_inc_esc_atomica", t.n_inc_esc_atomica},
                                          {"c_famiglia", t.c_famiglia},
                                          {"c_modello", t.c_modello},
                                          {"fg_inclus_esclus", t.fg_inclus_esclus},
                                          {"fg_tipo_articolo", t.fg_tipo_articolo},
                                          {"fg_su_altri_modelli", t.fg_su_altri_modelli}});
}

void AddAtomo(fixtures::TestDatabase& db, int n_atomica, int progressivo, int asse, int operatore,
              double n_dim) {
    db.Insert("inc_esc_dim_atomi_riga", {{"n_inc_esc_atomica", n_atomica},
                                         {"n_progressivo", progressivo},
                                         {"fg_tipo_dimensione", asse},
                                         {"fg_tipo_operatore", operatore},
                                         {"n_dim", n_dim}});
}

// Rules 10 + op: one inclusion row on the component's x compared by op with 600. Rule 20:
// the parent's y <= 500. Rule 21: axis 7 (tests 0) = 0. Rule 22: an exclusion row of model M1
// (family F9) on x > 100, then an inclusion row on z < 50. Rule 23: two atoms on x.
void Regole(fixtures::TestDatabase& db) {
    for (int op = 0; op <= 6; ++op) {
        AddTesta(db, {.n_inc_esc = 10 + op, .n_inc_esc_atomica = 100 + op});
        AddAtomo(db, 100 + op, 1, 0, op, 600);
    }
    AddTesta(db, {.n_inc_esc = 20, .n_inc_esc_atomica = 200, .fg_tipo_articolo = 0});
    AddAtomo(db, 200, 1, 1, 0, 500);
    AddTesta(db, {.n_inc_esc = 21, .n_inc_esc_atomica = 210});
    AddAtomo(db, 210, 1, 7, 4, 0);
    AddTesta(db, {.n_inc_esc = 22,
                  .n_inc_esc_atomica = 220,
                  .fg_inclus_esclus = 0,
                  .c_famiglia = "F9",
                  .c_modello = "M1"});
    AddAtomo(db, 220, 1, 0, 2, 100);
    AddTesta(db, {.n_inc_esc = 22, .n_inc_esc_atomica = 221});
    AddAtomo(db, 221, 1, 2, 1, 50);
    AddTesta(db, {.n_inc_esc = 23, .n_inc_esc_atomica = 230});
    AddAtomo(db, 230, 1, 0, 3, 100);
    AddAtomo(db, 230, 2, 0, 0, 200);
}

struct MondoIED : cachetest::CacheWorld {
    MondoIED() { Regole(db_); }
    TKLGestoreRegoleDistinta regole{Manager()};
    TKLIEDGestore& IED() { return *regole.GOBJGestoreIED(); }
};

class IEDTest : public ::testing::Test, public MondoIED {};

TEST_F(IEDTest, RegolaInclusaOverItsCases) {
    const struct {
        const char* nome;
        int regola;
        double padre[3];
        double figlio[3];
        bool atteso;
        const char* modello = "M1";
    } casi[] = {
        {"<= with an equal dimension", 10, {0, 0, 0}, {600, 0, 0}, true},
        {"< with an equal dimension", 11, {0, 0, 0}, {600, 0, 0}, false},
        {"> with an equal dimension", 12, {0, 0, 0}, {600, 0, 0}, false},
        {">= with an equal dimension", 13, {0, 0, 0}, {600, 0, 0}, true},
        {"= with an equal dimension", 14, {0, 0, 0}, {600, 0, 0}, true},
        {"<> with an equal dimension", 15, {0, 0, 0}, {600, 0, 0}, false},
        {"an unknown operator never holds", 16, {0, 0, 0}, {600, 0, 0}, false},
        {"equal at 15 significant digits", 14, {0, 0, 0}, {600.0000000000001, 0, 0}, true},
        {"< with a smaller dimension", 11, {0, 0, 0}, {599.5, 0, 0}, true},
        {"> with a larger dimension", 12, {0, 0, 0}, {601, 0, 0}, true},
        {"the parent's dimension", 20, {0, 500, 0}, {0, 900, 0}, true},
        {"the parent's dimension too large", 20, {0, 501, 0}, {0, 100, 0}, false},
        {"another axis tests 0", 21, {5, 5, 5}, {5, 5, 5}, true},
        {"an exclusion row of the model decides", 22, {0, 0, 0}, {200, 0, 10}, false},
        {"the exclusion row does not match, the inclusion does", 22, {0, 0, 0}, {50, 0, 10}, true},
        {"another model: the inclusion row alone", 22, {0, 0, 0}, {200, 0, 10}, true, "M2"},
        {"neither matches: the first row excludes, so included", 22, {0, 0, 0}, {50, 0, 60}, true},
        {"every atom holds", 23, {0, 0, 0}, {150, 0, 0}, true},
        {"one atom fails", 23, {0, 0, 0}, {250, 0, 0}, false},
        {"a number without rows", 99, {0, 0, 0}, {0, 0, 0}, true},
        {"rule number 0", 0, {0, 0, 0}, {0, 0, 0}, true},
    };
    for (const auto& c : casi) {
        auto scheda = legamiprova::Scheda(Manager(), "F1", c.modello, {});
        EXPECT_EQ(IED().RegolaInclusa(*scheda, c.regola, c.padre[0], c.padre[1], c.padre[2], c.figlio[0],
                                      c.figlio[1], c.figlio[2]),
                  c.atteso)
            << c.nome;
    }
}

TEST_F(IEDTest, ARuleIsReadOnce) {
    auto scheda = legamiprova::Scheda(Manager(), "F1", "M1", {});
    Statements();
    IED().RegolaInclusa(*scheda, 22, 0, 0, 0, 0, 0, 0);
    IED().RegolaInclusa(*scheda, 22, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(Statements(), 1u);
    const TKLIEDTesta& regola = IED().CaricaRegolaDimensioni(23);
    ASSERT_EQ(regola.ListaRiga.Count(), 1);
    EXPECT_EQ(regola.ListaRiga.begin()->second->ListaAtomiRiga.Count(), 2);
}

TEST(IEDGuasti, AFailedReadingKeepsNothingAndTheNextQuestionReadsAgain) {
    fixtures::FaultSweep<MondoIED> sweep;
    sweep.afterFailure = [](MondoIED& m, const fixtures::FaultPoint&) {
        EXPECT_EQ(m.IED().ListaRegoleAtomiche().Count(), 0);
    };
    fixtures::SweepFaults(sweep, [](MondoIED& m) {
        auto scheda = legamiprova::Scheda(m.Manager(), "F1", "M1", {});
        return m.IED().RegolaInclusa(*scheda, 22, 0, 0, 0, 50, 0, 10);
    });
}

} // namespace
