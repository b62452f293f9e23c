#include "bom/TKLFormulaGestore.h"

#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlFormula =
    KL_SQL("SELECT formula, fg_alternativa, c_distinta_alternativa, formula_padri, c_ditta_regola FROM "
           "inc_esc_formula WHERE n_inc_esc_formula = :n_inc_esc_formula ");

// The main script on every row; one row per sub-script of state 0, 2 or 3, by priority.
const char* const SqlScriptCiclo = KL_SQL(
    "SELECT a.script, c.script AS script_sub, b.fg_stato FROM tab_script_ciclo a WITH (NOLOCK) LEFT JOIN "
    "tab_script_ciclo_riga b WITH (NOLOCK) ON b.c_script_ciclo = a.c_script_ciclo AND b.fg_stato IN (0, 2, "
    "3) "
    "LEFT JOIN tab_script_ciclo c WITH (NOLOCK) ON c.c_script_ciclo = b.c_script_ciclo_sub WHERE "
    "a.c_script_ciclo = :c_script_ciclo ORDER BY b.n_priorita ");

} // namespace

TKLFormulaGestore::TKLFormulaGestore(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

TKLIEFormula* TKLFormulaGestore::GetObjFormula(int Pn_inc_esc_formula) {
    TKLIEFormula* regola = nullptr;
    if (FListaTesta.TryGetValue(Pn_inc_esc_formula, regola)) return regola;
    auto nuova = std::make_unique<TKLIEFormula>();
    auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlFormula);
    q->ParamByName("n_inc_esc_formula")->SetAsInteger(Pn_inc_esc_formula);
    q->Open();
    if (!q->Eof()) {
        nuova->formula = q->FieldByName("formula")->AsString();
        nuova->fg_alternativa = q->FieldByName("fg_alternativa")->AsInteger();
        nuova->c_distinta_alternativa = q->FieldByName("c_distinta_alternativa")->AsString();
        nuova->formula_padri = q->FieldByName("formula_padri")->AsString();
        nuova->c_ditta_regola = q->FieldByName("c_ditta_regola")->AsInteger();
    }
    q->Close();
    regola = nuova.release();
    FListaTesta.Add(Pn_inc_esc_formula, regola);
    return regola;
}

TKLScriptCiclo* TKLFormulaGestore::GetScriptCiclo(const std::string& Pc_script_ciclo) {
    TKLScriptCiclo* script = nullptr;
    if (FListaScriptCiclo.TryGetValue(Pc_script_ciclo, script)) return script;
    auto nuovo = std::make_unique<TKLScriptCiclo>();
    auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlScriptCiclo);
    q->ParamByName("c_script_ciclo")->SetAsString(Pc_script_ciclo);
    bool primo = true;
    ForEachRecord(*q, [&](RecordFields& campi) {
        if (primo) {
            nuovo->formula = campi.Text("script");
            primo = false;
        }
        if (campi("script_sub").IsNull()) return;
        auto sub = std::make_unique<TKLScriptCicloSub>();
        sub->formula = campi.Text("script_sub");
        sub->fg_stato = campi.Integer("fg_stato");
        nuovo->formula_sub.push_back(std::move(sub));
    });
    script = nuovo.release();
    FListaScriptCiclo.Add(Pc_script_ciclo, script);
    return script;
}
