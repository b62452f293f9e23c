#pragma once
// The data an article view copies from its reader: one plain member per result column of the
// reader's own list (core/KLColonneDatiArticolo.h), named as the column, filled by Copia from
// the reader's typed fields. Text columns give "" and numbers 0 when null; descriptions come
// through the reader's accessors (wide text in a dealer database).
#include "core/KLColonneDatiArticolo.h"
#include "platform/data/Dataset.h"
#include "platform/data/Field.h"

#include <string>

#define KL_DATO_TIPO_S std::string
#define KL_DATO_TIPO_I int
#define KL_DATO_TIPO_F double
#define KL_DATO_TIPO_W int
#define KL_DATO_TIPO_D double
#define KL_DATO_TIPO_M std::string
#define KL_DATO_TIPO_DS std::string
#define KL_DATO_MEMBRO(k, n) KL_DATO_TIPO_##k n{};

#define KL_DATO_COPIA_S(n) n = r.n->AsString();
#define KL_DATO_COPIA_I(n) n = r.n->AsInteger();
#define KL_DATO_COPIA_F(n) n = r.n->AsFloat();
#define KL_DATO_COPIA_W(n) n = r.n->AsInteger();
#define KL_DATO_COPIA_D(n) n = r.n->AsFloat();
#define KL_DATO_COPIA_M(n) n = r.n->AsString();
#define KL_DATO_COPIA_DS(n) n = r.n();
#define KL_DATO_COPIA(k, n) KL_DATO_COPIA_##k(n)

#define KL_DATO_LEGGI_S(n)                                                                                   \
    if (const data::Field* f = ds.FindField(#n)) n = f->AsString();
#define KL_DATO_LEGGI_I(n)                                                                                   \
    if (const data::Field* f = ds.FindField(#n)) n = f->AsInteger();
#define KL_DATO_LEGGI_F(n)                                                                                   \
    if (const data::Field* f = ds.FindField(#n)) n = f->AsFloat();
#define KL_DATO_LEGGI_W(n) KL_DATO_LEGGI_I(n)
#define KL_DATO_LEGGI_D(n) KL_DATO_LEGGI_F(n)
#define KL_DATO_LEGGI_M(n) KL_DATO_LEGGI_S(n)
#define KL_DATO_LEGGI_DS(n) KL_DATO_LEGGI_S(n)
#define KL_DATO_LEGGI(k, n) KL_DATO_LEGGI_##k(n)

// A set of data: the members, the copy from any reader whose fields hold the list, and the
// copy by name of the columns a dataset has.
#define KL_DEFINISCI_DATI(Classe, LISTE)                                                                     \
    struct Classe {                                                                                          \
        LISTE(KL_DATO_MEMBRO)                                                                                \
        template <class Campi> void Copia(const Campi& r) { LISTE(KL_DATO_COPIA) }                           \
        void CopiaPerNome(const data::Dataset& ds) { LISTE(KL_DATO_LEGGI) }                                  \
    };

// The full view's data (w9_sp_leggi_dati_articolo / w9_sp_leggi_dati_mag_art).
KL_DEFINISCI_DATI(KLDatiArticoli, KL_COLONNE_COMPLETE)
// The further data of each per-purpose view.
KL_DEFINISCI_DATI(KLDatiArticoliATP, KL_COLONNE_ATP)
KL_DEFINISCI_DATI(KLDatiArticoliMRP, KL_COLONNE_MRP)
KL_DEFINISCI_DATI(KLDatiArticoliEsp, KL_COLONNE_ESP)
KL_DEFINISCI_DATI(KLDatiArticoliMag, KL_COLONNE_MAG)
KL_DEFINISCI_DATI(KLDatiArticoliOrd, KL_COLONNE_ORD)
KL_DEFINISCI_DATI(KLDatiArticoliCol, KL_COLONNE_COL)
