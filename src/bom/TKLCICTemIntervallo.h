#pragma once
// The ranges of an article time row of the cycle-time tables (TKLCICTemArticolo): the times,
// workers, pieces and price that hold while the row formula's result is within the bounds.
#include "core/TObjectW9.h"

#include <memory>
#include <string>
#include <vector>

class TKLCICFormula;
class TKLCICTemArticolo;

// One range of an article time row. Fn_da and Fn_a -1 and -1: any value. A negative time,
// worker count, pieces value or price is a value per unit of the row formula's result.
class TKLCICTemIntervallo : public TObjectW9 {
public:
    TKLCICTemArticolo* FOBJTemArticolo = nullptr;
    double Fn_da = 0;
    double Fn_a = 0;
    double Ftempo_attrezzaggio = 0; // after the per-time formulas
    double Ftempo_setup = 0;
    double Ftempo_macchina = 0;
    double Ftempo_uomo = 0;
    double Ftempo_attrezzaggio_tb = 0; // as read from the table
    double Ftempo_setup_tb = 0;
    double Ftempo_macchina_tb = 0;
    double Ftempo_uomo_tb = 0;
    int Fn_addetti = 0;
    double Fn_qta_pezzi_per_tempo = 0;
    double Fn_prezzo_lav_esterna = 0;
    std::string Fc_raggr_lavorazione;
    TKLCICFormula* Fformula_att = nullptr; // not owned
    TKLCICFormula* Fformula_setup = nullptr;
    TKLCICFormula* Fformula_uomo = nullptr;
    TKLCICFormula* Fformula_macchina = nullptr;
};

// The ranges of a row in the order of the query; a range with the bounds of an earlier one
// is ignored.
class TKLCICTemListaIntervallo : public TObjectW9 {
public:
    // A new range with these bounds, or null when one with the same bounds is there.
    TKLCICTemIntervallo* Add(double Pn_da, double Pn_a);
    int Count() const { return static_cast<int>(FIntervalli.size()); }
    TKLCICTemIntervallo* GetOBJdaIdx(int Pn_idx) const { return FIntervalli.at(Pn_idx).get(); }

private:
    std::vector<std::unique_ptr<TKLCICTemIntervallo>> FIntervalli;
};
