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
#include "core/TObjectW9.h"
#include "core/TQueryW9.h"
#include "platform/data/Field.h"

class TGIEValoriBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;

    data::IntegerField* n_inc_esc_atomica = nullptr;
    data::StringField* c_articolo = nullptr;
    data::StringField* c_famiglia_inclusione = nullptr;
    data::StringField* c_modello_inclusione = nullptr;
    data::StringField* c_listino = nullptr;
    data::StringField* c_griglia_varianti = nullptr;
    data::IntegerField* fg_inclus_esclus = nullptr;
    data::DateTimeField* dt_inizio_validita = nullptr;
    data::DateTimeField* dt_fine_validita = nullptr;
    data::StringField* c_categoria = nullptr;
    data::StringField* c_gruppo_categoria = nullptr;
    data::StringField* c_valore = nullptr;
    data::IntegerField* fg_operatore_not = nullptr;
    data::IntegerField* fg_significativo = nullptr;
    data::IntegerField* fg_tecnico = nullptr;

    // Creates the fields on the (closed) dataset.
    void CreaFields(data::Dataset* ds);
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

class TGIEDimValoriBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;

    data::IntegerField* n_inc_esc_atomica = nullptr;
    data::StringField* c_articolo = nullptr;
    data::StringField* c_famiglia = nullptr;
    data::StringField* c_modello = nullptr;
    data::StringField* c_griglia_varianti = nullptr;
    data::IntegerField* fg_inclus_esclus = nullptr;
    data::DateTimeField* dt_inizio_validita = nullptr;
    data::DateTimeField* dt_fine_validita = nullptr;
    data::IntegerField* n_progressivo = nullptr;
    data::FloatField* n_dim = nullptr;
    data::IntegerField* fg_tipo_dimensione = nullptr;
    data::IntegerField* fg_tipo_operatore = nullptr;

    void CreaFields(data::Dataset* ds);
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
