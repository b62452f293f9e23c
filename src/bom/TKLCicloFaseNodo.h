#pragma once
// A node of the production cycle of one exploded node (TKLCiclo): the cycle is a tree of
// TKLCicloFaseNodo under a data-less root, whose children are the phases, a phase's children
// its operations, an operation's children its materials. Nodes link as the nodes of the bill of
// materials do: parent, first child, previous and next sibling, where the previous link of a
// first child is its parent. Alternative phases and alternative work centres hang beside the
// tree in the lists of their main phase or operation (TKLListaCicloFaseNodo).
//
// Ownership: deleting a node frees its whole subtree. A node does not free its children when it
// is destroyed alone, but it frees its alternative lists with the alternatives' children and
// its cycle-time manager.
#include "bom/TKLCICTemGestore.h"
#include "core/TKLIntegerRecord.h"
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TKLDistintaBaseNodo;

// Kind of a cycle node.
enum TKLtyFaseLavorazione { tyFase, tyLavorazione, tyMaterialeLavorazione };

class TKLCicloFaseNodo;

// An owning list of cycle nodes (alternative phases, alternative work centres).
class TKLListaCicloFaseNodo : public TObjectW9MTest {
public:
    explicit TKLListaCicloFaseNodo(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLListaCicloFaseNodo() override;
    TKLListaCicloFaseNodo(const TKLListaCicloFaseNodo&) = delete;
    TKLListaCicloFaseNodo& operator=(const TKLListaCicloFaseNodo&) = delete;

    // A new node on the list's connection manager, appended and returned.
    TKLCicloFaseNodo* AddNodo();
    TKLCicloFaseNodo* GetNodo(int Pn_idx) const;
    int Count() const { return static_cast<int>(FNodi.size()); }

private:
    std::vector<std::unique_ptr<TKLCicloFaseNodo>> FNodi;
};

// A property whose setter marks the node changed when the value changes (an unchanged value
// changes nothing). Flag: 1 Modificato, 2 LavModificata, 3 both.
#define KL_CICLO_TRACCIATI(X)                                                                                \
    X(int, n_ordinamento, 0, 1)                                                                              \
    X(std::string, ds_aggiuntiva, "", 1)                                                                     \
    X(std::string, c_fase_alternativa_a, "", 1)                                                              \
    X(std::string, c_ciclo_alternativo, "*", 1)                                                              \
    X(int, n_inc_esc, 0, 1)                                                                                  \
    X(int, n_inc_esc_modelli, 0, 1)                                                                          \
    X(int, n_inc_esc_formula, 0, 1)                                                                          \
    X(int, n_inc_esc_dim, 0, 1)                                                                              \
    X(int, n_progressivo_fase, 0, 1)                                                                         \
    X(rtl::TDateTime, dt_inizio_validita, 0.0, 1)                                                            \
    X(rtl::TDateTime, dt_fine_validita, 0.0, 1)                                                              \
    X(int, fg_legame_confermato_cf, 1, 1)                                                                    \
    X(rtl::Variant, dt_inizio_validita_cf, rtl::Variant(), 1)                                                \
    X(rtl::Variant, dt_fine_validita_cf, rtl::Variant(), 1)                                                  \
    X(std::string, commento_fase, "", 1)                                                                     \
    X(rtl::TDateTime, dt_creazione_fase, 0.0, 1)                                                             \
    X(std::string, utente_creazione_fase, "*", 1)                                                            \
    X(rtl::TDateTime, dt_modifica_fase, 0.0, 1)                                                              \
    X(std::string, utente_modifica_fase, "*", 1)                                                             \
    X(int, n_inc_esc_lavorazione, 0, 2)                                                                      \
    X(int, n_inc_esc_modelli_lavorazione, 0, 2)                                                              \
    X(int, n_inc_esc_formula_lavorazione, 0, 2)                                                              \
    X(int, n_inc_esc_dim_lavorazione, 0, 2)                                                                  \
    X(int, fg_legame_confermato_lav, 1, 2)                                                                   \
    X(std::string, commento_lav, "", 2)                                                                      \
    X(std::string, c_script_ciclo, "*", 3)

class TKLCicloFaseNodo : public TObjectW9MTest {
public:
    // The defaults below, an empty time manager and two empty alternative lists.
    explicit TKLCicloFaseNodo(TKLGestoreConnessioni* PGestoreConnessioni);
    // Frees the alternatives with their children and the time manager (not its own children).
    ~TKLCicloFaseNodo() override;
    TKLCicloFaseNodo(const TKLCicloFaseNodo&) = delete;
    TKLCicloFaseNodo& operator=(const TKLCicloFaseNodo&) = delete;

    // ---- tree links
    TKLCicloFaseNodo* GetNodoPadre() const { return FNodoPadre; }
    TKLCicloFaseNodo* GetNodoFiglio() const { return FNodoFiglio; }
    TKLCicloFaseNodo* GetPrimoFiglio() const { return FNodoFiglio; }
    TKLCicloFaseNodo* GetNodoSuccessivo() const { return FNodoSuccessivo; }
    TKLCicloFaseNodo* GetNodoPrecedente() const { return FNodoPrecedente; }
    void SetNodoPadre(TKLCicloFaseNodo* PNodo) { FNodoPadre = PNodo; }
    void SetNodoFiglio(TKLCicloFaseNodo* PNodo) { FNodoFiglio = PNodo; }
    void SetNodoSuccessivo(TKLCicloFaseNodo* PNodo) { FNodoSuccessivo = PNodo; }
    void SetNodoPrecedente(TKLCicloFaseNodo* PNodo) { FNodoPrecedente = PNodo; }
    // The node last created through New.
    TKLCicloFaseNodo* GetNodo() const { return FNodo; }

    // A new detached node on the same connection manager, kept as the node last created.
    TKLCicloFaseNodo* New();
    // A new node (New) appended as the last child of Nodo, with Nodo as parent; returned.
    TKLCicloFaseNodo* AddFiglio(TKLCicloFaseNodo* Nodo);
    // Unlinks the node from its siblings and frees it with its whole subtree.
    void Delete();
    // Frees every child with its subtree; the node then has no children.
    void DeleteFigli();

    // Copies another node's phase data, and for an operation or a material its operation
    // data; never the bill-of-materials node, the links, the alternatives, the time tables,
    // ds_tempi, c_scheda_esplosa, n_sottofase nor the other material fields.
    void CopiaNodo(const TKLCicloFaseNodo& Nodo);
    // ds_tempi := the time manager's description when it loaded rows; else unchanged.
    void DescriviCalcoloTempi();

    // The bill-of-materials node: set only when PNodoDistinta is one.
    TKLDistintaBaseNodo* NodoDistinta() const { return FNodoDistinta; }
    void SetNodoDistinta(TObjectW9MTest* PNodoDistinta);
    // n_sequenza_esploso of the bill-of-materials node (which must be set).
    int n_sequenza_esploso() const;
    int NSequenzaEsploso() const { return FNSequenzaEsploso; }

    TKLListaCicloFaseNodo& ListaLavorazioniAlternative() { return *FListaLavorazioniAlternative; }
    TKLListaCicloFaseNodo& ListaCicliAlternativi() { return *FListaCicliAlternativi; }
    TKLCICTemGestore& GestoreTempi() { return *FOBJGestoreTempi; }
    // Puts in a new time manager (the old one is freed).
    void SetGestoreTempi(std::unique_ptr<TKLCICTemGestore> PGestore);

    // ---- tracked properties: name() reads, Setname(value) writes
#define KL_CICLO_PROPRIETA(Tipo, Nome, Default, Flag)                                                        \
    const Tipo& Nome() const {                                                                               \
        return F##Nome;                                                                                      \
    }                                                                                                        \
    void Set##Nome(const Tipo& Value) {                                                                      \
        Cambia(F##Nome, Value, Flag);                                                                        \
    }
    KL_CICLO_TRACCIATI(KL_CICLO_PROPRIETA)
#undef KL_CICLO_PROPRIETA

    // ---- data
    // The cycle link: parent article and sheet, family and model, dimension rule.
    std::string c_articolo_padre;
    std::string c_scheda_padre;
    std::string c_famiglia;
    std::string c_modello;
    int n_inc_esc_dim_padre = 0;
    std::string c_fase;
    std::string ds_fase;
    int n_operazione = 0;
    std::string c_tempo;
    std::string ds_tempo;
    std::string ds_fase_alternativa_a;
    TKLtyFaseLavorazione tipo_nodo = tyFase;
    double tempo_attrezzaggio = 0;
    double tempo_setup = 0;
    double tempo_uomo = 0;
    double tempo_macchina = 0;
    int n_addetti = 0;
    double n_qta_pezzi_per_tempo = 0; // 0: not given
    double n_prezzo_lav_esterna = 0;
    std::string c_lavorazione;
    std::string c_centro_lavoro;
    std::string c_risorsa_macchina;
    std::string c_risorsa_uomo;
    int fg_tipo_lavorazione = 0;
    int fg_ritorno_materiale = 0;
    int fg_utilizzo_materiale = 0;
    int fg_tipo_part_program = 0; // 0 not looked up, 1 found or given, 2 looked up, none found
    std::string ds_lavorazione;
    std::string ds_risorsa_macchina;
    std::string ds_risorsa_uomo;
    std::string ds_centro_lavoro;
    std::string c_raggr_lavorazione;
    std::string c_raggr_documento;
    int fg_part_program_obbligatorio = 0;
    int fg_part_program_in_lavorazione = 0;
    int fg_attiva_centri_lavoro_alternativi = 0;
    // For a material: the bill-of-materials link it stands for.
    std::string c_articolo_padre_materiale;
    std::string c_scheda_padre_materiale;
    std::string c_famiglia_materiale;
    std::string c_modello_materiale;
    int n_inc_esc_dim_padre_materiale = 0;
    std::string c_articolo_componente_materiale;
    std::string c_scheda_componente_materiale;
    int n_sequenza_materiale = 0;
    double n_quantita = 0;
    std::string c_part_program = "*";
    std::string ds_part_program;
    std::array<rtl::Variant, 6> c_part_program_n; // c_part_program1 .. c_part_program6, Null
    double pp_parametro_1 = 0;
    double pp_parametro_2 = 0;
    std::string c_nota;
    std::string ds_aggiuntiva_articolo;
    std::string ds_estesa_articolo;
    int n_sequenza_fase = 0;
    int n_sequenza_lavorazione = 0;
    rtl::Variant dt_inizio;
    rtl::Variant dt_fine;
    std::string c_scheda_esplosa;
    int Fn_inc_esc_old = 0;
    int Fn_inc_esc_modelli_old = 0;
    int Fn_inc_esc_formula_old = 0;
    int Fn_inc_esc_dim_old = 0;
    int Fn_sequenza_fase_succ = -1;
    int Fn_sequenza_lavorazione_succ = -1;
    std::string ds_tempi;
    int Fn_inc_esc_lav_old = 0;
    int Fn_inc_esc_modelli_lav_old = 0;
    int Fn_inc_esc_formula_lav_old = 0;
    int Fn_inc_esc_dim_lav_old = 0;
    bool EsisteIE_lav = false;
    bool LavModificata = false;
    std::string c_script_ciclo_lavorazione = "*";
    int fg_riporta_centro_su_articolo = 0;
    int fg_chiudi_opn = 0;
    int fg_calcolo_lead_time = 0;
    bool Modificato = false;
    bool NodoEsploso = false;
    bool NodoVisualizzato = false;
    int Livello = 0;
    int n_sottofase = 0;
    // The number the script callback gives the operation.
    int Fn_id = 0;
    TKLIntegerRecord c_fornitore;
    TKLStringRecord c_tipo_gestione;
    TKLIntegerRecord fg_provenienza_preferenziale;
    TKLIntegerRecord gg_rilascio;
    TKLIntegerRecord gg_lead_time;
    TKLIntegerRecord gg_lead_time_pianificazione;
    TKLIntegerRecord gg_lead_time_controllo;
    bool fg_lavorazione_alternativa = false;
    TKLIntegerRecord fg_tipo_gg_rilascio;

private:
    template <class T> void Cambia(T& PCampo, const T& PValore, int PFlag) {
        if (PCampo == PValore) return;
        PCampo = PValore;
        if (PFlag & 1) Modificato = true;
        if (PFlag & 2) LavModificata = true;
    }
    // The copy of the operation data (CopiaNodo of an operation or a material).
    void CopiaLavorazione(const TKLCicloFaseNodo& Nodo);

#define KL_CICLO_CAMPO(Tipo, Nome, Default, Flag) Tipo F##Nome = Default;
    KL_CICLO_TRACCIATI(KL_CICLO_CAMPO)
#undef KL_CICLO_CAMPO

    TKLDistintaBaseNodo* FNodoDistinta = nullptr;
    int FNSequenzaEsploso = 0;
    TKLCicloFaseNodo* FNodoPrecedente = nullptr;
    TKLCicloFaseNodo* FNodoSuccessivo = nullptr;
    TKLCicloFaseNodo* FNodoFiglio = nullptr;
    TKLCicloFaseNodo* FNodoPadre = nullptr;
    TKLCicloFaseNodo* FNodo = nullptr;
    std::unique_ptr<TKLCICTemGestore> FOBJGestoreTempi;
    std::unique_ptr<TKLListaCicloFaseNodo> FListaLavorazioniAlternative;
    std::unique_ptr<TKLListaCicloFaseNodo> FListaCicliAlternativi;
};
