#pragma once
// Formula rules of links, part programs and phases (inc_esc_formula), and cycle scripts
// with their sub-scripts (tab_script_ciclo): each read the first time its number or code is
// asked for (one query) and kept for the manager's life. A number without a row is kept as
// a rule with an empty formula, a code without a row as an empty script; a reading that
// fails keeps nothing, so the next question reads again.
#include "core/TObjectW9.h"
#include "platform/rtl/ObjectDictionary.h"

#include <memory>
#include <string>
#include <vector>

// One formula rule: it accepts when its formula evaluates to exactly 1.
class TKLIEFormula : public TObjectW9 {
public:
    std::string formula;
    std::string c_distinta_alternativa;
    int fg_alternativa = 0;
    std::string formula_padri;
    int c_ditta_regola = 0; // the company the rule belongs to
};

// A sub-script of a cycle script and how the chain of sub-scripts stops after it
// (fg_stato 0, 2 or 3).
class TKLScriptCicloSub : public TObjectW9 {
public:
    std::string formula;
    int fg_stato = 0;
};

// A cycle script: the main script and its sub-scripts in priority order.
class TKLScriptCiclo : public TObjectW9 {
public:
    std::string formula;
    std::vector<std::unique_ptr<TKLScriptCicloSub>> formula_sub;
};

class TKLFormulaGestore : public TObjectW9MTest {
public:
    explicit TKLFormulaGestore(TKLGestoreConnessioni* PGestoreConnessioni);
    TKLFormulaGestore(const TKLFormulaGestore&) = delete;
    TKLFormulaGestore& operator=(const TKLFormulaGestore&) = delete;

    // The formula rule of that number (owned by the manager). Number 0 is the callers'
    // "no rule"; asked for, it reads as any other number.
    TKLIEFormula* GetObjFormula(int Pn_inc_esc_formula);
    // Its formula text.
    std::string GetFormula(int Pn_inc_esc_formula) { return GetObjFormula(Pn_inc_esc_formula)->formula; }
    // The cycle script of that code (owned by the manager); codes are compared exactly.
    TKLScriptCiclo* GetScriptCiclo(const std::string& Pc_script_ciclo);

private:
    rtl::ObjectDictionary<int, TKLIEFormula> FListaTesta;
    rtl::ObjectDictionary<std::string, TKLScriptCiclo> FListaScriptCiclo;
};
