#include "bom/TKLCicloFaseNodo.h"

#include "bom/KLAlbero.h"
#include "bom/TKLCICTemGestore.h"
#include "bom/TKLDistintaBaseNodo.h"

#include <utility>

// ---- the list of alternatives

TKLListaCicloFaseNodo::TKLListaCicloFaseNodo(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

TKLListaCicloFaseNodo::~TKLListaCicloFaseNodo() {
    for (auto& nodo : FNodi)
        nodo->DeleteFigli();
}

TKLCicloFaseNodo* TKLListaCicloFaseNodo::AddNodo() {
    FNodi.push_back(std::make_unique<TKLCicloFaseNodo>(FGestoreConnessioni));
    return FNodi.back().get();
}

TKLCicloFaseNodo* TKLListaCicloFaseNodo::GetNodo(int Pn_idx) const {
    return FNodi.at(static_cast<size_t>(Pn_idx)).get();
}

// ---- the node

TKLCicloFaseNodo::TKLCicloFaseNodo(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni),
      FOBJGestoreTempi(std::make_unique<TKLCICTemGestore>(PGestoreConnessioni)),
      FListaLavorazioniAlternative(std::make_unique<TKLListaCicloFaseNodo>(PGestoreConnessioni)),
      FListaCicliAlternativi(std::make_unique<TKLListaCicloFaseNodo>(PGestoreConnessioni)) {}

TKLCicloFaseNodo::~TKLCicloFaseNodo() = default;

TKLCicloFaseNodo* TKLCicloFaseNodo::New() {
    FNodo = new TKLCicloFaseNodo(FGestoreConnessioni);
    return FNodo;
}

TKLCicloFaseNodo* TKLCicloFaseNodo::AddFiglio(TKLCicloFaseNodo* Nodo) {
    TKLCicloFaseNodo* nuovo = New();
    AppendChild(Nodo, nuovo);
    return nuovo;
}

void TKLCicloFaseNodo::Delete() {
    UnlinkSibling(this);
    FreeSubtree(this);
}

void TKLCicloFaseNodo::DeleteFigli() {
    FreeChildren(this);
}

void TKLCicloFaseNodo::SetNodoDistinta(TObjectW9MTest* PNodoDistinta) {
    if (auto* nodo = dynamic_cast<TKLDistintaBaseNodo*>(PNodoDistinta)) FNodoDistinta = nodo;
}

int TKLCicloFaseNodo::n_sequenza_esploso() const {
    return FNodoDistinta->n_sequenza_esploso();
}

void TKLCicloFaseNodo::SetGestoreTempi(std::unique_ptr<TKLCICTemGestore> PGestore) {
    FOBJGestoreTempi = std::move(PGestore);
}

void TKLCicloFaseNodo::DescriviCalcoloTempi() {
    if (FOBJGestoreTempi->DatiCaricati()) ds_tempi = FOBJGestoreTempi->DescrizioneXML();
}

void TKLCicloFaseNodo::CopiaNodo(const TKLCicloFaseNodo& Nodo) {
    c_articolo_padre = Nodo.c_articolo_padre;
    c_scheda_padre = Nodo.c_scheda_padre;
    c_famiglia = Nodo.c_famiglia;
    c_modello = Nodo.c_modello;
    n_inc_esc_dim_padre = Nodo.n_inc_esc_dim_padre;
    c_fase = Nodo.c_fase;
    ds_fase = Nodo.ds_fase;
    n_operazione = Nodo.n_operazione;
    c_tempo = Nodo.c_tempo;
    ds_tempo = Nodo.ds_tempo;
    Setn_ordinamento(Nodo.n_ordinamento());
    Setds_aggiuntiva(Nodo.ds_aggiuntiva());
    Setc_fase_alternativa_a(Nodo.c_fase_alternativa_a());
    Setdt_inizio_validita(Nodo.dt_inizio_validita());
    Setdt_fine_validita(Nodo.dt_fine_validita());
    Setn_inc_esc(Nodo.n_inc_esc());
    Setn_inc_esc_modelli(Nodo.n_inc_esc_modelli());
    Setn_inc_esc_formula(Nodo.n_inc_esc_formula());
    Setn_inc_esc_dim(Nodo.n_inc_esc_dim());
    Fn_inc_esc_old = Nodo.Fn_inc_esc_old;
    Fn_inc_esc_modelli_old = Nodo.Fn_inc_esc_modelli_old;
    Fn_inc_esc_formula_old = Nodo.Fn_inc_esc_formula_old;
    Fn_inc_esc_dim_old = Nodo.Fn_inc_esc_dim_old;
    tipo_nodo = Nodo.tipo_nodo;
    NodoEsploso = Nodo.NodoEsploso;
    NodoVisualizzato = Nodo.NodoVisualizzato;
    Livello = Nodo.Livello;
    Setn_progressivo_fase(Nodo.n_progressivo_fase());
    fg_attiva_centri_lavoro_alternativi = Nodo.fg_attiva_centri_lavoro_alternativi;
    Setc_ciclo_alternativo(Nodo.c_ciclo_alternativo());
    Setcommento_fase(Nodo.commento_fase());
    Setdt_creazione_fase(Nodo.dt_creazione_fase());
    Setutente_creazione_fase(Nodo.utente_creazione_fase());
    Setdt_modifica_fase(Nodo.dt_modifica_fase());
    Setutente_modifica_fase(Nodo.utente_modifica_fase());
    n_sequenza_fase = Nodo.n_sequenza_fase;
    c_nota = Nodo.c_nota;
    if (Nodo.tipo_nodo == tyLavorazione || Nodo.tipo_nodo == tyMaterialeLavorazione) CopiaLavorazione(Nodo);
    // The copy ends with the other node's change marks, whatever the setters marked.
    Modificato = Nodo.Modificato;
    if (Nodo.tipo_nodo == tyLavorazione || Nodo.tipo_nodo == tyMaterialeLavorazione)
        LavModificata = Nodo.LavModificata;
}

void TKLCicloFaseNodo::CopiaLavorazione(const TKLCicloFaseNodo& Nodo) {
    Setn_inc_esc_lavorazione(Nodo.n_inc_esc_lavorazione());
    Setn_inc_esc_modelli_lavorazione(Nodo.n_inc_esc_modelli_lavorazione());
    Setn_inc_esc_formula_lavorazione(Nodo.n_inc_esc_formula_lavorazione());
    Setn_inc_esc_dim_lavorazione(Nodo.n_inc_esc_dim_lavorazione());
    EsisteIE_lav = Nodo.EsisteIE_lav;
    Setfg_legame_confermato_lav(Nodo.fg_legame_confermato_lav());
    Setcommento_lav(Nodo.commento_lav());
    c_part_program = Nodo.c_part_program;
    c_lavorazione = Nodo.c_lavorazione;
    ds_lavorazione = Nodo.ds_lavorazione;
    fg_tipo_lavorazione = Nodo.fg_tipo_lavorazione;
    fg_utilizzo_materiale = Nodo.fg_utilizzo_materiale;
    fg_ritorno_materiale = Nodo.fg_ritorno_materiale;
    c_risorsa_macchina = Nodo.c_risorsa_macchina;
    ds_risorsa_macchina = Nodo.ds_risorsa_macchina;
    c_risorsa_uomo = Nodo.c_risorsa_uomo;
    ds_risorsa_uomo = Nodo.ds_risorsa_uomo;
    c_centro_lavoro = Nodo.c_centro_lavoro;
    ds_centro_lavoro = Nodo.ds_centro_lavoro;
    Setdt_inizio_validita(Nodo.dt_inizio_validita());
    Setdt_fine_validita(Nodo.dt_fine_validita());
    tempo_attrezzaggio = Nodo.tempo_attrezzaggio;
    tempo_setup = Nodo.tempo_setup;
    tempo_uomo = Nodo.tempo_uomo;
    tempo_macchina = Nodo.tempo_macchina;
    n_addetti = Nodo.n_addetti;
    n_qta_pezzi_per_tempo = Nodo.n_qta_pezzi_per_tempo;
    n_prezzo_lav_esterna = Nodo.n_prezzo_lav_esterna;
    c_raggr_documento = Nodo.c_raggr_documento;
    c_raggr_lavorazione = Nodo.c_raggr_lavorazione;
    c_tempo = Nodo.c_tempo;
    ds_tempo = Nodo.ds_tempo;
    fg_tipo_part_program = Nodo.fg_tipo_part_program;
    fg_part_program_obbligatorio = Nodo.fg_part_program_obbligatorio;
    fg_part_program_in_lavorazione = Nodo.fg_part_program_in_lavorazione;
    c_articolo_componente_materiale = Nodo.c_articolo_componente_materiale;
    ds_estesa_articolo = Nodo.ds_estesa_articolo;
    n_sequenza_lavorazione = Nodo.n_sequenza_lavorazione;
    c_part_program_n = Nodo.c_part_program_n;
    pp_parametro_1 = Nodo.pp_parametro_1;
    pp_parametro_2 = Nodo.pp_parametro_2;
    Setc_script_ciclo(Nodo.c_script_ciclo());
    c_script_ciclo_lavorazione = Nodo.c_script_ciclo_lavorazione;
    c_fornitore = Nodo.c_fornitore;
    c_tipo_gestione = Nodo.c_tipo_gestione;
    fg_provenienza_preferenziale = Nodo.fg_provenienza_preferenziale;
    gg_rilascio = Nodo.gg_rilascio;
    gg_lead_time = Nodo.gg_lead_time;
    gg_lead_time_pianificazione = Nodo.gg_lead_time_pianificazione;
    gg_lead_time_controllo = Nodo.gg_lead_time_controllo;
    fg_tipo_gg_rilascio = Nodo.fg_tipo_gg_rilascio;
    fg_riporta_centro_su_articolo = Nodo.fg_riporta_centro_su_articolo;
    fg_chiudi_opn = Nodo.fg_chiudi_opn;
    fg_calcolo_lead_time = Nodo.fg_calcolo_lead_time;
}
