#include "pricing/TKLRigaPerSostituzioni.h"

#include "core/Rounding.h"
#include "core/TKLBFGestoreDettaglioPrezzi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumberText.h"
#include "pricing/TKLGestoreSostituzioniBase.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

TKLRigaPerSostituzioni* TKLListaRigaPerSostituzioni::GetRigadaIdx(int PIdx) const {
    if (PIdx < 0 || PIdx >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(PIdx) + ")");
    return FRighe[static_cast<size_t>(PIdx)];
}

TKLRigaPerSostituzioni::TKLRigaPerSostituzioni(TKLGestoreSostituzioniBase* PGestore,
                                               TKLGestoreRigaPerSostituzioni* PGestoreRiga)
    : TObjectW9MTest(PGestore->GestoreConnessioni()), FOBJGestore(PGestore), FOBJGestoreRiga(PGestoreRiga) {}

std::string TKLRigaPerSostituzioni::Chiave() const {
    return std::to_string(Fn_riga) + "-" + std::to_string(Fn_progressivo) + "-" +
           std::to_string(Fn_sequenza_esploso);
}

void TKLRigaPerSostituzioni::Imposta(const CompositionRowInput& p) {
    Fn_riga = p.Pn_riga;
    Fn_progressivo = p.Pn_progressivo;
    Fn_progressivo_riga_padre = p.Pn_progressivo_riga_padre;
    Fn_sequenza_esploso = p.Pn_sequenza_esploso;
    Fn_sequenza_esploso_padre = p.Pn_sequenza_esploso_padre;
    Fn_prezzo_listino = Fn_prezzo_listino_old = p.Pn_prezzo_listino;
    Fn_sovrapprezzo_listino = Fn_sovrapprezzo_listino_old = p.Pn_sovrapprezzo_listino;
    Fn_sovrapprezzo_fuori_misura = Fn_sovrapprezzo_fuori_misura_old = Fn_sovrapprezzo_fuori_misura_OldValue =
        p.Pn_sovrapprezzo_fuori_misura;
    Fn_qta = Fn_qta_riga = p.Pn_qta_riga;
    Ffg_sovrapprezzo_modificabile = Ffg_sovrapprezzo_modificabile_old = p.Pfg_sovrapprezzo_modificabile;
    Ffg_annullata = p.Pfg_annullata;
    Ffg_riga_omaggio = p.Pfg_riga_omaggio;
    Ffg_riga_in_fattura = p.Pfg_riga_in_fattura;
    Ffg_calcolo_prezzo_vendita = p.Pfg_calcolo_prezzo_vendita;
    Fc_articolo = p.Pc_articolo;
    Fc_prog_esploso = p.Pc_prog_esploso;
    Fc_alias_ciclo = p.Pc_alias_ciclo;
    Ffg_provenienza = p.Pfg_provenienza;
    // The net passed in is kept apart; the nets are computed afresh.
    Fn_prezzo_netto_totale_old = p.Pn_prezzo_netto_totale;
    Fn_prezzo_netto_totale = 0.0;
    Fn_prezzo_netto_unitario = 0.0;
    Ffg_arrotonda_prezzo_netto = p.Pfg_arrotonda_prezzo_netto;
    Fn_cifre_prezzo_netto = p.Pn_cifre_prezzo_netto;
    Ffg_non_scontato = Ffg_non_scontato_old = p.Pfg_non_scontato;
    Fpc_sconto_1 = Fpc_sconto_1_old = p.Ppc_sconto_1;
    Fpc_sconto_2 = Fpc_sconto_2_old = p.Ppc_sconto_2;
    Fpc_sconto_3 = Fpc_sconto_3_old = p.Ppc_sconto_3;
    Fpc_sconto_4 = Fpc_sconto_4_old = p.Ppc_sconto_4;
    Fpc_sconto_5 = Fpc_sconto_5_old = p.Ppc_sconto_5;
    Ffg_prezzo_netto_da_figli = Ffg_prezzo_netto_da_figli_old = p.Pfg_prezzo_netto_da_figli;
    Fc_campagna = p.Pc_campagna;
    Fn_progressivo_campagna = p.Pn_progressivo_campagna;
    Fc_sconto_1 = Fc_sconto_1_old = p.Pc_sconto_1;
    Fc_sconto_2 = Fc_sconto_2_old = p.Pc_sconto_2;
    Fc_sconto_3 = Fc_sconto_3_old = p.Pc_sconto_3;
    Fc_sconto_4 = Fc_sconto_4_old = p.Pc_sconto_4;
    Fc_sconto_5 = Fc_sconto_5_old = p.Pc_sconto_5;
    Ffg_riga_ordine = p.Pfg_riga_ordine;
    Ffg_riga_per_multilivello = p.Pfg_riga_per_multilivello;
    Ffg_prezzo_listino_escluso = p.Pfg_prezzo_listino_escluso;
    Ffg_calcolo_in_sostituzione = p.Pfg_calcolo_in_sostituzione;
    Ffg_esente_fattura = p.Pfg_esente_fattura;
    Ffg_classe_importanza = p.Pfg_classe_importanza;
    Fpc_iva_ordcli = p.Ppc_iva_ordcli;
    Ffg_includi_righe_con_campagna = p.Pfg_includi_righe_con_campagna;
    Ffg_inclusi_spese_perc = p.Pfg_inclusi_spese_perc;
    Ffg_stato_riga = p.Pfg_stato_riga;
    Ffg_riga_a_storno = p.Pfg_riga_a_storno;
    Fn_progressivo_storno = p.Pn_progressivo_storno;
    // What the details and the composition derive starts at 0.
    Fn_prezzo_totale_grafica = Fn_prezzo_listino_grafica = Fn_sovrapprezzo_listino_grafica =
        Fn_sovrapprezzo_fuori_misura_grafica = 0.0;
    Ffg_tipo_prezzo_grafica = Ffg_tipo_prezzo_netto_grafica = 0;
    Fn_prezzo_netto_totale_grafica = 0.0;
    Fn_prezzo_listino_corrente = Fn_sovrapprezzo_listino_corrente = 0.0;
    Fn_prezzo_listino_imposto = Fn_sovrapprezzo_listino_imposto = 0.0;
    Fn_sovrapprezzo_fuori_misura_imposto = 0.0;
    Fn_sovrapprezzo_fuori_misura_corrente = 0.0;
    Fn_prezzo_listino_imposto_attuale = Fn_sovrapprezzo_listino_imposto_attuale = 0.0;
    Ffg_variazione_manuale = 0;
}

namespace {

// Fills a record from a detail.
void Riempi(TRRigaDettaglioPrezzi& R, const CompositionDetailInput& d) {
    R.fg_presente = true;
    R.c_dettaglio_prezzi = d.Pc_dettaglio_prezzi;
    R.fg_tipo = d.Pfg_tipo;
    R.n_ordinamento = d.Pn_ordinamento;
    R.n_valore = d.Pn_valore;
    R.n_valore_condizione = d.Pn_valore_condizione;
    R.n_valore_manuale = d.Pn_valore_manuale;
    R.n_valore_imponibile = d.Pn_valore_imponibile;
    R.fg_modificato_manualmente = d.Pfg_modificato_manualmente;
    R.fg_regola_calcolo = d.Pfg_regola_calcolo;
    R.c_chiave = d.Pc_campo_chiave;
}

} // namespace

const TRRigaDettaglioPrezzi& TKLRigaPerSostituzioni::DetailOfKind(int kind) const {
    for (const TRRigaDettaglioPrezzi& R : keptDetails_)
        if (R.fg_tipo == kind) return R;
    static const TRRigaDettaglioPrezzi nessuno;
    return nessuno;
}

void TKLRigaPerSostituzioni::KeepDetail(const CompositionDetailInput& d) {
    for (TRRigaDettaglioPrezzi& R : keptDetails_)
        if (R.fg_tipo == d.Pfg_tipo) return Riempi(R, d);
    Riempi(keptDetails_.emplace_back(), d);
}

void TKLRigaPerSostituzioni::AggiungiSovrapprezzoManuale(const CompositionDetailInput& d) {
    Fn_sovrapprezzo_fuori_misura_corrente = Fn_sovrapprezzo_fuori_misura_corrente + d.Pn_valore_condizione;
    Fn_sovrapprezzo_fuori_misura_manuale = Fn_sovrapprezzo_fuori_misura_corrente;
    if (d.Pfg_modificato_manualmente == 1) Ffg_variazione_manuale = 1;
}

void TKLRigaPerSostituzioni::ImpostaDettaglioPrezzo(const CompositionDetailInput& d) {
    // The value the price fields take.
    const double v = d.Pn_valore_condizione;
    switch (d.Pfg_tipo) {
    case tdpPrezzoListinoCorrente:
        Fn_prezzo_listino_corrente = v;
        break;
    case tdpSovrapprezzoListinoCorrente:
        Fn_sovrapprezzo_listino_corrente = v;
        break;
    case tdpPrezzoListinoImposto:
        Fn_prezzo_listino_imposto = v;
        KeepDetail(d);
        break;
    case tdpSovrapprezzoListinoImposto:
        Fn_sovrapprezzo_listino_imposto = v;
        KeepDetail(d);
        break;
    case tdpSovrapprezzoManualeImposto:
        Fn_sovrapprezzo_fuori_misura_imposto = v;
        KeepDetail(d);
        break;
    case tdpSovrapprezzoManuale:
        AggiungiSovrapprezzoManuale(d);
        KeepDetail(d);
        break;
    case tdpSovrapprezzoCampagna:
        AggiungiSovrapprezzoManuale(d);
        Ffg_regola_calcolo_campagna = d.Pfg_regola_calcolo;
        Fn_prezzo_campagna = d.Pfg_regola_calcolo == 3 ? v : d.Pn_valore;
        break;
    case tdpSovrapprezzoManualeVarianti:
        AggiungiSovrapprezzoManuale(d);
        break;
    case tdpIva:
        Fn_importo_iva = v;
        KeepDetail(d);
        break;
    case tdpPrezzoEsterno:
        Fn_prezzo_totale_grafica = v;
        Ffg_tipo_prezzo_grafica = d.Pfg_regola_calcolo;
        if (d.Pfg_regola_calcolo == 2) {
            Fn_prezzo_listino_grafica = d.Pn_valore;
            Fn_sovrapprezzo_listino_grafica = v;
            Fn_sovrapprezzo_fuori_misura_grafica = d.Pn_valore_manuale;
            Fn_prezzo_totale_grafica = d.Pn_valore_manuale + v + d.Pn_valore;
        }
        // A total fixed by the graphic configurator is not the sum of the children's nets.
        if (Fn_prezzo_totale_grafica != 0 && Ffg_prezzo_netto_da_figli == 1) Ffg_prezzo_netto_da_figli = 0;
        break;
    case tdpPrezzoNettoEsterno:
        Ffg_tipo_prezzo_netto_grafica = 1;
        Fn_prezzo_netto_totale_grafica = d.Pn_valore;
        break;
    case tdpPrezzoListinoMasterCorrente:
        Fn_prezzo_listino_corrente_attuale = v;
        break;
    case tdpSovrapprezzoListinoMasterCorrente:
        Fn_sovrapprezzo_listino_corrente_attuale = v;
        break;
    case tdpPrezzoListinoMasterImposto:
        Fn_prezzo_listino_imposto_attuale = v;
        KeepDetail(d);
        break;
    case tdpSovrapprezzoListinoMasterImposto:
        Fn_sovrapprezzo_listino_imposto_attuale = v;
        KeepDetail(d);
        break;
    case tdpPrezzoListinoMaster:
        Fn_prezzo_listino_attuale = v;
        // Rules from 10 up are the composition rule (rule - 10) in substitution.
        Ffg_prezzo_listino_escluso_attuale = d.Pfg_regola_calcolo;
        Ffg_calcolo_in_sostituzione_attuale = 0;
        if (d.Pfg_regola_calcolo >= 10) {
            Ffg_prezzo_listino_escluso_attuale = d.Pfg_regola_calcolo - 10;
            Ffg_calcolo_in_sostituzione_attuale = 1;
        }
        KeepDetail(d);
        break;
    case tdpSovrapprezzoListinoMaster:
        Fn_sovrapprezzo_listino_attuale = v;
        KeepDetail(d);
        break;
    case tdpPrezzoListinoDeltaPuntiCorrente:
        Fn_prezzo_listino_corrente_delta_punti = v;
        break;
    case tdpSovrapprezzoListinoDeltaPuntiCorrente:
        Fn_sovrapprezzo_listino_corrente_delta_punti = v;
        break;
    case tdpPrezzoListinoDeltaPuntiImposto:
        Fn_prezzo_listino_imposto_delta_punti = v;
        KeepDetail(d);
        break;
    case tdpSovrapprezzoListinoDeltaPuntiImposto:
        Fn_sovrapprezzo_listino_imposto_delta_punti = v;
        KeepDetail(d);
        break;
    case tdpPrezzoListinoDeltaPunti:
        Fn_prezzo_listino_delta_punti = v;
        KeepDetail(d);
        break;
    case tdpSovrapprezzoListinoDeltaPunti:
        Fn_sovrapprezzo_listino_delta_punti = v;
        KeepDetail(d);
        break;
    default:
        if (d.Pfg_tipo >= tdpSconto1 && d.Pfg_tipo <= tdpSconto10) {
            KeepDetail(d);
        } else if (d.Pfg_tipo >= tdpPrimoPersonalizzato) {
            TRigaDettaglioPrezzi& p = FListaPersonalizzati.emplace_back();
            Riempi(p.DettaglioPrezzi, d);
            p.Fds_dettaglio = d.Pds_dettaglio;
        }
        break;
    }
}

// ---- values of the composition

double TKLRigaPerSostituzioni::TotaleLordo() const {
    if (Annullata()) return 0.0;
    return Fn_prezzo_listino + Fn_sovrapprezzo_listino + Fn_sovrapprezzo_fuori_misura;
}

double TKLRigaPerSostituzioni::TotaleListino() const {
    if (Annullata()) return 0.0;
    return Fn_prezzo_listino + Fn_sovrapprezzo_listino;
}

double TKLRigaPerSostituzioni::TotaleLordoFigli() const {
    if (Fn_qta == 0) return 0.0;
    double totale = 0.0;
    for (const TKLRigaPerSostituzioni* K : FListaRigaFigli)
        totale = totale + K->TotaleLordo() * K->Fn_qta / Fn_qta;
    return totale;
}

bool TKLRigaPerSostituzioni::ConsideraPrezzoProprio(bool PConValore) const {
    const int32_t regola = Ffg_prezzo_listino_escluso;
    const double proprio = Fn_prezzo_listino_corrente + Fn_sovrapprezzo_listino_corrente;
    if (!PConValore) return regola == 0 || regola == 4 || (regola == 3 && Radice());
    switch (regola) {
    case 0:
        return proprio != 0;
    case 3:
        return Radice() && proprio != 0;
    case 4:
        return Radice() ? proprio != 0 : Fn_sovrapprezzo_listino_corrente != 0;
    default:
        return false;
    }
}

bool TKLRigaPerSostituzioni::UsaPrezzoProprio() const {
    if (Radice()) return true;
    for (const TKLRigaPerSostituzioni* r = this; r != nullptr; r = r->FNodoPadre)
        if (r->Ffg_stato_riga == 2) return true;
    return false;
}

int TKLRigaPerSostituzioni::RegolaEffettiva(int32_t regola) const {
    switch (regola) {
    case 3:
        return Radice() ? 0 : 1;
    case 4:
        return Radice() ? 0 : 4;
    case 5:
        return UsaPrezzoProprio() ? 0 : 1;
    default:
        return regola;
    }
}

double TKLRigaPerSostituzioni::PrezzoNetto(double PPrezzo, double PSovrapprezzo, double PFuoriMisura,
                                           double PQta, bool PSconti) const {
    const TKLGestoreSostituzioniBase& g = *FOBJGestore;
    const double nessuno[5] = {0, 0, 0, 0, 0};
    if (!PSconti)
        return g.CalcolaRigaOrdinePrezzoNetto(Ffg_arrotonda_prezzo_netto, Fn_cifre_prezzo_netto, PPrezzo,
                                              PSovrapprezzo, PFuoriMisura, PQta, 1, nessuno, nessuno);
    const double testata[5] = {g.Fpc_sconto_1_t, g.Fpc_sconto_2_t, g.Fpc_sconto_3_t, g.Fpc_sconto_4_t,
                               g.Fpc_sconto_5_t};
    const double riga[5] = {Fpc_sconto_1, Fpc_sconto_2, Fpc_sconto_3, Fpc_sconto_4, Fpc_sconto_5};
    return g.CalcolaRigaOrdinePrezzoNetto(Ffg_arrotonda_prezzo_netto, Fn_cifre_prezzo_netto, PPrezzo,
                                          PSovrapprezzo, PFuoriMisura, PQta, Ffg_non_scontato, testata, riga);
}

// ---- the recomputation

void TKLRigaPerSostituzioni::PreparaPrezziDaFigli() {
    const bool nettoDaFigli = Ffg_prezzo_netto_da_figli == 1 && Ffg_non_scontato == 1 && HaFigli();
    if (nettoDaFigli && ConsideraPrezzoProprio(true) && SpostaPrezzoSuFoglia()) {
        Fn_prezzo_listino_corrente = 0.0;
        Fn_sovrapprezzo_listino_corrente = 0.0;
    }
    for (TKLRigaPerSostituzioni* K : FListaRigaFigli)
        K->PreparaPrezziDaFigli();
    const int32_t campagna = Ffg_regola_calcolo_campagna;
    if (nettoDaFigli && (campagna == 1 || campagna == 3 || campagna == 5) && Fn_prezzo_campagna != 0) {
        // The subtree is composed here to weigh the children and composed again with its top
        // row; a composing row takes its children's out-of-size surcharges into its own, so the
        // own ones are put back after this composition, lest the next one count the children's
        // twice.
        std::vector<std::pair<TKLRigaPerSostituzioni*, double>>& propri = FOBJGestore->FFuoriMisuraPropri;
        propri.clear();
        RaccogliFuoriMisuraPropri(propri);
        Componi(false);
        for (const auto& [r, fc] : propri)
            r->Fn_sovrapprezzo_fuori_misura_corrente = fc;
        double importo = Fn_prezzo_campagna;
        if (campagna == 5) importo = Fn_prezzo_campagna - TotaleListino();
        Fn_sovrapprezzo_fuori_misura_corrente = 0.0;
        Fn_sovrapprezzo_fuori_misura_manuale = 0.0;
        Fn_sovrapprezzo_fuori_misura = 0.0;
        ControllaImporto(importo);
        Ripartisci(true, importo, true, false);
    }
}

void TKLRigaPerSostituzioni::RaccogliFuoriMisuraPropri(
    std::vector<std::pair<TKLRigaPerSostituzioni*, double>>& PLista) {
    for (TKLRigaPerSostituzioni* K : FListaRigaFigli) {
        PLista.emplace_back(K, K->Fn_sovrapprezzo_fuori_misura_corrente);
        K->RaccogliFuoriMisuraPropri(PLista);
    }
}

bool TKLRigaPerSostituzioni::ComponeFuoriMisuraDaFigli() const {
    const int regola = RegolaEffettiva(Ffg_prezzo_listino_escluso);
    return regola == 0 || regola == 1 || regola == 4;
}

TKLRigaPerSostituzioni* TKLRigaPerSostituzioni::PrimaFogliaPrezzabile() {
    for (TKLRigaPerSostituzioni* K : FListaRigaFigli) {
        if (K->HaFigli()) {
            if (TKLRigaPerSostituzioni* L = K->PrimaFogliaPrezzabile()) return L;
        } else if (!K->Annullata() && K->Fn_qta != 0) {
            return K;
        }
    }
    return nullptr;
}

bool TKLRigaPerSostituzioni::SpostaPrezzoSuFoglia() {
    if (Fn_qta == 0) return false;
    TKLRigaPerSostituzioni* L = PrimaFogliaPrezzabile();
    if (L == nullptr) return false;
    L->Fn_prezzo_listino_corrente =
        L->Fn_prezzo_listino_corrente + Fn_prezzo_listino_corrente * Fn_qta / L->Fn_qta;
    L->Fn_sovrapprezzo_listino_corrente =
        L->Fn_sovrapprezzo_listino_corrente + Fn_sovrapprezzo_listino_corrente * Fn_qta / L->Fn_qta;
    return true;
}

// The imposed prices (the children's shares), the master-list values and the VAT, cleared before
// the computation.
void TKLRigaPerSostituzioni::AzzeraImposti() {
    Fn_prezzo_listino_imposto = 0.0;
    Fn_sovrapprezzo_listino_imposto = 0.0;
    Fn_prezzo_listino_attuale = 0.0;
    Fn_sovrapprezzo_listino_attuale = 0.0;
    Fn_prezzo_listino_imposto_attuale = 0.0;
    Fn_sovrapprezzo_listino_imposto_attuale = 0.0;
    Fn_prezzo_listino_imposto_delta_punti = 0.0;
    Fn_sovrapprezzo_listino_imposto_delta_punti = 0.0;
    Fn_sovrapprezzo_fuori_misura_imposto = 0.0;
    Fn_importo_iva = 0.0;
}

// Computes each child's prices (children first) and adds its share by quantity to this row's
// imposed prices; L0 and L1 receive the children's out-of-size surcharges and unit nets.
void TKLRigaPerSostituzioni::SommaPrezziFigli(double& L0, double& L1, bool PCompleta) {
    const double q = Fn_qta;
    for (TKLRigaPerSostituzioni* K : FListaRigaFigli) {
        K->Componi(PCompleta);
        if (q == 0 || K->Annullata()) continue;
        const double qk = K->Fn_qta;
        Fn_prezzo_listino_imposto = Fn_prezzo_listino_imposto + K->Fn_prezzo_listino * qk / q;
        Fn_sovrapprezzo_listino_imposto =
            Fn_sovrapprezzo_listino_imposto + K->Fn_sovrapprezzo_listino * qk / q;
        L0 = L0 + K->Fn_sovrapprezzo_fuori_misura_corrente * qk / q;
        L1 = L1 + K->Fn_prezzo_netto_unitario * qk / q;
        Fn_prezzo_listino_imposto_attuale =
            Fn_prezzo_listino_imposto_attuale + K->Fn_prezzo_listino_attuale * qk / q;
        Fn_sovrapprezzo_listino_imposto_attuale =
            Fn_sovrapprezzo_listino_imposto_attuale + K->Fn_sovrapprezzo_listino_attuale * qk / q;
        Fn_prezzo_listino_imposto_delta_punti =
            Fn_prezzo_listino_imposto_delta_punti + K->Fn_prezzo_listino_delta_punti * qk / q;
        Fn_sovrapprezzo_listino_imposto_delta_punti =
            Fn_sovrapprezzo_listino_imposto_delta_punti + K->Fn_sovrapprezzo_listino_delta_punti * qk / q;
    }
}

// Composition by rule (any other rule leaves the prices as they are); L0: the children's
// out-of-size surcharges.
void TKLRigaPerSostituzioni::ComponiPrezziPerRegola(double L0) {
    double& Fc = Fn_sovrapprezzo_fuori_misura_corrente;
    switch (RegolaEffettiva(Ffg_prezzo_listino_escluso)) {
    case 0: // own and children
        Fn_prezzo_listino = Fn_prezzo_listino_corrente + Fn_prezzo_listino_imposto;
        Fn_sovrapprezzo_listino = Fn_sovrapprezzo_listino_corrente + Fn_sovrapprezzo_listino_imposto;
        Fn_sovrapprezzo_fuori_misura = Fc + L0;
        Fc = Fn_sovrapprezzo_fuori_misura;
        Fn_prezzo_listino_delta_punti =
            Fn_prezzo_listino_corrente_delta_punti + Fn_prezzo_listino_imposto_delta_punti;
        Fn_sovrapprezzo_listino_delta_punti =
            Fn_sovrapprezzo_listino_corrente_delta_punti + Fn_sovrapprezzo_listino_imposto_delta_punti;
        break;
    case 1: // children only
        Fn_prezzo_listino = Fn_prezzo_listino_imposto;
        Fn_sovrapprezzo_listino = Fn_sovrapprezzo_listino_imposto;
        Fn_sovrapprezzo_fuori_misura = Fc + L0;
        Fc = Fn_sovrapprezzo_fuori_misura;
        Fn_prezzo_listino_delta_punti = Fn_prezzo_listino_imposto_delta_punti;
        Fn_sovrapprezzo_listino_delta_punti = Fn_sovrapprezzo_listino_imposto_delta_punti;
        break;
    case 2: // own only
        Fn_prezzo_listino = Fn_prezzo_listino_corrente;
        Fn_sovrapprezzo_listino = Fn_sovrapprezzo_listino_corrente;
        Fn_sovrapprezzo_fuori_misura = Fc;
        Fn_prezzo_listino_delta_punti = Fn_prezzo_listino_corrente_delta_punti;
        Fn_sovrapprezzo_listino_delta_punti = Fn_sovrapprezzo_listino_corrente_delta_punti;
        break;
    case 4: // a child row: the children's price, its own surcharge and theirs
        Fn_prezzo_listino = Fn_prezzo_listino_imposto;
        Fn_sovrapprezzo_listino = Fn_sovrapprezzo_listino_corrente + Fn_sovrapprezzo_listino_imposto;
        Fn_sovrapprezzo_fuori_misura = Fc + L0;
        Fc = Fn_sovrapprezzo_fuori_misura;
        Fn_prezzo_listino_delta_punti = Fn_prezzo_listino_imposto_delta_punti;
        Fn_sovrapprezzo_listino_delta_punti =
            Fn_sovrapprezzo_listino_corrente_delta_punti + Fn_sovrapprezzo_listino_imposto_delta_punti;
        break;
    default:
        break;
    }
}

// Master-list values by their own rule (any other rule leaves them at 0).
void TKLRigaPerSostituzioni::ComponiPrezziAttuali() {
    switch (RegolaEffettiva(Ffg_prezzo_listino_escluso_attuale)) {
    case 0:
        Fn_prezzo_listino_attuale = Fn_prezzo_listino_corrente_attuale + Fn_prezzo_listino_imposto_attuale;
        Fn_sovrapprezzo_listino_attuale =
            Fn_sovrapprezzo_listino_corrente_attuale + Fn_sovrapprezzo_listino_imposto_attuale;
        break;
    case 1:
        Fn_prezzo_listino_attuale = Fn_prezzo_listino_imposto_attuale;
        Fn_sovrapprezzo_listino_attuale = Fn_sovrapprezzo_listino_imposto_attuale;
        break;
    case 2:
        Fn_prezzo_listino_attuale = Fn_prezzo_listino_corrente_attuale;
        Fn_sovrapprezzo_listino_attuale = Fn_sovrapprezzo_listino_corrente_attuale;
        break;
    case 4:
        Fn_prezzo_listino_attuale = Fn_prezzo_listino_imposto_attuale;
        Fn_sovrapprezzo_listino_attuale =
            Fn_sovrapprezzo_listino_corrente_attuale + Fn_sovrapprezzo_listino_imposto_attuale;
        break;
    default:
        break;
    }
}

// Prices fixed by the graphic configurator.
void TKLRigaPerSostituzioni::ApplicaPrezziGrafica() {
    double& Fc = Fn_sovrapprezzo_fuori_misura_corrente;
    if (Ffg_tipo_prezzo_grafica == 2) {
        Fn_prezzo_listino = Fn_prezzo_listino_grafica;
        Fn_sovrapprezzo_listino = Fn_sovrapprezzo_listino_grafica;
        Fn_sovrapprezzo_fuori_misura = Fn_sovrapprezzo_fuori_misura_grafica;
    } else if (Fn_prezzo_totale_grafica != 0) {
        if (Ffg_tipo_prezzo_grafica == 0) {
            Fn_sovrapprezzo_fuori_misura = Fn_prezzo_totale_grafica;
            Fc = Fn_sovrapprezzo_fuori_misura;
        } else if (Ffg_tipo_prezzo_grafica == 1 && TotaleLordo() != Fn_prezzo_totale_grafica) {
            // The out-of-size surcharge makes up the difference to the graphic total: taken
            // without the surcharge the row had, so that the row totals the graphic total.
            Fn_sovrapprezzo_fuori_misura = 0.0;
            Fn_sovrapprezzo_fuori_misura = Fn_prezzo_totale_grafica - TotaleLordo();
            Fc = Fn_sovrapprezzo_fuori_misura;
        }
    }
}

// Gross rounding of invoice rows (the out-of-size surcharge is not rounded).
void TKLRigaPerSostituzioni::ArrotondaLordiFattura() {
    const int32_t arrotonda = FOBJGestore->Ffg_arrotonda_prezzo_lordo;
    if (Ffg_riga_in_fattura == 1 && (arrotonda == 1 || arrotonda == 2 || arrotonda == 3)) {
        Fn_prezzo_listino = FOBJGestore->ArrotondaPrezzoLordo(Fn_prezzo_listino);
        Fn_sovrapprezzo_listino = FOBJGestore->ArrotondaPrezzoLordo(Fn_sovrapprezzo_listino);
        Fn_prezzo_listino_attuale = FOBJGestore->ArrotondaPrezzoLordo(Fn_prezzo_listino_attuale);
        Fn_sovrapprezzo_listino_attuale = FOBJGestore->ArrotondaPrezzoLordo(Fn_sovrapprezzo_listino_attuale);
    }
}

// The nets: from the children's (L1: their unit nets) when the row takes its net from them, else
// the row's own; a net fixed by the graphic configurator wins.
void TKLRigaPerSostituzioni::CalcolaNettiRiga(double L1, bool PCompleta) {
    double& Fc = Fn_sovrapprezzo_fuori_misura_corrente;
    if (Ffg_prezzo_netto_da_figli == 1 && HaFigli()) {
        if (Ffg_regola_calcolo_campagna == 4) {
            Fc = 0.0;
            Fn_sovrapprezzo_fuori_misura_manuale = 0.0;
            Fn_sovrapprezzo_fuori_misura = 0.0;
            Fn_sovrapprezzo_fuori_misura = Fn_prezzo_campagna - TotaleLordo();
            Fc = Fn_sovrapprezzo_fuori_misura;
        } else {
            // The net is the sum of the children's: the out-of-size surcharge makes up the rest.
            Fn_sovrapprezzo_fuori_misura =
                L1 + Fn_sovrapprezzo_fuori_misura_manuale - Fn_prezzo_listino - Fn_sovrapprezzo_listino;
        }
        CalcolaNetti(false, PCompleta);
    } else {
        CalcolaNetti(true, PCompleta);
    }
    if (Ffg_tipo_prezzo_netto_grafica == 1) {
        Fn_prezzo_netto_totale = Fn_prezzo_netto_totale_grafica;
        Fn_prezzo_netto_unitario = PrezzoNetto(Fn_prezzo_netto_totale, 0, 0, 1, false);
    }
}

void TKLRigaPerSostituzioni::CalcolaPrezziRiga() {
    Componi(true);
}

void TKLRigaPerSostituzioni::Componi(bool PCompleta) {
    AzzeraImposti();
    double L0 = 0.0; // the children's out-of-size surcharges
    double L1 = 0.0; // the children's unit nets
    SommaPrezziFigli(L0, L1, PCompleta);
    // In substitution the children's list price replaces nothing (their surcharges still count).
    if (Ffg_calcolo_in_sostituzione == 1) Fn_prezzo_listino_imposto = 0.0;
    if (Ffg_calcolo_in_sostituzione_attuale == 1) Fn_prezzo_listino_imposto_attuale = 0.0;

    ComponiPrezziPerRegola(L0);
    ComponiPrezziAttuali();
    ApplicaPrezziGrafica();
    ArrotondaLordiFattura();
    CalcolaNettiRiga(L1, PCompleta);

    // VAT of invoice rows, not rounded.
    if (PCompleta && Ffg_riga_in_fattura == 1 && Ffg_esente_fattura == 0)
        Fn_importo_iva = Fn_prezzo_netto_totale * Fpc_iva_ordcli / 100;
}

void TKLRigaPerSostituzioni::AggiornaNettiRiga() {
    CalcolaNetti(true, true);
}

void TKLRigaPerSostituzioni::CalcolaNetti(bool PSconti, bool PCompleta) {
    const double P = Fn_prezzo_listino;
    const double S = Fn_sovrapprezzo_listino;
    const double F = Fn_sovrapprezzo_fuori_misura;
    if (!PCompleta) {
        Fn_prezzo_netto_unitario = PrezzoNetto(P, S, F, 1, PSconti);
        return;
    }
    // The net of the quantity first, then the unit's: the calculator keeps the values of the
    // last (the unit's). For one unit the two are one computation with the same arguments.
    Fn_prezzo_netto_totale = PrezzoNetto(P, S, F, Fn_qta, PSconti);
    Fn_prezzo_netto_unitario = Fn_qta == 1 ? Fn_prezzo_netto_totale : PrezzoNetto(P, S, F, 1, PSconti);
}

// ---- apportionment

void TKLRigaPerSostituzioni::RipartisciImporto(bool PForza, double PImporto) {
    if (Ffg_prezzo_listino_escluso != 2 && !PForza) return;
    ControllaImporto(PImporto);
    Ripartisci(PForza, PImporto, true, true);
}

void TKLRigaPerSostituzioni::ControllaImporto(double PImporto) const {
    if (!std::isfinite(PImporto))
        throw rtl::Exception("Row " + Chiave() + ": the amount to apportion is not a finite number");
}

void TKLRigaPerSostituzioni::Assegna(TKLRigaPerSostituzioni* K, bool PForza, double u, bool PNetti) {
    K->Fn_sovrapprezzo_fuori_misura = K->Fn_sovrapprezzo_fuori_misura + u;
    K->Fn_sovrapprezzo_fuori_misura_imposto = u;
    // The child's unit share goes on down its own subtree. The child keeps it as its own
    // out-of-size surcharge unless its children took it and it composes its out-of-size
    // surcharge from theirs, where it would count twice.
    const bool passata =
        (K->Ffg_prezzo_listino_escluso == 2 || PForza) && K->Ripartisci(PForza, u, false, PNetti);
    if (!passata || !K->ComponeFuoriMisuraDaFigli())
        K->Fn_sovrapprezzo_fuori_misura_corrente = K->Fn_sovrapprezzo_fuori_misura_corrente + u;
    if (PNetti) K->AggiornaNettiRiga();
}

bool TKLRigaPerSostituzioni::Ripartisci(bool PForza, double A, bool PObbligatoria, bool PNetti) {
    if (A == 0 || !HaFigli()) return false;
    const double q = Fn_qta;
    const int32_t D = FOBJGestore->Ffg_decimali;

    // Gives each child its unit share u, its part of the amount being u * w with w its quantity
    // over this row's. Each share but the last is `quota` (a share of A) rounded; the last child
    // with a quantity takes what is left, rounded to the decimals of the prices as the others
    // while its part then still comes within less than half a unit of the last decimal of the
    // rest. Where its quantity keeps a rounded unit share from that (a share of 3.33 for three
    // units carries 9.99 of a rest of 10), the share stays unrounded, so that the parts always
    // add up to A to the last decimal.
    const double mezzaUnita = 0.5 * PowerOfTen(-D) * (1 - 1e-6);
    // Over the children `scelto` takes, in their order (a share changes its child and the
    // child's subtree only, so what `scelto` and `quota` read of the others stays as it was).
    const auto distribuisci = [&](const auto& scelto, const auto& quota) {
        const TKLRigaPerSostituzioni* ultimo = nullptr;
        for (const TKLRigaPerSostituzioni* K : FListaRigaFigli)
            if (scelto(K) && K->Fn_qta != 0) ultimo = K;
        double sigma = 0.0;
        for (TKLRigaPerSostituzioni* K : FListaRigaFigli) {
            if (!scelto(K)) continue;
            double w = 0.0;
            double u = 0.0;
            if (K->Fn_qta != 0) {
                w = K->Fn_qta / q;
                if (K != ultimo) {
                    u = KLMoltiplicaArrotondato(D, 1, FOBJGestore->ArrotondaRipartizione(quota(K, w)));
                } else {
                    const double resto = (A - sigma) / w;
                    u = KLMoltiplicaArrotondato(D, 1, resto);
                    if (!(std::fabs(u * w - (A - sigma)) < mezzaUnita)) u = resto;
                }
            }
            sigma = sigma + u * w;
            if (u != 0) Assegna(K, PForza, u, PNetti);
        }
    };

    // By value, over the children whose gross total is not 0, when their total is not 0 (it is
    // not 0 only when q is not 0 and a chosen child has a quantity). The total is judged at the
    // decimals of the prices: totals that cancel out there (0.1, 0.2 and -0.3 add up to 5.55e-17)
    // are 0, and a division by what is left would give absurd shares.
    const auto conValore = [](const TKLRigaPerSostituzioni* K) { return K->TotaleLordo() != 0; };
    const bool scelti = std::any_of(FListaRigaFigli.begin(), FListaRigaFigli.end(), conValore);
    const double T2 = scelti ? TotaleLordoFigli() : 0.0;
    if (KLMoltiplicaArrotondato(D, 1, T2) != 0) {
        distribuisci(conValore, [&](const TKLRigaPerSostituzioni* K, double w) {
            return K->TotaleLordo() * K->Fn_qta * A / (w * T2 * q);
        });
        return true;
    }

    // Else by quantity, over the children that count (a cancelled or free row would lose its part).
    const auto conta = [](const TKLRigaPerSostituzioni* K) { return !K->Annullata(); };
    double Q = 0.0;
    for (const TKLRigaPerSostituzioni* K : FListaRigaFigli)
        if (conta(K)) Q = Q + K->Fn_qta;
    if (q == 0 || Q == 0) {
        if (!PObbligatoria) return false;
        throw rtl::EZeroDivide("Row " + Chiave() + ": the amount " + rtl::FloatToStr(A) +
                               " cannot be apportioned over its children: " +
                               (q == 0
                                    ? std::string("the row's quantity is 0")
                                    : std::string("the quantities of its children that count add up to 0")) +
                               " (division by zero)");
    }
    distribuisci(conta,
                 [&](const TKLRigaPerSostituzioni* K, double w) { return A * K->Fn_qta / (w * Q * q); });
    return true;
}
