#pragma once
// The rows of one numbered value rule and of one numbered dimension rule: a field-layout
// class (one typed field per result column) and a data-access class owning a query on the
// primary connection given to it, whose LoadDati writes the text, sets the rule number and
// creates the fields. The caller opens the query and reads it through the fields; an
// object serves one load.
//
// Both queries return one row per atom with its head's columns repeated, heads in a fixed
// order (the first applicable head of a rule decides): value rules by descending
// gruppo_inclus_esclus of their link rows, then by head number; dimension rules by head
// number; atoms of a head in the order of their key (value atoms: category, group, value;
// dimension atoms: n_progressivo). Each value atom's fg_significativo and fg_tecnico come
// from the value table (an atom naming a value missing there is not returned).
#include "core/FieldLayout.h"
#include "core/TObjectW9.h"
#include "core/TQueryW9.h"

// The columns of the value rule rows.
#define IE_VALORI_COLUMNS(X)                                                                                 \
    X(I, n_inc_esc_atomica)                                                                                  \
    X(S, c_articolo)                                                                                         \
    X(S, c_famiglia_inclusione)                                                                              \
    X(S, c_modello_inclusione)                                                                               \
    X(S, c_listino)                                                                                          \
    X(S, c_griglia_varianti)                                                                                 \
    X(I, fg_inclus_esclus)                                                                                   \
    X(D, dt_inizio_validita)                                                                                 \
    X(D, dt_fine_validita)                                                                                   \
    X(S, c_categoria)                                                                                        \
    X(S, c_gruppo_categoria)                                                                                 \
    X(S, c_valore)                                                                                           \
    X(I, fg_operatore_not)                                                                                   \
    X(I, fg_significativo)                                                                                   \
    X(I, fg_tecnico)

class TGIEValoriBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;

    KL_FIELD_LAYOUT(IE_VALORI_COLUMNS)
};

class TGIEValoriDA : public TGIEValoriBE {
public:
    explicit TGIEValoriDA(KLDatabase* PConnessionePrimaria);
    TQueryW9& Query() { return FQuery; }
    // The rows of value rule Pn_inc_esc.
    void LoadDati(int Pn_inc_esc);

private:
    TQueryW9 FQuery;
};

// The columns of the dimension rule rows.
#define IE_DIM_VALORI_COLUMNS(X)                                                                             \
    X(I, n_inc_esc_atomica)                                                                                  \
    X(S, c_articolo)                                                                                         \
    X(S, c_famiglia)                                                                                         \
    X(S, c_modello)                                                                                          \
    X(S, c_griglia_varianti)                                                                                 \
    X(I, fg_inclus_esclus)                                                                                   \
    X(D, dt_inizio_validita)                                                                                 \
    X(D, dt_fine_validita)                                                                                   \
    X(I, n_progressivo)                                                                                      \
    X(F, n_dim)                                                                                              \
    X(I, fg_tipo_dimensione)                                                                                 \
    X(I, fg_tipo_operatore)

class TGIEDimValoriBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;

    KL_FIELD_LAYOUT(IE_DIM_VALORI_COLUMNS)
};

class TGIEDimValoriDA : public TGIEDimValoriBE {
public:
    explicit TGIEDimValoriDA(KLDatabase* PConnessionePrimaria);
    TQueryW9& Query() { return FQuery; }
    // The rows of dimension rule Pn_inc_esc.
    void LoadDati(int Pn_inc_esc);

private:
    TQueryW9 FQuery;
};
