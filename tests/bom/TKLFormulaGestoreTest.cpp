// Formula rules and cycle scripts: the record of a number (empty without a row), the main
// script and its sub-scripts in priority order (only states 0, 2 and 3, only those with a
// script), an empty script without a row, one query per number or code, and a failed
// reading that keeps nothing.
#include "bom/TKLFormulaGestore.h"

#include "bom/TKLGestoreRegoleDistinta.h"
#include "core/CacheProva.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void Tabelle(fixtures::TestDatabase& db) {
    db.Exec(
        "INSERT INTO inc_esc_formula (n_inc_esc_formula, formula, fg_alternativa, c_distinta_alternativa, "
        "formula_padri, c_ditta_regola) VALUES (7, 'B1 > 600', 1, 'ALT1', 'B53 > 1', 3)");
    db.Exec("INSERT INTO tab_script_ciclo (c_script_ciclo, script) VALUES ('PRINC', 'ret_annullato = 0'), "
            "('S1', 's1'), ('S2', 's2'), ('S3', 's3'), ('SX', 'sx'), ('SOLO', 'solo')");
    db.Exec(
        "INSERT INTO tab_script_ciclo_riga (c_script_ciclo, c_script_ciclo_sub, n_priorita, fg_stato) VALUES "
        "('PRINC', 'S3', 3, 3), ('PRINC', 'S1', 1, 0), ('PRINC', 'S2', 2, 2), ('PRINC', 'SX', 0, 1), "
        "('PRINC', 'MANCA', 4, 0)");
}

struct MondoFormule : cachetest::CacheWorld {
    MondoFormule() { Tabelle(db_); }
    TKLGestoreRegoleDistinta regole{Manager()};
    TKLFormulaGestore& FRM() { return *regole.GOBJGestoreFRM(); }
};

class FormulaGestoreTest : public ::testing::Test, public MondoFormule {};

std::string Script(const TKLScriptCiclo& s) {
    std::string testo = s.formula;
    for (const auto& sub : s.formula_sub)
        testo += " | " + sub->formula + ":" + std::to_string(sub->fg_stato);
    return testo;
}

TEST_F(FormulaGestoreTest, AFormulaRuleAndAMissingOne) {
    Statements();
    const TKLIEFormula* regola = FRM().GetObjFormula(7);
    EXPECT_EQ(regola->formula, "B1 > 600");
    EXPECT_EQ(regola->fg_alternativa, 1);
    EXPECT_EQ(regola->c_distinta_alternativa, "ALT1");
    EXPECT_EQ(regola->formula_padri, "B53 > 1");
    EXPECT_EQ(regola->c_ditta_regola, 3);
    EXPECT_EQ(FRM().GetFormula(7), "B1 > 600");
    const TKLIEFormula* mancante = FRM().GetObjFormula(8);
    EXPECT_EQ(mancante->formula, "");
    EXPECT_EQ(mancante->c_distinta_alternativa, "");
    EXPECT_EQ(mancante->fg_alternativa, 0);
    EXPECT_EQ(FRM().GetFormula(8), "");
    EXPECT_EQ(Statements(), 2u);
}

TEST_F(FormulaGestoreTest, ACycleScriptWithItsSubScriptsByPriority) {
    Statements();
    EXPECT_EQ(Script(*FRM().GetScriptCiclo("PRINC")), "ret_annullato = 0 | s1:0 | s2:2 | s3:3");
    EXPECT_EQ(Script(*FRM().GetScriptCiclo("SOLO")), "solo");
    EXPECT_EQ(Script(*FRM().GetScriptCiclo("NESSUNO")), "");
    EXPECT_EQ(FRM().GetScriptCiclo("PRINC"), FRM().GetScriptCiclo("PRINC"));
    EXPECT_EQ(Statements(), 3u);
}

TEST(FormulaGestoreGuasti, AFailedReadingKeepsNothing) {
    fixtures::FaultSweep<MondoFormule> sweep;
    fixtures::SweepFaults(sweep, [](MondoFormule& m) {
        return m.FRM().GetFormula(7) + " / " + Script(*m.FRM().GetScriptCiclo("PRINC"));
    });
}

} // namespace
