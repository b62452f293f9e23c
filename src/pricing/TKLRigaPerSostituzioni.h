#pragma once
// One row of an order-row composition: its prices as passed in, its price details, its place in
// the tree of its order row, and the composition of its prices from its children's
// (the engine, TKLGestoreSostituzioni, drives it; the row computes with what its base gives). Short names of
// the price fields used in the comments: P list price, S list surcharge, F out-of-size surcharge, q quantity;
// the suffixes c (own, "corrente"), i (imposed by the children, "imposto"), a (master list, "attuale") and dp
// (delta points) as in Pc, Si, Pa, Pcdp.
#include "core/TObjectW9.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class TKLGestoreSostituzioniBase;
class TKLGestoreRigaPerSostituzioni;
class TKLRigaPerSostituzioni;

// One price detail as a row keeps it.
struct TRRigaDettaglioPrezzi {
    std::string c_dettaglio_prezzi;
    int32_t fg_tipo = 0;
    int32_t n_ordinamento = 0;
    double n_valore = 0.0;
    double n_valore_condizione = 0.0;
    double n_valore_manuale = 0.0;
    double n_valore_imponibile = 0.0;
    int32_t fg_modificato_manualmente = 0;
    int32_t fg_regola_calcolo = 0;
    bool fg_presente = false; // the detail was supplied
    std::string c_chiave;
};

// A detail of a custom kind (1000 and up).
class TRigaDettaglioPrezzi : public TObjectW9 {
public:
    TRRigaDettaglioPrezzi DettaglioPrezzi;
    bool Ffg_assente = true;
    std::string Fds_dettaglio;
};

// What the caller gives for one row (every argument of AddRiga, by name).
struct CompositionRowInput {
    int32_t Pn_riga = 0;
    int32_t Pn_progressivo = 0;
    int32_t Pn_progressivo_riga_padre = 0;
    int32_t Pn_sequenza_esploso = 0;
    int32_t Pn_sequenza_esploso_padre = 0;
    double Pn_prezzo_listino = 0.0;
    double Pn_sovrapprezzo_listino = 0.0;
    double Pn_sovrapprezzo_fuori_misura = 0.0;
    double Pn_qta_riga = 0.0;
    int32_t Pfg_sovrapprezzo_modificabile = 0;
    int32_t Pfg_annullata = 0;
    int32_t Pfg_riga_omaggio = 0;
    int32_t Pfg_riga_in_fattura = 0;
    int32_t Pfg_calcolo_prezzo_vendita = 0;
    std::string Pc_articolo;
    std::string Pc_prog_esploso;
    std::string Pc_alias_ciclo;
    int32_t Pfg_provenienza = 0;
    double Pn_prezzo_netto_totale = 0.0;
    int32_t Pfg_arrotonda_prezzo_netto = 0;
    int32_t Pn_cifre_prezzo_netto = 0;
    int32_t Pfg_non_scontato = 0;
    double Ppc_sconto_1 = 0.0;
    double Ppc_sconto_2 = 0.0;
    double Ppc_sconto_3 = 0.0;
    double Ppc_sconto_4 = 0.0;
    double Ppc_sconto_5 = 0.0;
    int32_t Pfg_prezzo_netto_da_figli = 0;
    std::string Pc_campagna;
    int32_t Pn_progressivo_campagna = 0;
    std::string Pc_sconto_1;
    std::string Pc_sconto_2;
    std::string Pc_sconto_3;
    std::string Pc_sconto_4;
    std::string Pc_sconto_5;
    int32_t Pfg_riga_ordine = 0;
    int32_t Pfg_riga_per_multilivello = 0;
    int32_t Pfg_prezzo_listino_escluso = 0;
    int32_t Pfg_calcolo_in_sostituzione = 0;
    int32_t Pfg_esente_fattura = 0;
    int32_t Pfg_classe_importanza = 0;
    double Ppc_iva_ordcli = 0.0;
    int32_t Pfg_includi_righe_con_campagna = 0;
    int32_t Pfg_inclusi_spese_perc = 0;
    int32_t Pfg_stato_riga = 0;
    int32_t Pfg_riga_a_storno = 0;
    int32_t Pn_progressivo_storno = 0;
};

// What the caller gives for one price detail of a row (every argument of AddDettaglioRiga).
struct CompositionDetailInput {
    int32_t Pn_riga = 0;
    int32_t Pn_progressivo = 0;
    int32_t Pn_sequenza_esploso = 0;
    std::string Pc_dettaglio_prezzi;
    int32_t Pn_ordinamento = 0;
    double Pn_valore = 0.0;
    double Pn_valore_condizione = 0.0;
    double Pn_valore_manuale = 0.0;
    int32_t Pfg_modificato_manualmente = 0;
    int32_t Pfg_regola_calcolo = 0;
    int32_t Pfg_tipo = 0;
    std::string Pds_dettaglio;
    int32_t Pfg_scorpora = 0;
    int32_t Pfg_iva = 0;
    int32_t Pfg_sconto_finanziario = 0;
    std::string Pc_campo_chiave;
    double Pn_valore_imponibile = 0.0;
};

// An ordered list of rows that owns none of them: the rows of an order row (owned by their
// group), a row's children, the top rows.
class TKLListaRigaPerSostituzioni {
public:
    int Count() const { return static_cast<int>(FRighe.size()); }
    // The row at PIdx; rtl::EListError outside the list.
    TKLRigaPerSostituzioni* GetRigadaIdx(int PIdx) const;
    void Add(TKLRigaPerSostituzioni* PRiga) { FRighe.push_back(PRiga); }
    void Reserve(int PRighe) { FRighe.reserve(static_cast<size_t>(PRighe)); }
    void Clear() { FRighe.clear(); }
    bool Empty() const { return FRighe.empty(); }
    std::vector<TKLRigaPerSostituzioni*>::const_iterator begin() const { return FRighe.begin(); }
    std::vector<TKLRigaPerSostituzioni*>::const_iterator end() const { return FRighe.end(); }

private:
    std::vector<TKLRigaPerSostituzioni*> FRighe;
};

class TKLRigaPerSostituzioni : public TObjectW9MTest {
public:
    // A row of the engine's group: every number 0, every text empty, no detail present.
    TKLRigaPerSostituzioni(TKLGestoreSostituzioniBase* PGestore, TKLGestoreRigaPerSostituzioni* PGestoreRiga);

    // The row's key "n_riga-n_progressivo-n_sequenza_esploso".
    std::string Chiave() const;
    // Stores the values of a new row (the engine checked them).
    void Imposta(const CompositionRowInput& p);
    // Applies one price detail by its kind; a kind the row does not know is ignored.
    void ImpostaDettaglioPrezzo(const CompositionDetailInput& d);

    // ---- values of the composition
    bool Annullata() const { return Ffg_annullata == 1 || Ffg_riga_omaggio == 1; }
    bool Radice() const { return FNodoPadre == nullptr; }
    bool HaFigli() const { return !FListaRigaFigli.Empty(); }
    // P + S + F; 0 for a cancelled or free row.
    double TotaleLordo() const;
    // P + S; 0 for a cancelled or free row.
    double TotaleListino() const;
    // Sum of the children's TotaleLordo, each weighted by its quantity over this row's; 0 when
    // this row's quantity is 0.
    double TotaleLordoFigli() const;
    // Whether the row's own price counts under its composition rule (with PConValore, only when
    // that own price is not 0).
    bool ConsideraPrezzoProprio(bool PConValore) const;
    // True for a top row and for a row of which it or an ancestor has row state 2.
    bool UsaPrezzoProprio() const;

    // ---- the recomputation (over a tree the engine built)
    // The preparation pass of a top row: its own price moved down to a leaf, a campaign price
    // apportioned over the children. It leaves the nets of the rows it apportions over (and their
    // VAT) to the CalcolaPrezziRiga of the top row that follows it, which composes every row of
    // the tree again.
    void PreparaPrezziDaFigli();
    // Gives this row's own price to the first leaf that can take it; true when one did.
    bool SpostaPrezzoSuFoglia();
    // Composes this row's prices from its own and its children's (children first), then
    // graphic prices, gross rounding, nets and VAT.
    void CalcolaPrezziRiga();
    // The net of the row's quantity and of one unit, with the head and row discounts.
    void AggiornaNettiRiga();
    // Spreads PImporto (an amount per unit of this row) over the children as out-of-size
    // surcharge, by value (when the children's gross total is not 0 at the decimals of the
    // prices) or else by quantity, and on down their subtrees. Acts only under composition rule
    // 2 or with PForza. The parts always add up to the amount; an amount that no child can take
    // (no child with a quantity, or this row's quantity 0) raises rtl::EZeroDivide and changes
    // nothing.
    void RipartisciImporto(bool PForza, double PImporto);
    // Every value of the row that the recomputation writes, bound by reference: what a failed
    // recomputation puts back (with ValoriImposti, and the links of the tree, which building it
    // makes on rows not linked yet and a failure undoes). A value it comes to write goes here too.
    auto ValoriRicalcolati() {
        return std::tie(Fn_prezzo_listino, Fn_sovrapprezzo_listino, Fn_sovrapprezzo_fuori_misura,
                        Fn_prezzo_listino_corrente, Fn_sovrapprezzo_listino_corrente,
                        Fn_prezzo_listino_imposto, Fn_sovrapprezzo_listino_imposto,
                        Fn_sovrapprezzo_fuori_misura_imposto, Fn_sovrapprezzo_fuori_misura_corrente,
                        Fn_sovrapprezzo_fuori_misura_manuale, Fn_prezzo_netto_totale,
                        Fn_prezzo_netto_unitario, Fn_prezzo_listino_attuale, Fn_sovrapprezzo_listino_attuale,
                        Fn_prezzo_listino_imposto_attuale, Fn_sovrapprezzo_listino_imposto_attuale,
                        Fn_prezzo_listino_delta_punti, Fn_sovrapprezzo_listino_delta_punti,
                        Fn_prezzo_listino_imposto_delta_punti, Fn_sovrapprezzo_listino_imposto_delta_punti,
                        Fn_importo_iva);
    }
    // What building the trees imposes on a row whose net comes from its children (no discount,
    // the net from its own children), bound by reference: kept for the rows it changes only. It
    // also sets the discount codes Fc_sconto_1 to 5 to "*" and keeps those it changes apart
    // (TKLGestoreRigaPerSostituzioni::ImponiNettoSenzaSconti).
    auto ValoriImposti() {
        return std::tie(Ffg_non_scontato, Ffg_prezzo_netto_da_figli, Fpc_sconto_1, Fpc_sconto_2, Fpc_sconto_3,
                        Fpc_sconto_4, Fpc_sconto_5);
    }

    TKLGestoreSostituzioniBase* FOBJGestore;
    TKLGestoreRigaPerSostituzioni* FOBJGestoreRiga;
    TKLRigaPerSostituzioni* FNodoPadre = nullptr;
    int32_t Fn_riga = 0;
    int32_t Fn_progressivo = 0;
    int32_t Fn_progressivo_riga_padre = 0;
    double Fn_prezzo_listino = 0.0;            // P
    double Fn_sovrapprezzo_listino = 0.0;      // S
    double Fn_sovrapprezzo_fuori_misura = 0.0; // F
    double Fn_qta = 0.0;                       // q
    double Fn_qta_riga = 0.0;
    int32_t Ffg_annullata = 0;
    int32_t Ffg_riga_omaggio = 0;
    int32_t Ffg_riga_in_fattura = 0;
    int32_t Ffg_sovrapprezzo_modificabile = 0;
    double Fn_prezzo_listino_old = 0.0;
    double Fn_sovrapprezzo_listino_old = 0.0;
    double Fn_sovrapprezzo_fuori_misura_old = 0.0;
    int32_t Ffg_sovrapprezzo_modificabile_old = 0;
    TKLListaRigaPerSostituzioni FListaRigaFigli;
    int32_t Ffg_calcolo_prezzo_vendita = 0;
    double Fn_qta_a_casa = 0.0;
    bool Ffg_riga_da_duplicare = false;
    bool Ffg_riga_duplicata = false;
    bool Ffg_riga_nei_colli = false;
    std::string Fc_articolo;
    std::string Fc_prog_esploso;
    std::string Fc_alias_ciclo;
    double Fn_sovrapprezzo_fuori_misura_OldValue = 0.0;
    int32_t Ffg_provenienza = 0;
    double Fn_prezzo_totale_grafica = 0.0;
    double Fn_prezzo_listino_grafica = 0.0;
    double Fn_sovrapprezzo_listino_grafica = 0.0;
    double Fn_sovrapprezzo_fuori_misura_grafica = 0.0;
    int32_t Ffg_tipo_prezzo_grafica = 0;
    int32_t Ffg_tipo_prezzo_netto_grafica = 0;
    double Fn_prezzo_netto_totale_grafica = 0.0;
    double Fn_prezzo_listino_corrente = 0.0;       // Pc
    double Fn_sovrapprezzo_listino_corrente = 0.0; // Sc
    double Fn_prezzo_listino_imposto = 0.0;        // Pi
    double Fn_sovrapprezzo_listino_imposto = 0.0;  // Si
    double Fn_sovrapprezzo_fuori_misura_imposto = 0.0;
    double Fn_prezzo_netto_totale = 0.0;
    double Fn_prezzo_netto_totale_old = 0.0;
    double Fn_prezzo_netto_unitario = 0.0;
    int32_t Ffg_arrotonda_prezzo_netto = 0;
    int32_t Fn_cifre_prezzo_netto = 0;
    int32_t Ffg_non_scontato = 0;
    int32_t Ffg_non_scontato_old = 0;
    double Fpc_sconto_1 = 0.0;
    double Fpc_sconto_2 = 0.0;
    double Fpc_sconto_3 = 0.0;
    double Fpc_sconto_4 = 0.0;
    double Fpc_sconto_5 = 0.0;
    double Fpc_sconto_1_old = 0.0;
    double Fpc_sconto_2_old = 0.0;
    double Fpc_sconto_3_old = 0.0;
    double Fpc_sconto_4_old = 0.0;
    double Fpc_sconto_5_old = 0.0;
    int32_t Ffg_prezzo_netto_da_figli = 0;
    int32_t Ffg_prezzo_netto_da_figli_old = 0;
    std::string Fc_campagna;
    int32_t Fn_progressivo_campagna = 0;
    std::string Fc_sconto_1;
    std::string Fc_sconto_2;
    std::string Fc_sconto_3;
    std::string Fc_sconto_4;
    std::string Fc_sconto_5;
    std::string Fc_sconto_1_old;
    std::string Fc_sconto_2_old;
    std::string Fc_sconto_3_old;
    std::string Fc_sconto_4_old;
    std::string Fc_sconto_5_old;
    int32_t Ffg_prezzo_listino_escluso = 0; // the composition rule, 0 to 5
    int32_t Ffg_calcolo_in_sostituzione = 0;
    int32_t Ffg_riga_ordine = 0;
    int32_t Ffg_riga_per_multilivello = 0;
    int32_t Ffg_variazione_manuale = 0;
    double Fn_sovrapprezzo_fuori_misura_corrente = 0.0; // Fc
    int32_t Fn_sequenza_esploso = 0;
    int32_t Fn_sequenza_esploso_padre = 0;
    int32_t Ffg_esente_fattura = 0;
    int32_t Ffg_classe_importanza = 0;
    double Fpc_iva_ordcli = 0.0;
    double Fn_sovrapprezzo_fuori_misura_manuale = 0.0;
    int32_t Ffg_regola_calcolo_campagna = 0;
    double Fn_prezzo_campagna = 0.0;
    double Fn_prezzo_listino_attuale = 0.0;                // Pa
    double Fn_sovrapprezzo_listino_attuale = 0.0;          // Sa
    double Fn_prezzo_listino_corrente_attuale = 0.0;       // Pca
    double Fn_sovrapprezzo_listino_corrente_attuale = 0.0; // Sca
    double Fn_prezzo_listino_imposto_attuale = 0.0;        // Pia
    double Fn_sovrapprezzo_listino_imposto_attuale = 0.0;  // Sia
    int32_t Ffg_prezzo_listino_escluso_attuale = 0;
    int32_t Ffg_calcolo_in_sostituzione_attuale = 0;
    double Fn_prezzo_listino_delta_punti = 0.0;                // Pdp
    double Fn_sovrapprezzo_listino_delta_punti = 0.0;          // Sdp
    double Fn_prezzo_listino_corrente_delta_punti = 0.0;       // Pcdp
    double Fn_sovrapprezzo_listino_corrente_delta_punti = 0.0; // Scdp
    double Fn_prezzo_listino_imposto_delta_punti = 0.0;        // Pidp
    double Fn_sovrapprezzo_listino_imposto_delta_punti = 0.0;  // Sidp
    double Fn_importo_iva = 0.0;
    int32_t Ffg_includi_righe_con_campagna = 0;
    int32_t Ffg_inclusi_spese_perc = 0;
    int32_t Ffg_stato_riga = 0;
    int32_t Ffg_riga_a_storno = 0;
    int32_t Fn_progressivo_storno = 0;
    std::vector<TRigaDettaglioPrezzi> FListaPersonalizzati; // kinds from 1000 up, in arrival order

    // The record of a price-detail kind the row keeps: PrezzoListinoImposto,
    // SovrapprezzoListinoImposto, SovrapprezzoManualeImposto, SovrapprezzoManuale (kinds 2 to 5),
    // Iva (20), PrezzoListinoMasterImposto, SovrapprezzoListinoMasterImposto, PrezzoListinoMaster,
    // SovrapprezzoListinoMaster (52 to 55), PrezzoListinoDeltaPuntiImposto,
    // SovrapprezzoListinoDeltaPuntiImposto, PrezzoListinoDeltaPunti, SovrapprezzoListinoDeltaPunti
    // (62 to 65) and Sconto1 to Sconto10 (71 to 80), each the last detail of its kind. A kind no
    // detail came for, and any other kind, reads as an empty record: every number 0, every text
    // empty, fg_presente false.
    const TRRigaDettaglioPrezzi& DetailOfKind(int kind) const;

private:
    // Keeps a detail in the record of its kind; a later detail of the kind overwrites it.
    void KeepDetail(const CompositionDetailInput& d);
    // The composition rule as it acts on this row: rule 3 is 0 on a top row and 1 below, rule 4
    // is 0 on a top row, rule 5 is 0 when the row uses its own price and 1 otherwise.
    int RegolaEffettiva(int32_t regola) const;
    // CalcolaPrezziRiga with PCompleta; without it, the composition the preparation pass weighs
    // the children with: every price, the unit net (a composing parent's out-of-size surcharge
    // is made of its children's unit nets), but neither the net of the quantity nor the VAT, which
    // nothing reads before the composition that follows computes them.
    void Componi(bool PCompleta);
    // The steps of Componi, in their order.
    void AzzeraImposti();
    void SommaPrezziFigli(double& L0, double& L1, bool PCompleta);
    void ComponiPrezziPerRegola(double L0);
    void ComponiPrezziAttuali();
    void ApplicaPrezziGrafica();
    void ArrotondaLordiFattura();
    void CalcolaNettiRiga(double L1, bool PCompleta);
    // The unit net of the row's prices and, with PCompleta, first the net of its quantity; with
    // PSconti the head and row discounts of the row (PrezzoNetto).
    void CalcolaNetti(bool PSconti, bool PCompleta);
    // The manual surcharge step of kinds 5, 6 and 7.
    void AggiungiSovrapprezzoManuale(const CompositionDetailInput& d);
    // The first leaf of the subtree, depth first in child order, that can take a price: neither
    // cancelled nor free, quantity not 0. Null when none.
    TKLRigaPerSostituzioni* PrimaFogliaPrezzabile();
    // The order-row calculator with the engine's and the row's rounding settings; with PSconti
    // the head and row discounts of the row, without them no discount at all.
    double PrezzoNetto(double PPrezzo, double PSovrapprezzo, double PFuoriMisura, double PQta,
                       bool PSconti) const;
    // Raises when the amount to apportion is not a finite number.
    void ControllaImporto(double PImporto) const;
    // RipartisciImporto without the rule test; true when the children took the amount.
    // PObbligatoria: an amount that no child can take raises instead of staying on this row.
    // PNetti: each row that takes a share gets its nets again (the preparation pass leaves them
    // to the composition that follows it).
    bool Ripartisci(bool PForza, double PImporto, bool PObbligatoria, bool PNetti);
    // Adds the unit share u to a child and passes it on down.
    static void Assegna(TKLRigaPerSostituzioni* K, bool PForza, double u, bool PNetti);
    // Whether the composition makes this row's out-of-size surcharge its own plus its
    // children's (rules 0, 1 and 4 as they act on the row).
    bool ComponeFuoriMisuraDaFigli() const;
    // Every row below this one with its own out-of-size surcharge.
    void RaccogliFuoriMisuraPropri(std::vector<std::pair<TKLRigaPerSostituzioni*, double>>& PLista);

    // The records of the kinds that came, one per kind, in the order of each kind's first
    // detail: most rows get a few kinds or none, so a row holds no record for the others.
    std::vector<TRRigaDettaglioPrezzi> keptDetails_;
};

// The values a tuple of references (ValoriRicalcolati, ValoriImposti) binds, as a copy.
template <typename... T>
std::tuple<std::remove_cvref_t<T>...> CopiaDiValori(const std::tuple<T&...>& PValori) {
    return PValori;
}
using ValoriRicalcolatiRiga =
    decltype(CopiaDiValori(std::declval<TKLRigaPerSostituzioni&>().ValoriRicalcolati()));
using ValoriImpostiRiga = decltype(CopiaDiValori(std::declval<TKLRigaPerSostituzioni&>().ValoriImposti()));
