#pragma once
// The production cycle of one exploded node: a tree of TKLCicloFaseNodo under a data-less
// root, whose children are the phases, a phase's children its operations, an operation's
// children its materials (see TKLCicloFaseNodo.h for the links). The cycle owns its root.
//
// CalcolaTempiLavorazione gives an operation its times from the time tables
// (TKLCICTemGestore), scaled to the exploded quantities and converted to the company's time
// unit and decimals.
//
// KLCL_EsplosioneCiclo (TKLCicloEsplosione.cpp) adds the phases and operations of a node's
// cycle; the cycles of one tree share what they read through TKLCicloLetture.
//
// MemorizzaAliasOrdine (TKLCicloMemorizza.cpp) stores the cycles of every node of an exploded
// tree under a cycle alias drawn by NuovoAlias, in one transaction.
#include "bom/CycleQueries.h"
#include "bom/TKLCicloBase.h"
#include "bom/TKLCicloFaseNodo.h"
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"

#include <memory>
#include <string>
#include <vector>

class BomExplosionContext;
struct TKLCicloInserimenti;
class TKLCicloLetture;
class TKLDistintaBaseNodo;
class TKLFormula;
class TKLGestoreRegoleDistinta;
class TKLdmSchedaTecnica;
class TQueryW9;

class TKLCiclo : public TKLCicloBase {
public:
    // Keeps the given rule manager, or makes one of its own (freed with the cycle) when null.
    // dt_esplosione is today.
    TKLCiclo(TKLGestoreConnessioni* PGestoreConnessioni, TKLGestoreRegoleDistinta* PGestoreRegoleDistinta);
    // Deletes the root with the whole tree.
    ~TKLCiclo() override;
    TKLCiclo(const TKLCiclo&) = delete;
    TKLCiclo& operator=(const TKLCiclo&) = delete;

    TKLCicloFaseNodo* Radice() const { return FRadice; }
    TKLGestoreRegoleDistinta* GestoreRegoleDistinta() const override { return FGestoreRegoleDistinta; }
    // The formula context of the cycle-time formulas.
    TKLFormula& Formula() override { return *FFormula; }
    const TKLdmSchedaTecnica* ExplodedRootSheet() const override { return SchedaEsplosaRadice; }
    // Appends a new child to Nodo with n_ordinamento 10 more than the last existing child's
    // (10 for a first child) and returns it.
    TKLCicloFaseNodo* AddFiglio(TKLCicloFaseNodo* Nodo);
    // Whether the root has a child (a phase).
    bool KLCL_HaCiclo() const { return FRadice->GetNodoFiglio() != nullptr; }

    // Gives PNodo (an operation or an alternative work centre) its times: from the time
    // tables when they hold rows for it (PNodoDistinta: the node whose cycle this is;
    // PNodoEffettivo: the node whose quantities count, the collapsed one when it was
    // collapsed), else those it has; then scaled to the exploded quantity, per unit of the
    // parent (of the root for the root's own cycle), converted by ConvertiTempo. On failure
    // PNodo and its time manager are left as they were.
    void CalcolaTempiLavorazione(TKLDistintaBaseNodo& PNodoDistinta, TKLDistintaBaseNodo& PNodoEffettivo,
                                 TKLCicloFaseNodo& PNodo);
    // A time in the company's unit ("UNITA DI MISURA DEI TEMPI" "1": minutes, times 60)
    // rounded to "ARROTONDAMENTO DECIMALE" decimals: the value its text at those decimals reads
    // back, whatever the regional settings (rtl::RoundFixed).
    double ConvertiTempo(double x);
    // The time query, made on first use (and kept open between operations): the tree's while
    // Letture is set, else the cycle's own.
    TQueryW9& QueryTempo();
    // Frees the cycle's own time query.
    void ChiudiQueryTempo();

    // ---- the cycle explosion of a node
    // Makes the phase, material and time queries that are not made yet (the tree's while Letture
    // is set, else the cycle's own).
    void KLCL_PreparaPerEsplosione();
    // A query of the cycle explosion, made with PSql on first use: the tree's while Letture is
    // set (so that each text is parsed once per tree), else the cycle's own.
    TQueryW9& Query(CycleQuery PQuery, const char* PSql);
    // Adds to the tree the phases and operations of the cycle of NodoDistinta (the node that
    // owns the cycle; NodoEffettivo: the node whose quantities, dimensions and children count,
    // the node itself or a node collapsed into it, PSuNodoCollapsed then true). The phase rows
    // of the article read (the reference bill's when the article has none) are taken from one
    // link group: the cycle's own link key for a node of the bill of materials, else the first
    // group that fits the exploded sheet. Phases and operations pass their validity dates and
    // their model, variant, dimension and formula rules; alternative phases and alternative
    // work centres are kept only when the company manages alternative cycles. Each operation
    // gets its materials (the nodes below NodoEffettivo its material rows name), its times,
    // its alternative work centres and, when its operation code asks, its part program; the
    // operations with a cycle script (an empty code counts as none, as "*") are appended to
    // PListaNodiConScript. Every failure is raised as 100945 (NodoDistinta's component and
    // exploded sheet) carrying the cause; what was added until then stays.
    // Alternative work centres start from the operation's times as its phase row gives them,
    // so their times are scaled to the quantities once, as the operation's are.
    void KLCL_EsplosioneCiclo(rtl::TDateTime Pdt_esplosione, BomExplosionContext& DistintaBase,
                              TKLDistintaBaseNodo& NodoDistinta, TKLDistintaBaseNodo& NodoEffettivo,
                              bool pb_EsplosioneConFaseAlternativa, const std::vector<std::string>& pstl_Fasi,
                              bool PSuNodoCollapsed, std::vector<TKLCicloFaseNodo*>& PListaNodiConScript);
    // Frees the cycle's own queries.
    void KLCL_ChiudiDopoEsplosione();

    void Setcollegamenti_db(TObjectW9* Pcollegamenti_db) { Fcollegamenti_db = Pcollegamenti_db; }

    // ---- storing the cycles of an exploded tree
    // A new cycle alias: the next number of numerator "ALC" (year 0) as decimal text. The
    // number is taken on the secondary connection, so it is never given back, whatever
    // happens to the store that uses it.
    void NuovoAlias(std::string& Alias);
    // Stores under Alias the cycles of Distinta (the root of an exploded tree, stored under
    // its own alias c_alias_distinta) and of every node below it, whichever cycle it is called
    // on: the operations of the main phases and the materials they consume, and, when the
    // company manages alternative cycles ("GESTIONE CICLI ALTERNATIVI"), the alternative phases
    // and work centres with their materials and what they replace. Numbers the cycles, phases
    // and successors on the tree first. One transaction (the caller's when one is open):
    // a failure stores nothing and raises 100948 carrying its cause.
    void MemorizzaAliasOrdine(int Pn_anno, const std::string& Pc_numeratore, int Pn_ordine,
                              TKLDistintaBaseNodo* Distinta, const std::string& Alias);

    // ---- data
    TKLdmSchedaTecnica* SchedaEsplosa = nullptr;       // not owned
    TKLdmSchedaTecnica* SchedaEsplosaRadice = nullptr; // not owned
    std::string DistintaBase;
    std::string ModelloProgenitore;
    std::string ArticoloPadre;
    std::string c_distinta_riferimento;
    int fg_distinta_riferimento = 0;
    std::string SchedaPadre;
    std::string Famiglia;
    std::string Modello;
    int IncEscDimPadre = 0;
    int TipoNodo = 0; // TKLndTipoNodo of the cycle's node
    int UsaModelloRadice = 0;
    int n_sequenza_ciclo = 0;
    int F_n_sequenza_ciclo_padre = 0;
    int n_sequenza_lavorazione = 0;
    rtl::TDateTime dt_esplosione = 0;
    bool GeneraMessaggi = false;
    std::string c_alias_ciclo;
    bool EsplosoModificato = false;
    std::string WhereCiclo;
    // The rows kept for the cycles of the tree being exploded (not owned), null when none.
    TKLCicloLetture* Letture = nullptr;

private:
    void MemorizzaCicliEsplosi(int Pn_anno, const std::string& Pc_numeratore, int Pn_ordine,
                               TKLDistintaBaseNodo* Distinta, const std::string& Alias);
    static void NumeraCicli(TKLDistintaBaseNodo* Distinta);
    static void MemorizzaCicloNodo(TKLCicloInserimenti& PIns, TKLDistintaBaseNodo* PNodo);
    static void MemorizzaLavorazioneAlternativa(TKLCicloInserimenti& PIns, TKLCiclo& PCiclo,
                                                TKLCicloFaseNodo& W, TKLCicloFaseNodo& O);
    static void MemorizzaFaseAlternativa(TKLCicloInserimenti& PIns, TKLCiclo& PCiclo, TKLCicloFaseNodo& AP,
                                         TKLCicloFaseNodo& P);

    std::unique_ptr<TKLGestoreRegoleDistinta> FGestoreRegoleDistintaCreato;
    TKLGestoreRegoleDistinta* FGestoreRegoleDistinta;
    TObjectW9* Fcollegamenti_db = nullptr;
    // The formula context is made first: when the interpreter cannot give one, nothing is left
    // behind.
    std::unique_ptr<TKLFormula> FFormula;
    TKLCicloFaseNodo* FRadice;
    CycleQueries FQueries;
};
