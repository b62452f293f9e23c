#pragma once
// Inclusion and exclusion of bill-of-materials links by dimensions (IED). A rule number
// names atomic rules, each with a scope (family and model), a kind (inclusion or exclusion),
// the dimensions it tests (the component's or the parent's) and atoms comparing one axis
// with a fixed dimension. Rules are read once per number and kept as the other link rules
// are (TKLIEVGestore.h); the decision over the atomic rules is DecideLinkRule.
#include "core/TObjectDictionaryW9MT.h"
#include "core/TObjectW9.h"
#include "dressing/TKLIEDValGestore.h"
#include "platform/rtl/ObjectDictionary.h"

#include <memory>
#include <string>

class TKLdmSchedaTecnica;

// An atom: the axis (fg_tipo_dimensione 0 x, 1 y, 2 z) compared by fg_tipo_operatore with
// n_dim, held at 15 significant digits; the same record as the atoms of the numbered
// dimension rules, each held once under its n_progressivo as text.
using TKLIEDAtomicaRiga = TKLIEDValAtomicaRiga;
using TKLIEDListaAtomicaRiga = TKLIEDValListaAtomicaRiga;

class TKLIEDAtomicaTesta : public TObjectW9 {
public:
    int n_inc_esc_atomica = 0;
    int n_inc_esc = 0;
    std::string c_famiglia;
    std::string c_modello;
    int fg_inclus_esclus = 0;
    int fg_tipo_articolo = 0; // 1: the component's dimensions, else the parent's
    int fg_su_altri_modelli = 0;
    TKLIEDListaAtomicaRiga ListaAtomiRiga;
};

class TKLIEDListaRiga : public rtl::ObjectDictionary<std::string, TKLIEDAtomicaTesta> {};

class TKLIEDTesta : public TObjectW9 {
public:
    int n_inc_esc = 0;
    std::string ds_inc_esc;
    TKLIEDListaRiga ListaRiga;
};

class TKLIEDListaTesta : public TObjectDictionaryW9MTEst<int, TKLIEDTesta> {
public:
    explicit TKLIEDListaTesta(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectDictionaryW9MTEst(rtl::doOwnsValues, PGestoreConnessioni) {}
};

class TKLIEDGestore : public TObjectW9MTest {
public:
    explicit TKLIEDGestore(TKLGestoreConnessioni* PGestoreConnessioni);
    TKLIEDGestore(const TKLIEDGestore&) = delete;
    TKLIEDGestore& operator=(const TKLIEDGestore&) = delete;

    // The rule of that number, read on first use.
    const TKLIEDTesta& CaricaRegolaDimensioni(int Pn_inc_esc);
    // Whether rule Pn_inc_esc includes the link: each atomic rule's scope is judged on the
    // sheet, its atoms on the component's dimensions (fg_tipo_articolo 1) or the parent's;
    // an atom of another axis tests 0; both sides are taken at 15 significant digits.
    bool RegolaInclusa(const TKLdmSchedaTecnica& PobjScheda, int Pn_inc_esc, double Pn_dim_padre_x,
                       double Pn_dim_padre_y, double Pn_dim_padre_z, double Pn_dim_figlio_x,
                       double Pn_dim_figlio_y, double Pn_dim_figlio_z);

    // Whether an atomic rule of rule Pn_inc_esc tests the parent's dimensions (fg_tipo_articolo
    // not 1), read on first use; rule 0 tests none.
    bool TestsParentDimensions(int Pn_inc_esc);

    TKLIEDListaTesta& ListaRegoleAtomiche() { return FRegole; }

private:
    TKLIEDListaTesta FRegole;
};
