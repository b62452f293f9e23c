#pragma once
// The data an article view copies from its reader: one plain member per result column of the
// reader's own list (core/KLColonneDatiArticolo.h), named as the column, made by the field
// layout (core/FieldLayout.h). ReadFrom copies the reader's current row (a null text gives "",
// a null number 0, a null date none; descriptions through the reader's description fields,
// wide text in a dealer database); ReadByName copies the columns a dataset has.
#include "core/FieldLayout.h"
#include "core/KLColonneDatiArticolo.h"

// The full view's data (w9_sp_leggi_dati_articolo / w9_sp_leggi_dati_mag_art).
struct KLDatiArticoli {
    KL_RECORD_VALUES(KL_COLONNE_COMPLETE)
    KL_RECORD_COPY(KL_COLONNE_COMPLETE)
};
// The further data of each per-purpose view.
struct KLDatiArticoliATP {
    KL_RECORD_VALUES(KL_COLONNE_ATP)
    KL_RECORD_COPY(KL_COLONNE_ATP)
};
struct KLDatiArticoliMRP {
    KL_RECORD_VALUES(KL_COLONNE_MRP)
    KL_RECORD_COPY(KL_COLONNE_MRP)
};
struct KLDatiArticoliEsp {
    KL_RECORD_VALUES(KL_COLONNE_ESP)
    KL_RECORD_COPY(KL_COLONNE_ESP)
};
struct KLDatiArticoliMag {
    KL_RECORD_VALUES(KL_COLONNE_MAG)
    KL_RECORD_COPY(KL_COLONNE_MAG)
};
struct KLDatiArticoliOrd {
    KL_RECORD_VALUES(KL_COLONNE_ORD)
    KL_RECORD_COPY(KL_COLONNE_ORD)
};
struct KLDatiArticoliCol {
    KL_RECORD_VALUES(KL_COLONNE_COL)
    KL_RECORD_COPY(KL_COLONNE_COL)
};
