// Value substitution rules (RS): a fixed value under conditions on the parent's values, the
// parent's own value (with its further values) for a "*" child value, formula rules for an
// ordinary group (further values read) and a numeric group (the value found or created),
// the number of a fixed value of a numeric group, the scope, a later rule overwriting an
// earlier one, no item added; one query per rule number and a failed reading that keeps
// nothing.
#include "bom/TKLRSGestore.h"

#include "bom/BomExplosionContext.h"
#include "bom/RegoleLegamiProva.h"
#include "bom/TKLDistintaBaseNodo.h"
#include "bom/TKLGestoreRegoleDistinta.h"
#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "core/CacheProva.h"
#include "fixtures/FaultSweep.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An explosion that evaluates formulas from a table and records the context they were asked in.
class ContestoProva : public BomExplosionContext {
public:
    std::map<std::string, std::string> risultati;
    std::vector<std::string> chiamate;
    TKLDistintaBaseNodo* Radice() const override { return nullptr; }
    double EvalFormula(const std::string&, TKLDistintaBaseNodo*, bool, bool) override {
        throw std::logic_error("not used");
    }
    std::string EvalFormulaSostituzione(const std::string& Formula, TKLDistintaBaseNodo* Contesto,
                                        bool PEsplosionePerGrafica) override {
        chiamate.push_back(Formula + "@" + (Contesto ? Contesto->c_articolo_componente() : "null") +
                           (PEsplosionePerGrafica ? " graphic" : ""));
        return risultati.at(Formula);
    }
    TKLArticoliEsp* CercaSchedaNodo(TKLDistintaBaseNodo*) override { throw std::logic_error("not used"); }
    bool CercaPartProgram(TKLDistintaBaseNodo&, const std::string&, const std::string&, const std::string&,
                          const std::string&, TKLCicloFaseNodo*, KLDatiPartProgram&) override {
        throw std::logic_error("not used");
    }
    TKLGestoreVariabiliScript* GestoreVariabiliScript() override { throw std::logic_error("not used"); }
    bool AttivaDebug() const override { return false; }
    const std::string& FiltroFormule() const override { return filtro_; }

private:
    std::string filtro_;
};

struct Atomica {
    int n_sostituzione = 0;
    int n_atomica = 0;
    int gruppo = 0;
    const char* categoria = "MAN";
    const char* gruppo_categoria = "MANIGLIE";
    const char* valore = "*";
    int fg_tipo_regola = 1;
    const char* formula = "";
    const char* c_famiglia = "*";
};

void AddAtomica(fixtures::TestDatabase& db, const Atomica& a) {
    db.Insert("sostituzione_valori_riga", {{"n_sostituzione", a.n_sostituzione},
                                           {"n_sostituzione_atomica", a.n_atomica},
                                           {"gruppo", a.gruppo}});
    db.Insert("sost_valori_atomi_testa", {{"n_sostituzione_atomica", a.n_atomica},
                                          {"c_famiglia_sostituzione", a.c_famiglia},
                                          {"c_categoria_figlio", a.categoria},
                                          {"c_gruppo_categoria_figlio", a.gruppo_categoria},
                                          {"c_valore_figlio", a.valore},
                                          {"fg_tipo_regola", a.fg_tipo_regola},
                                          {"formula", a.formula}});
}

void AddCondizione(fixtures::TestDatabase& db, int n_atomica, const char* categoria, const char* gruppo,
                   const char* valore, int fg_operatore_not = 0) {
    db.Insert("sost_valori_atomi_riga", {{"n_sostituzione_atomica", n_atomica},
                                         {"c_categoria_padre", categoria},
                                         {"c_gruppo_categoria_padre", gruppo},
                                         {"c_valore_padre", valore},
                                         {"fg_operatore_not", fg_operatore_not}});
}

void Regole(fixtures::TestDatabase& db) {
    legamiprova::Valori(db);
    db.Exec("INSERT INTO tab_gruppi_categorie (c_gruppo_categoria, fg_tipo_gruppo, n_ultimo_valore) VALUES "
            "('MANIGLIE', 0, 0), ('COLORI', 0, 0), ('NUM', 1, 0)");
    db.Exec("INSERT INTO categorie (c_categoria, c_gruppo_categoria, formato_ds_valore) VALUES "
            "('LARG', 'NUM', 'L @n_valore')");
    db.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, ds_valore, n_valore) VALUES "
            "('NUM', 'X0600', '600', 600)");
    db.Exec("INSERT INTO valori_dati_ulteriori (c_gruppo_categoria, c_valore, c_valore_1, c_valore_8) VALUES "
            "('MANIGLIE', 'M02', 'A2', 'H2'), ('MANIGLIE', 'M01', 'A1', 'H1')");
    // 1: M02 when the parent's colour is ROS.
    AddAtomica(db, {.n_sostituzione = 1, .n_atomica = 11, .valore = "M02"});
    AddCondizione(db, 11, "COL", "COLORI", "ROS");
    // 2: the child's colour takes the parent's, whatever it is.
    AddAtomica(db, {.n_sostituzione = 2, .n_atomica = 21, .categoria = "COL2", .gruppo_categoria = "COLORI"});
    AddCondizione(db, 21, "COL", "COLORI", "*");
    // 3: a formula giving a value code.
    AddAtomica(db, {.n_sostituzione = 3, .n_atomica = 31, .fg_tipo_regola = 3, .formula = "codice"});
    // 4: a formula giving a number for a numeric group.
    AddAtomica(db, {.n_sostituzione = 4,
                    .n_atomica = 41,
                    .categoria = "LARG",
                    .gruppo_categoria = "NUM",
                    .fg_tipo_regola = 3,
                    .formula = "numero"});
    // 5: two rules for the same category: the later in gruppo order wins.
    AddAtomica(db, {.n_sostituzione = 5, .n_atomica = 52, .gruppo = 2, .valore = "M02", .fg_tipo_regola = 0});
    AddAtomica(db, {.n_sostituzione = 5, .n_atomica = 51, .gruppo = 1, .valore = "M01", .fg_tipo_regola = 0});
    // 6: unconditional, for another family.
    AddAtomica(
        db, {.n_sostituzione = 6, .n_atomica = 61, .valore = "M01", .fg_tipo_regola = 0, .c_famiglia = "F9"});
    // 7: a fixed value of a numeric group.
    AddAtomica(db, {.n_sostituzione = 7,
                    .n_atomica = 71,
                    .categoria = "LARG",
                    .gruppo_categoria = "NUM",
                    .valore = "X0600",
                    .fg_tipo_regola = 0});
    // 8: a negated condition.
    AddAtomica(db, {.n_sostituzione = 8, .n_atomica = 81, .valore = "M01"});
    AddCondizione(db, 81, "COL", "COLORI", "ROS", 1);
}

struct MondoRS : cachetest::CacheWorld {
    MondoRS() { Regole(db_); }
    TKLGestoreRegoleDistinta regole{Manager()};
    TKLRSGestore& RS() { return *regole.GOBJGestoreRS(); }
    ContestoProva contesto;
    TKLDistintaBaseNodo nodo{Manager()};
};

class RSTest : public ::testing::Test, public MondoRS {
protected:
    RSTest() {
        nodo.Setc_articolo_componente("PADRE");
        contesto.risultati = {{"codice", "M01"}, {"numero", "750"}};
    }
    // The child's list after the rule, as "category=value/number/further 1/further 8" items.
    std::string Sostituisci(int regola, const std::vector<legamiprova::Voce>& padre,
                            const std::vector<legamiprova::Voce>& figlio, bool grafica = false) {
        auto schedaPadre = legamiprova::Scheda(Manager(), "F1", "M1", padre);
        TKLListaSchedaTecnicaCategorie lista;
        for (const auto& v : figlio)
            lista.AddValore(v.categoria, v.gruppo, v.valore);
        RS().SostituisciValori(regola, "G1", *schedaPadre, lista, &contesto, &nodo, grafica);
        std::string testo;
        for (int i = 0; i < lista.Count(); ++i) {
            const TKLSchedaTecnicaCategorie& v = *lista.GetDaIdx(i);
            testo += (i ? " " : "") + v.Categoria() + "=" + v.Valore() + "/" + v.n_valore + "/" +
                     v.c_valore[0] + "/" + v.c_valore[7];
        }
        return testo;
    }
};

TEST_F(RSTest, SostituisciValoriOverItsCases) {
    const std::vector<legamiprova::Voce> rosso = {{"COL", "COLORI", "ROS"}};
    const std::vector<legamiprova::Voce> nero = {{"COL", "COLORI", "NER"}};
    const std::vector<legamiprova::Voce> maniglia = {{"MAN", "MANIGLIE", "*"}};
    const struct {
        const char* nome;
        int regola;
        std::vector<legamiprova::Voce> padre;
        std::vector<legamiprova::Voce> figlio;
        const char* atteso;
    } casi[] = {
        {"a condition that holds", 1, rosso, maniglia, "MAN=M02//A2/H2"},
        {"a condition that does not hold", 1, nero, maniglia, "MAN=*//*/*"},
        {"the parent's value for a * child value", 2, nero, {{"COL2", "COLORI", "*"}}, "COL2=NER//*/*"},
        {"a formula giving a value code reads its further values", 3, nero, maniglia, "MAN=M01//A1/H1"},
        {"the later rule for one category wins", 5, nero, maniglia, "MAN=M02//A2/H2"},
        {"a rule for another family does not apply", 6, nero, maniglia, "MAN=*//*/*"},
        // A value without further data gives empty further values.
        {"a fixed value of a numeric group gets its number",
         7,
         nero,
         {{"LARG", "NUM", "*"}},
         "LARG=X0600/600//"},
        {"a negated condition that holds", 8, nero, maniglia, "MAN=M01//A1/H1"},
        {"a negated condition that does not", 8, rosso, maniglia, "MAN=*//*/*"},
        {"only the first item of the category changes",
         1,
         rosso,
         {{"MAN", "MANIGLIE", "*"}, {"MAN", "MANIGLIE", "*"}},
         "MAN=M02//A2/H2 MAN=*//*/*"},
        {"no item of the category: nothing is added", 1, rosso, {{"COL", "COLORI", "BIA"}}, "COL=BIA//*/*"},
        {"an item of the category in another group", 1, rosso, {{"MAN", "ALTRE", "*"}}, "MAN=*//*/*"},
        {"a number without rows", 99, rosso, maniglia, "MAN=*//*/*"},
        {"rule number 0", 0, rosso, maniglia, "MAN=*//*/*"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(Sostituisci(c.regola, c.padre, c.figlio), c.atteso) << c.nome;
}

TEST_F(RSTest, AFormulaOnANumericGroupCreatesTheValueOfItsNumber) {
    EXPECT_EQ(Sostituisci(4, {}, {{"LARG", "NUM", "*"}}, true), "LARG=000001/750//");
    EXPECT_EQ(contesto.chiamate, std::vector<std::string>{"numero@PADRE graphic"});
    EXPECT_EQ(db_.Scalar("SELECT ds_valore FROM valori WHERE c_valore = '000001'").AsString(), "L 750");
    // The second time the value is found.
    const int64_t valori = db_.Count("valori");
    EXPECT_EQ(Sostituisci(4, {}, {{"LARG", "NUM", "*"}}), "LARG=000001/750//");
    EXPECT_EQ(db_.Count("valori"), valori);
}

TEST_F(RSTest, ARuleIsReadOnce) {
    Statements();
    Sostituisci(1, {{"COL", "COLORI", "ROS"}}, {});
    Sostituisci(1, {{"COL", "COLORI", "NER"}}, {});
    EXPECT_EQ(Statements(), 1u);
    const TKLRSTesta& regola = RS().CaricaRegolaSostituzione(5);
    ASSERT_EQ(regola.ListaRiga.Count(), 2);
    EXPECT_EQ(regola.ListaRiga.begin()->first, "5-51");
    // Conditions are kept for the rules of kind 1 only.
    EXPECT_EQ(RS().CaricaRegolaSostituzione(2).ListaRiga.begin()->second->ListaAtomiRiga.size(), 1u);
}

TEST(RSGuasti, AFailedReadingKeepsNothingAndTheNextQuestionReadsAgain) {
    fixtures::FaultSweep<MondoRS> sweep;
    sweep.afterFailure = [](MondoRS& m, const fixtures::FaultPoint&) {
        EXPECT_EQ(m.RS().ListaTesta().Count(), 0);
    };
    fixtures::SweepFaults(sweep, [](MondoRS& m) {
        auto schedaPadre = legamiprova::Scheda(m.Manager(), "F1", "M1", {{"COL", "COLORI", "ROS"}});
        TKLListaSchedaTecnicaCategorie lista;
        lista.AddValore("MAN", "MANIGLIE", "*");
        m.RS().SostituisciValori(1, "G1", *schedaPadre, lista, &m.contesto, &m.nodo, false);
        return lista.GetDaIdx(0)->Valore();
    });
}

// A formula rule on an ordinary group (its further values read) and on a numeric group (the
// value of the number created): a failure at each statement changes no item of the child's
// list, writes no value, and the next call gives what the undisturbed one gives.
TEST(RSGuasti, AFailedFormulaRuleChangesNothing) {
    struct MondoFormula : MondoRS {
        MondoFormula() {
            contesto.risultati = {{"codice", "M02"}, {"numero", "750"}};
            lista.AddValore("MAN", "MANIGLIE", "*");
            lista.AddValore("LARG", "NUM", "*");
        }
        TKLListaSchedaTecnicaCategorie lista;
        std::string Lista() const {
            std::string testo;
            for (int i = 0; i < lista.Count(); ++i)
                testo += lista.GetDaIdx(i)->Valore() + "/" + lista.GetDaIdx(i)->n_valore + "/" +
                         lista.GetDaIdx(i)->c_valore[0] + " ";
            return testo;
        }
    };
    for (const int regola : {3, 4}) {
        SCOPED_TRACE(regola);
        fixtures::FaultSweep<MondoFormula> sweep;
        sweep.database = [](MondoFormula& m) { return &m.db_; };
        // Reading the length of value codes writes the company parameter's default first, a
        // write of its own that the retry finds done.
        sweep.ignoreTables = {"tab_valori_aziendali"};
        sweep.afterFailure = [](MondoFormula& m, const fixtures::FaultPoint&) {
            EXPECT_EQ(m.Lista(), "*//* *//* ");
        };
        fixtures::SweepFaults(sweep, [regola](MondoFormula& m) {
            auto schedaPadre = legamiprova::Scheda(m.Manager(), "F1", "M1", {});
            m.RS().SostituisciValori(regola, "G1", *schedaPadre, m.lista, &m.contesto, &m.nodo, false);
            return m.Lista();
        });
    }
}

} // namespace
