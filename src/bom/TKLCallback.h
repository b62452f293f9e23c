#pragma once
// The callback through which a running script walks an exploded bill of materials and the
// production cycles of its nodes (IKeloCallBack): from a node to its first child, next
// sibling or parent, from a node to the first operation of its cycle, from an operation to
// the next. Each move makes the node or operation reached current and loads its data into
// the script's variables, under "NODOCORRENTE_" or "LAVORAZIONECORRENTE_", in the formula
// context the script runs in, so the script reads them after the call.
//
// Nodes are numbered 1, 2, ... in pre-order from the root when the callback is made, cancelled
// ones included; the operations of every node's cycle 1, 2, ... with a node's own operations
// after those of all nodes below it. The numbers are written into the nodes (n_id) and the
// operations (Fn_id); scripts pass them back; -1 means none. The numbering is fixed at
// creation: nodes or operations added or removed later are not seen.
//
// Navigation never raises: an unknown id, -1 included, and a missing child, sibling, parent,
// cycle or operation give -1. Loading a node's variables raises 105803 when its sheet must be
// read with its non-significant values and does not exist; the evaluation then fails with it.
// The callback serves one evaluation on the caller's thread and must outlive it; its creator
// frees it.
#include "catalogue/TKLFormula.h"

#include <cstdint>
#include <string>
#include <vector>

class BomExplosionContext;
class TKLCicloFaseNodo;
class TKLDistintaBaseNodo;

class TKLCallback : public TKLCallbackBase {
public:
    static constexpr const char* ClassName = "TKLCallback";

    // Numbers the tree below PRadice (the explosion's root in every use) and its cycles. The
    // script concerns PNodo, which is the current node to start with.
    TKLCallback(BomExplosionContext* PDistinta, TKLDistintaBaseNodo* PRadice, TKLDistintaBaseNodo* PNodo);

    // The formula context whose variables the moves load (not owned); set before evaluating.
    TKLFormula* f() const { return Ff; }
    void Setf(TKLFormula* Value) { Ff = Value; }
    // With true the node variables carry the category values with their non-significant
    // ones, read again from the database.
    bool ConNonSignificativi() const { return FConNonSignificativi; }
    void SetConNonSignificativi(bool Value) { FConNonSignificativi = Value; }
    TKLDistintaBaseNodo* NodoCorrente() const { return FNodoCorrente; }
    TKLCicloFaseNodo* NodoCicloCorrente() const { return FNodoCicloCorrente; }

    // ---- IKeloCallBack
    std::int32_t DammiPrimoFiglio(std::int32_t idNodo) override;
    std::int32_t DammiNodoSuccessivo(std::int32_t idNodo) override;
    std::int32_t DammiNodoPadre(std::int32_t idNodo) override;
    std::int32_t DammiPrimaLavorazione(std::int32_t idNodo) override;
    std::int32_t DammiLavorazioneSuccessiva(std::int32_t idLavorazione) override;

    // Loads a node's variables into f under a prefix: its article, dimensions (per axis and
    // per number: nominal, effective, warehouse), units, coefficient, quantity, waste, family
    // and model of its sheet, root code, typology and centres; its category values (with the
    // prefix "NODOCORRENTE_", the category texts of the previous current node are emptied
    // first); the script variables, the graphic ones from the node's graphic rows when the
    // root is a graphic node, those of the per-node context computed for it.
    void ImpostaVariabiliNodo(const std::string& Pprefisso, TKLDistintaBaseNodo* PNodo);
    // Loads an operation's variables into f under a prefix: phase, operation, work centre,
    // resources, time code and kind of operation.
    void ImpostaVariabiliCiclo(const std::string& PPrefisso, TKLCicloFaseNodo* PNodoCiclo);

private:
    void NumeraNodi();
    // The formula context; raises when none was given.
    TKLFormula& Formula() const;
    bool SelezionaNodo(std::int32_t id);
    bool SelezionaLavorazione(std::int32_t id);
    // The current node moved to PNodo or, when cancelled, its next non-cancelled sibling.
    std::int32_t SpostaSuNodo(TKLDistintaBaseNodo* PNodo);
    std::int32_t SpostaSuLavorazione(TKLCicloFaseNodo* PLavorazione);
    void Traccia(const char* PMetodo, std::int32_t PArgomento);
    void TracciaVariabili();

    BomExplosionContext* FDistinta;
    TKLDistintaBaseNodo* FRadice;
    TKLDistintaBaseNodo* FNodoCorrente;
    TKLFormula* Ff = nullptr;
    TKLCicloFaseNodo* FNodoCicloCorrente = nullptr;
    // Node and operation number n is at index n - 1.
    std::vector<TKLDistintaBaseNodo*> FNodes;
    std::vector<TKLCicloFaseNodo*> FNodesCicli;
    bool FConNonSignificativi = false;
};
