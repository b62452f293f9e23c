#pragma once
// The price-detail kinds of the price computation: one record per fixed kind
// (list price, surcharges, discounts, taxes ...) read from the master table of
// price details, and the custom kinds (fg_tipo 1000 and above), each naming a
// stored procedure that computes it.
#include "core/TObjectW9.h"

#include <memory>
#include <string>
#include <vector>

class KLDatabase;
class TStoredProcW9;
namespace data {
class Field;
class Param;
} // namespace data

// The kinds (fg_tipo) of price details: each fixed kind with the record that keeps it, the ten
// discounts and the first custom kind (every kind from it up is custom).
enum TKLTipoDettaglioPrezzi : int {
    tdpPrezzoListinoCorrente = 0,
    tdpSovrapprezzoListinoCorrente = 1,
    tdpPrezzoListinoImposto = 2,
    tdpSovrapprezzoListinoImposto = 3,
    tdpSovrapprezzoManualeImposto = 4,
    tdpSovrapprezzoManuale = 5,
    tdpSovrapprezzoCampagna = 6,
    tdpSovrapprezzoManualeVarianti = 7,
    tdpIvaTotale = 16,
    tdpIvaRAE = 18,
    tdpIvaSpese = 19,
    tdpIva = 20,
    tdpPrezzoEsterno = 21,
    tdpPrezzoNettoEsterno = 22,
    tdpCoefficenteListino = 30,
    tdpScontoListino1 = 31,
    tdpScontoListino2 = 32,
    tdpScontoListino3 = 33,
    tdpTotaleSconti = 34,
    tdpPrezzoListinoMasterCorrente = 50,
    tdpSovrapprezzoListinoMasterCorrente = 51,
    tdpPrezzoListinoMasterImposto = 52,
    tdpSovrapprezzoListinoMasterImposto = 53,
    tdpPrezzoListinoMaster = 54,
    tdpSovrapprezzoListinoMaster = 55,
    tdpPrezzoListinoDeltaPuntiCorrente = 60,
    tdpSovrapprezzoListinoDeltaPuntiCorrente = 61,
    tdpPrezzoListinoDeltaPuntiImposto = 62,
    tdpSovrapprezzoListinoDeltaPuntiImposto = 63,
    tdpPrezzoListinoDeltaPunti = 64,
    tdpSovrapprezzoListinoDeltaPunti = 65,
    tdpSconto1 = 71,
    tdpSconto10 = 80,
    tdpPrimoPersonalizzato = 1000,
};

struct TRDettaglioPrezzi {
    std::string c_dettaglio_prezzi;
    int fg_tipo = 0;
    int n_ordinamento = 0;
    int fg_attivo = 0;
    int fg_visibile = 0;
    int fg_tipo_posizione = 0;
    int fg_scorpora = 0;
    int fg_iva = 0;
    int fg_sconto_finanziario = 0;
};

// A custom price detail: its description and, when it names a procedure, the
// call of that procedure with the row's key as parameters.
class TDettaglioPrezzi : public TObjectW9MT {
public:
    // With a procedure name, prepares the call "{:RETURN_VALUE = CALL name (...)}" on
    // the connection; with an empty name, Store stays null.
    TDettaglioPrezzi(KLDatabase* PConnessionePrimaria, const std::string& PStore);
    ~TDettaglioPrezzi() override;
    TDettaglioPrezzi(const TDettaglioPrezzi&) = delete;
    TDettaglioPrezzi& operator=(const TDettaglioPrezzi&) = delete;

    // Result columns, bound by name when the procedure is opened (null when absent).
    data::Field* Fn_valore = nullptr;
    data::Field* Fn_valore_condizione = nullptr;
    data::Field* Fn_valore_manuale = nullptr;
    data::Field* Fn_valore_imponibile = nullptr;
    data::Field* Fds_dettaglio = nullptr;
    data::Field* Ffg_regola_calcolo = nullptr;
    data::Field* Ffg_scontato = nullptr;
    data::Field* Fc_campo_chiave = nullptr;

    TRDettaglioPrezzi Dettaglio;
    std::unique_ptr<TStoredProcW9> Store;

    data::Param* RETURN_VALUE = nullptr;
    data::Param* n_anno = nullptr;
    data::Param* c_numeratore = nullptr;
    data::Param* n_ordine = nullptr;
    data::Param* n_riga = nullptr;
    data::Param* n_progressivo = nullptr;
    data::Param* n_sequenza_esploso = nullptr;
    data::Param* fg_testata = nullptr;
};

class TKLBFGestoreDettaglioPrezzi : public TObjectW9MT {
public:
    explicit TKLBFGestoreDettaglioPrezzi(KLDatabase* PConnessionePrimaria);
    ~TKLBFGestoreDettaglioPrezzi() override;
    TKLBFGestoreDettaglioPrezzi(const TKLBFGestoreDettaglioPrezzi&) = delete;
    TKLBFGestoreDettaglioPrezzi& operator=(const TKLBFGestoreDettaglioPrezzi&) = delete;

    // Reads the active kinds of the master table into the records below.
    void Carica();

    bool fg_dettaglio_sconti_attivo() const { return Ffg_dettaglio_sconti_attivo; }
    bool fg_dettaglio_sconti_riga_attivo() const { return Ffg_dettaglio_sconti_riga_attivo; }
    // Every custom kind of the detail table (fg_tipo >= 1000), read on first use.
    const std::vector<std::unique_ptr<TDettaglioPrezzi>>& ListaPersonalizzatiVCL();

    // The record of a fixed kind, null for a kind that has none.
    TRDettaglioPrezzi* RecordDaTipo(int fg_tipo);

    TRDettaglioPrezzi PrezzoListinoCorrente, SovrapprezzoListinoCorrente, PrezzoListinoImposto,
        SovrapprezzoListinoImposto, SovrapprezzoManualeImposto, SovrapprezzoManuale, SovrapprezzoCampagna,
        CoefficenteListino, ScontoListino1, ScontoListino2, ScontoListino3, PrezzoListinoMasterCorrente,
        SovrapprezzoListinoMasterCorrente, PrezzoListinoMasterImposto, SovrapprezzoListinoMasterImposto,
        PrezzoListinoMaster, SovrapprezzoListinoMaster, Iva, PrezzoEsterno, PrezzoNettoEsterno,
        SovrapprezzoManualeVarianti, PrezzoListinoDeltaPuntiCorrente, SovrapprezzoListinoDeltaPuntiCorrente,
        PrezzoListinoDeltaPuntiImposto, SovrapprezzoListinoDeltaPuntiImposto, PrezzoListinoDeltaPunti,
        SovrapprezzoListinoDeltaPunti, IvaRAE, IvaSpese, IvaTotale, TotaleSconti;
    std::vector<std::unique_ptr<TDettaglioPrezzi>> ListaPersonalizzati;
    TRDettaglioPrezzi Sconto[10]; // Sconto1 .. Sconto10

private:
    std::unique_ptr<std::vector<std::unique_ptr<TDettaglioPrezzi>>> FListaPersonalizzatiVCL;
    bool Ffg_dettaglio_sconti_attivo = false;
    bool Ffg_dettaglio_sconti_riga_attivo = false;
};
