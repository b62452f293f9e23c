#pragma once
// The family and model pairs of a price list's rules, by rule number (n_inc_esc_fam_mod): the
// rows of delta_punti_fam_mod_riga for the rule numbers of the list's heads.
#include "core/TObjectW9.h"
#include "dressing/TW9comListaFamiglieModelli.h"
#include "platform/rtl/ObjectDictionary.h"

#include <cstdint>
#include <string>

class TKLGestoreIncEscFamMod : public TObjectW9MTest {
public:
    explicit TKLGestoreIncEscFamMod(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectW9MTest(PGestoreConnessioni) {}

    // Reads the pairs of Fc_listino into the lists of their rule numbers (each pair with its
    // codes as descriptions, not cancelled). A failed read adds nothing.
    void LoadData();
    // The list of the rule number, created empty when missing.
    TW9comListaFamiglieModelli* Add(int32_t Pn_inc_esc_fam_mod);
    int Count() const { return FLista.Count(); }

    // The price list, set by the caller before loading.
    std::string Fc_listino;

private:
    rtl::ObjectDictionary<int32_t, TW9comListaFamiglieModelli> FLista;
};
