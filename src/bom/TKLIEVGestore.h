#pragma once
// Inclusion and exclusion of bill-of-materials links by the variant values of a technical
// sheet (IEV). A rule number names atomic rules, each with a scope (family and model), a
// kind (inclusion or exclusion) and atoms on category values that must all hold. A rule is
// read the first time its number is asked for (one query) and kept for the manager's life;
// a number without rows is kept as a rule without atomic rules, which includes. A reading
// that fails keeps nothing: the next question reads again. Rule number 0 includes without
// reading.
//
// The atom test is shared with the value substitution of the same rule family (RS).
#include "core/TObjectDictionaryW9MT.h"
#include "core/TObjectW9.h"
#include "dressing/TKLIEVValGestore.h"
#include "platform/rtl/ObjectDictionary.h"

#include <memory>
#include <string>
#include <vector>

class TKLdmSchedaTecnica;
class TKLRDGestoreVariantiTecniche;
class TKLSchedaTecnicaCategorie;

// An atom: a category, group and value ("*" any), possibly negated, with the flags of the
// value in the value table; the same record as the atoms of the numbered value rules.
using TKLIEVAtomicaRiga = TKLIEVValAtomicaRiga;
using TKLIEVListaAtomicaRiga = TKLIEVValListaAtomicaRiga;

// An atomic rule: scope, kind and atoms.
class TKLIEVAtomicaTesta : public TObjectW9 {
public:
    int n_inc_esc_atomica = 0;
    int n_inc_esc = 0;
    std::string c_famiglia_inclusione;
    std::string c_modello_inclusione;
    int fg_inclus_esclus = 0; // 1 inclusion, anything else exclusion
    int fg_stesso_valore = 0; // 1: categories of one group must have one value
    int fg_su_altri_modelli = 0;
    int fg_radice = 0; // 1: judged on the root's sheet
    std::string c_articolo_radice;
    TKLIEVListaAtomicaRiga ListaAtomiRiga;
};

// The atomic rules of a rule in load order, each held once under "n_inc_esc-n_inc_esc_atomica".
class TKLIEVListaRiga : public rtl::ObjectDictionary<std::string, TKLIEVAtomicaTesta> {};

class TKLIEVTesta : public TObjectW9 {
public:
    int n_inc_esc = 0;
    std::string ds_inc_esc; // always empty
    TKLIEVListaRiga ListaRiga;
};

// The rule cache, by rule number.
class TKLIEVListaTesta : public TObjectDictionaryW9MTEst<int, TKLIEVTesta> {
public:
    explicit TKLIEVListaTesta(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectDictionaryW9MTEst(rtl::doOwnsValues, PGestoreConnessioni) {}
};

// Whether a value atom (before its negation) is found on a sheet seen through a variant
// grid: an atom on category and value "*" always is; otherwise a sheet value of the atom's
// category and group is found when the atom's value is "*" or that value, or, for an atom
// of a non-significant value (not significant, not technical), that value's non-significant
// value, or, for an atom of a technical value, when the technical value covers it. With
// PVoce, the sheet value that found it is given back (null for the "*" atom or when none).
bool AtomFoundInSheet(TKLRDGestoreVariantiTecniche& PGestoreVT, const std::string& Pc_categoria,
                      const std::string& Pc_gruppo_categoria, const std::string& Pc_valore,
                      int Pfg_significativo, int Pfg_tecnico, const TKLdmSchedaTecnica& PScheda,
                      const std::string& Pc_griglia_varianti, const TKLSchedaTecnicaCategorie** PVoce);

class TKLIEVGestore : public TObjectW9MTest {
public:
    // PGestoreVT answers the technical and non-significant values; it must outlive this one.
    TKLIEVGestore(TKLGestoreConnessioni* PGestoreConnessioni, TKLRDGestoreVariantiTecniche* PGestoreVT);
    TKLIEVGestore(const TKLIEVGestore&) = delete;
    TKLIEVGestore& operator=(const TKLIEVGestore&) = delete;

    // The rule of that number, read on first use.
    const TKLIEVTesta& CaricaRegolaLegami(int Pn_inc_esc);
    // Whether rule Pn_inc_esc includes the link judged on a sheet: an atomic rule with
    // fg_radice 1 is judged on the root's sheet and grid, any other on PobjScheda and
    // Pc_griglia_varianti. Each atomic rule does not concern the link (another scope, on an
    // inclusion row not looking at other models), does not match (another scope otherwise, an
    // atom that does not hold, or for fg_stesso_valore categories of a group with different
    // values), includes or excludes (every atom holds); see DecideLinkRule.
    bool RegolaInclusa(int Pn_inc_esc, const std::string& Pc_griglia_varianti,
                       const TKLdmSchedaTecnica& PobjScheda, const std::string& Pc_griglia_radice,
                       const TKLdmSchedaTecnica& PobjSchedaRadice);

    TKLIEVListaTesta& ListaRegoleAtomiche() { return FRegole; }

private:
    bool AtomiValgono(const TKLIEVAtomicaTesta& PRiga, const TKLdmSchedaTecnica& PScheda,
                      const std::string& Pc_griglia_varianti);

    TKLRDGestoreVariantiTecniche* FGestoreVT;
    TKLIEVListaTesta FRegole;
};
