#pragma once
// The variant conditions of an article time row of the cycle-time tables (TKLCICTemArticolo):
// each names a category and a value the exploded sheet must hold, or must not hold.
#include "core/TObjectW9.h"

#include <memory>
#include <string>
#include <vector>

// One variant condition of an article time row ("*" = any).
class TKLCICTemVariante : public TObjectW9 {
public:
    std::string Fc_categoria;
    std::string Fc_valore;
    std::string Fc_valore_scheda; // the exploded sheet's value, filled by the variant check
    int Ffg_significativo = 0;    // 1: the value is significant
    int Ffg_operatore_not = 0;    // 1: negated condition
};

// The conditions of a row; a second condition with the same category and value is ignored.
class TKLCICTemListaVarianti : public TObjectW9 {
public:
    // Appends a condition unless one with the same category and value is there; returns the
    // condition kept.
    TKLCICTemVariante* Add(const std::string& Pc_categoria, const std::string& Pc_valore,
                           int Pfg_operatore_not, int Pfg_significativo);
    int Count() const { return static_cast<int>(FVarianti.size()); }
    TKLCICTemVariante* GetDaIdx(int Pn_idx) const { return FVarianti.at(Pn_idx).get(); }

private:
    std::vector<std::unique_ptr<TKLCICTemVariante>> FVarianti;
};
