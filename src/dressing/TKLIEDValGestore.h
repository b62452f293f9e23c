#pragma once
// Numbered dimension rules: the same shape as the value rules (TKLIEVValGestore.h), with
// atoms that compare one dimension of the element with a number. Read on first use with
// one query, kept for the manager's life; a failed reading keeps nothing; rule number 0
// includes without reading. Heads are decided in head-number order (the first applicable
// head decides), their atoms in n_progressivo order.
#include "core/TObjectDictionaryW9MT.h"
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ObjectDictionary.h"

#include <string>

// An atom: the element's dimension fg_tipo_dimensione (0 x, 1 y, 2 z) compared with n_dim
// (rounded to 15 significant digits when read) by fg_tipo_operatore (0 <=, 1 <, 2 >, 3 >=,
// 4 =, 5 <>), the element's dimension on the left.
class TKLIEDValAtomicaRiga : public TObjectW9 {
public:
    int n_inc_esc_atomica = 0;
    double n_dim = 0;
    int fg_tipo_dimensione = 0;
    int fg_tipo_operatore = 0;
};

// The atoms of a head in load order, each under the decimal text of its n_progressivo.
class TKLIEDValListaAtomicaRiga : public rtl::ObjectDictionary<std::string, TKLIEDValAtomicaRiga> {};

class TKLIEDValAtomicaTesta : public TObjectW9 {
public:
    int n_inc_esc_atomica = 0;
    int n_inc_esc = 0;
    std::string c_famiglia;
    std::string c_modello;
    int fg_inclus_esclus = 0;
    std::string c_articolo;
    std::string c_griglia_varianti;
    rtl::TDateTime dt_inizio_validita = 0;
    rtl::TDateTime dt_fine_validita = 0;
    TKLIEDValListaAtomicaRiga ListaAtomiRiga;
};

// The heads of a rule in load order, each held once under "n_inc_esc-n_inc_esc_atomica".
class TKLIEDValListaRiga : public rtl::ObjectDictionary<std::string, TKLIEDValAtomicaTesta> {};

class TKLIEDValTesta : public TObjectW9 {
public:
    int n_inc_esc = 0;
    std::string ds_inc_esc;
    TKLIEDValListaRiga ListaRiga;
};

// The rule cache, by rule number.
class TKLIEDValListaTesta : public TObjectDictionaryW9MTEst<int, TKLIEDValTesta> {
public:
    explicit TKLIEDValListaTesta(TKLGestoreConnessioni* PGestoreConnessioni)
        : TObjectDictionaryW9MTEst(rtl::doOwnsValues, PGestoreConnessioni) {}
    // The rule of that number, read on first use.
    const TKLIEDValTesta& GetRegola(int Pn_inc_esc);
};

class TKLIEDValGestore : public TObjectW9MTest {
public:
    explicit TKLIEDValGestore(TKLGestoreConnessioni* PGestoreConnessioni);
    TKLIEDValGestore(const TKLIEDValGestore&) = delete;
    TKLIEDValGestore& operator=(const TKLIEDValGestore&) = delete;

    // Whether dimension rule Pn_inc_esc includes an element of these dimensions: a head
    // applies when its scope fits (article and grid, family and model, validity) and all
    // its atoms hold (a head without atoms passes); the element's dimensions are rounded to
    // 15 significant digits before they are compared.
    bool RegolaInclusa(int Pn_inc_esc, const std::string& Pc_articolo, const std::string& Pc_griglia_varianti,
                       const std::string& Pc_famiglia, const std::string& Pc_modello,
                       rtl::TDateTime Pdt_regola, double Pn_dim_x, double Pn_dim_y, double Pn_dim_z);

    TKLIEDValListaTesta& ListaTesta() { return FListaTesta; }

private:
    TKLIEDValListaTesta FListaTesta;
};
