#pragma once
// One row of the time query of an operation, as the cycle-time manager loads it
// (TKLCICTemGestore::CaricaTempi) and as the cycles of a tree keep it (TKLCicloLetture).
#include "platform/rtl/DateTime.h"

#include <string>

// One row of the time query (text columns null read as empty, numbers as 0; the flags say
// which of the optional columns were null).
struct TKLCICTemRigaQuery {
    std::string c_tempo, c_lavorazione, c_centro_lavoro, c_risorsa, c_articolo, c_raggr_art_tempo, c_scheda;
    double tempo_attrezzaggio = 0, tempo_setup = 0, tempo_macchina = 0, tempo_uomo = 0;
    int n_addetti = 0;
    double n_qta_pezzi_per_tempo = 0, n_prezzo_lav_esterna = 0;
    bool n_da_nullo = true;
    double n_da = 0, n_a = 0;
    std::string c_formula;
    double tempo_attrezzaggio_articolo = 0, tempo_setup_articolo = 0, tempo_macchina_articolo = 0,
           tempo_uomo_articolo = 0;
    int n_addetti_articolo = 0;
    double n_qta_pezzi_per_tempo_articolo = 0, n_prezzo_lav_esterna_articolo = 0;
    std::string c_famiglia, c_modello;
    int n_inc_var_lav = 0, n_inc_atomica = 0;
    bool c_categoria_nullo = true;
    std::string c_categoria, c_valore;
    int fg_operatore_not = 0, fg_significativo = 0;
    std::string c_formula_att, c_formula_setup, c_formula_uomo, c_formula_macchina;
    std::string c_raggr_lavorazione;
    int fg_calcolo_tempi = 0;
    rtl::TDateTime dt_inizio_validita = 0;
};
