#pragma once
// The order-row composition engine. A composed order row takes its price from a tree of
// sub-rows: the caller adds the rows (AddRiga) and their price details (AddDettaglioRiga), then
// AggiornaRigheCOM builds the trees of every order row and prices each tree bottom-up: a
// parent's list price, surcharge and out-of-size surcharge are made up from its children's,
// weighted by quantity, under the parent's composition rule; an amount fixed on a parent (a
// campaign price) is apportioned back over the children; every row gets its net price from
// the order-row calculator. The engine touches no table: the caller reads the results from the
// rows (ListaGestoriRighe).
//
// Everything it computes with comes in as plain values: the rows, the details and the company
// values (CompositionSettings, TKLGestoreSostituzioniBase.h); CreateCOM reads those from the
// company parameters.
#include "core/TObjectW9.h"
#include "pricing/TKLGestoreSostituzioniBase.h"
#include "pricing/TKLRigaPerSostituzioni.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TKLGestoreSostituzioni;

// All rows of one order row number.
class TKLGestoreRigaPerSostituzioni : public TObjectW9MTest {
public:
    TKLGestoreRigaPerSostituzioni(TKLGestoreSostituzioni* PGestore, int32_t Pn_riga);
    TKLGestoreRigaPerSostituzioni(const TKLGestoreRigaPerSostituzioni&) = delete;
    TKLGestoreRigaPerSostituzioni& operator=(const TKLGestoreRigaPerSostituzioni&) = delete;

    // The first row added with that progressive and sequence; null when none.
    TKLRigaPerSostituzioni* CercaRiga(int32_t Pn_progressivo, int32_t Pn_sequenza_esploso) const;
    // Appends a new row with the caller's values (a second row with the same key is kept too;
    // lookups find the first).
    TKLRigaPerSostituzioni* AggiungiRiga(const CompositionRowInput& p);

    // Marks a row with no parent among the rows (a top row, or a parent missing) in Padri.
    static constexpr size_t Nessuno = static_cast<size_t>(-1);
    // The place among the rows (FListaRighe) of the parent each row names, Nessuno for a top row
    // and for a parent not among the rows.
    std::vector<size_t> Padri() const;
    // Checks the rows form trees (see TKLGestoreSostituzioni::AggiornaRigheCOM): raises a clear
    // error naming the rows otherwise. Changes nothing. PPadri: what Padri gives.
    void ControllaAlberi() const;
    void ControllaAlberi(const std::vector<size_t>& PPadri) const;
    // Links every row to the parent PPadri names for it (the rows checked by ControllaAlberi)
    // and to its children and lists the top rows; then the nets of the top rows priced from
    // their children. Once, on rows not linked yet.
    void CostruisciAlberi(const std::vector<size_t>& PPadri);
    // Undoes the links CostruisciAlberi makes: no row has a parent or children, no row is a top
    // row.
    void UnlinkTrees();
    // Prices every tree: the preparation pass, then the composition of its top row.
    void RicalcolaRighe();
    // Puts back (with PRipristina) what CostruisciAlberi imposed on the rows whose net comes from
    // their children, and forgets it.
    void RipristinaImposti(bool PRipristina = true);

    TKLGestoreSostituzioni* FOBJGestore;
    int32_t Fn_riga;
    TKLListaRigaPerSostituzioni FListaRighe;     // every row, in the order added
    TKLListaRigaPerSostituzioni FListaRigaPadre; // the top rows, in the order the trees are found

private:
    // A top row names itself as its parent.
    static bool NominaSeStessa(const TKLRigaPerSostituzioni* R);
    static uint64_t ChiaveIndice(int32_t Pn_progressivo, int32_t Pn_sequenza_esploso);
    // The nets of a top row priced from its children, and of its descendants that compose.
    void ImponiNettoDaFigli(TKLRigaPerSostituzioni* T);
    // Gives a row its net from its children, no discount, after recording its values before.
    void ImponiNettoSenzaSconti(TKLRigaPerSostituzioni* R);
    void ImponiNettoFigli(TKLRigaPerSostituzioni* R);

    // The row at place i of FListaRighe.
    TKLRigaPerSostituzioni* Riga(size_t i) const {
        return *(FListaRighe.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Rows of the first block; each further block has room for twice the rows before it, so the
    // last holds most of them: few allocations, and one large block whose memory the allocator
    // keeps for the next composition of the size (many small blocks freed together are given
    // back to the system and faulted in again page by page, a cost many times the composition's).
    static constexpr size_t RighePrimoBlocco = 16;
    // Owns the rows of FListaRighe, in blocks whose rows never move (a block is never filled
    // beyond the room it reserved).
    std::vector<std::vector<TKLRigaPerSostituzioni>> FBlocchi;
    // The place among the rows of the first row of each key (ChiaveIndice): a table of open
    // addressing, so that a row added costs no allocation of its own.
    class IndiceRighe {
    public:
        // The place of the key's row; Nessuno when none.
        size_t Cerca(uint64_t PChiave) const;
        // Gives the key the place PPosto, unless it has one already.
        void Aggiungi(uint64_t PChiave, size_t PPosto);

    private:
        struct Voce {
            uint64_t chiave = 0;
            size_t posto = Nessuno; // Nessuno: an empty cell
        };
        // The cell of the key, or the empty cell where it would go.
        size_t Cella(uint64_t PChiave) const;
        std::vector<Voce> FCelle; // a power of two of them
        size_t FPiene = 0;
    };
    IndiceRighe FIndice;
    // What CostruisciAlberi imposed on, each row with its values before, in the order imposed;
    // and each discount code it changed, with the code before (moved out of the row).
    std::vector<std::pair<TKLRigaPerSostituzioni*, ValoriImpostiRiga>> FImpostiPrima;
    std::vector<std::pair<std::string*, std::string>> FCodiciPrima;
};

// The row groups, one per order row number, in the order created.
class TKLListaGestoreRigaPerSostituzioni {
public:
    int Count() const { return static_cast<int>(FGruppi.size()); }
    // The group at PIdx; rtl::EListError outside the list.
    TKLGestoreRigaPerSostituzioni* GetRigaDaIdx(int PIdx) const;
    // The group of an order row number; null when none.
    TKLGestoreRigaPerSostituzioni* Cerca(int32_t Pn_riga) const;
    TKLGestoreRigaPerSostituzioni* Aggiungi(std::unique_ptr<TKLGestoreRigaPerSostituzioni> PGruppo);

private:
    std::vector<std::unique_ptr<TKLGestoreRigaPerSostituzioni>> FGruppi;
    std::unordered_map<int32_t, TKLGestoreRigaPerSostituzioni*> FIndice;
};

class TKLGestoreSostituzioni : public TKLGestoreSostituzioniBase {
public:
    // An engine for the connection manager's company: reads "RIPARTIZIONE PREZZI CIFRE SIGNIF"
    // (stored with its default "0" when missing; 0 when it is no integer), "CODICE ARTICOLO PER
    // STORNO" and the three order-price rounding settings, and computes nets with the manager's
    // order-row calculator. A failure to read a company value reaches the caller.
    static std::unique_ptr<TKLGestoreSostituzioni> CreateCOM(TKLGestoreConnessioni* PGestoreConnessioni,
                                                             int32_t Pfg_decimali,
                                                             int32_t Pfg_arrotonda_prezzo_lordo,
                                                             int32_t Pn_cifre_prezzo_lordo);
    // An engine on company values given by the caller, with an order-row calculator of its own.
    explicit TKLGestoreSostituzioni(const CompositionSettings& PImpostazioni);
    ~TKLGestoreSostituzioni() override;
    TKLGestoreSostituzioni(const TKLGestoreSostituzioni&) = delete;
    TKLGestoreSostituzioni& operator=(const TKLGestoreSostituzioni&) = delete;

    // Adds a row to the group of its order row number (created when new). An amount, quantity
    // or percentage that is not a finite number raises and adds nothing.
    void AddRiga(const CompositionRowInput& p);
    // Applies a price detail to the first row with its key; a detail for a row never added is
    // dropped (the group of its order row number is still created). A value that is not a
    // finite number raises and changes nothing.
    void AddDettaglioRiga(const CompositionDetailInput& d);
    // Builds the trees of every group and recomputes them, once per engine. A top row names
    // itself as its parent (progressive and sequence its own); every other row names a row of
    // its group. Rows that name a missing parent, that form a cycle, that repeat a key or that
    // nest deeper than MaxProfondita levels, a second call, an amount that no child can take
    // and a result out of range raise a clear error and leave every row as it was.
    void AggiornaRigheCOM();
    const TKLListaGestoreRigaPerSostituzioni& ListaGestoriRighe() const { return FListaGestoriRighe; }
    // Deepest tree AggiornaRigheCOM accepts, in levels below the top row.
    static constexpr int MaxProfondita = 1000;

    // The order's identity: 0, "*", 0 in this engine (and the protocol copy).
    int32_t Fn_anno = 0;
    std::string Fc_numeratore = "*";
    int32_t Fn_ordine = 0;
    int32_t Fn_anno_protocollo = 0;
    std::string Fc_numeratore_protocollo = "*";
    int32_t Fn_ordine_protocollo = 0;
    bool FHoAggiornatoAlmenoUnaRiga = false;
    bool FChachedUpdates = false;
    // Order totals: 0 (the composition does not fill them).
    double Fn_prezzo_netto = 0.0;
    double Fn_prezzo_lordo = 0.0;
    double Fn_prezzo_netto_da_evadere = 0.0;
    double Fn_prezzo_lordo_da_evadere = 0.0;
    double Fn_prezzo_netto_riga_inclusa_con_campagna = 0.0;
    double Fn_prezzo_netto_riga_inclusa_senza_campagna = 0.0;
    bool FSoloPerListinoMaster = false;
    std::string Fc_articolo_storno;
    TRRigaDettaglioPrezzi FTotaleSconti; // not filled by the composition
    // Price list and head discount codes; the caller sets its price list.
    std::string Fc_listino = "*";
    std::string Fc_sconto1 = "*";
    std::string Fc_sconto2 = "*";
    std::string Fc_sconto3 = "*";
    std::string Fc_sconto4 = "*";
    std::string Fc_sconto5 = "*";

private:
    TKLGestoreSostituzioni(TKLGestoreConnessioni* PGestoreConnessioni,
                           const CompositionSettings& PImpostazioni, TKLGesPrezziOrdine* PCalcolatore);
    TKLGestoreRigaPerSostituzioni* GruppoDi(int32_t Pn_riga);

    TKLListaGestoreRigaPerSostituzioni FListaGestoriRighe;
    TKLGestoreRigaPerSostituzioni* FUltimoGruppo = nullptr; // the group GruppoDi gave last
    bool FRicalcolato = false;
};
