#pragma once
// The production cycle of one exploded node: a tree of TKLCicloFaseNodo under a data-less
// root, whose children are the phases, a phase's children its operations, an operation's
// children its materials. Nodes link as the nodes of the bill of materials do: parent,
// first child, previous and next sibling, where the previous link of a first child is its
// parent. Alternative phases and alternative work centres hang beside the tree in the lists
// of their main phase or operation.
//
// Ownership: the cycle owns its root; deleting a node frees its whole subtree. A node does
// not free its children when it is destroyed alone, but it frees its alternative lists with
// the alternatives' children and its cycle-time manager.
//
// CalcolaTempiLavorazione gives an operation its times from the time tables
// (TKLCICTemGestore), scaled to the exploded quantities and converted to the company's time
// unit and decimals.
//
// MemorizzaAliasOrdine (TKLCicloMemorizza.cpp) stores the cycles of every node of an exploded
// tree under a cycle alias drawn by NuovoAlias, in one transaction.
#include "core/TKLIntegerRecord.h"
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class BomExplosionContext;
class TKLCICFormula;
class TKLCiclo;
struct TKLCicloInserimenti;
class TKLDistintaBaseNodo;
class TKLFormula;
class TKLGestoreRegoleDistinta;
class TKLdmSchedaTecnica;
class TQueryW9;

// ---- cycle times
//
// The cycle-time tables of one operation: the generic rows of its time codes
// (tempo_lavorazione) and the article-specific candidates (tempo_lavorazione_articolo) that
// fit the exploded node, with their variant conditions and ranges of a formula result.
// TKLCICTemGestore loads the rows of the time query once (CaricaTempi), drops the
// candidates whose conditions fail or that a more specific candidate dominates
// (SelezionaTempi), takes one range per candidate and adds the results up with the generic
// rows of the time codes no candidate served (CalcolaTempi), and remembers what it used
// for the description (DescrizioneXML).

// One variant condition of an article time row ("*" = any).
class TKLCICTemVariante : public TObjectW9 {
public:
    std::string Fc_categoria;
    std::string Fc_valore;
    std::string Fc_valore_scheda; // the exploded sheet's value, filled by the variant check
    int Ffg_significativo = 0;    // 1: the value is significant
    int Ffg_operatore_not = 0;    // 1: negated condition
};

// The conditions of a row; a second condition with the same category and value is ignored.
class TKLCICTemListaVarianti : public TObjectW9 {
public:
    // Appends a condition unless one with the same category and value is there; returns the
    // condition kept.
    TKLCICTemVariante* Add(const std::string& Pc_categoria, const std::string& Pc_valore,
                           int Pfg_operatore_not, int Pfg_significativo);
    int Count() const { return static_cast<int>(FVarianti.size()); }
    TKLCICTemVariante* GetDaIdx(int Pn_idx) const { return FVarianti.at(Pn_idx).get(); }

private:
    std::vector<std::unique_ptr<TKLCICTemVariante>> FVarianti;
};

class TKLCICTemArticolo;

// One range of an article time row. Fn_da and Fn_a -1 and -1: any value. A negative time,
// worker count, pieces value or price is a value per unit of the row formula's result.
class TKLCICTemIntervallo : public TObjectW9 {
public:
    TKLCICTemArticolo* FOBJTemArticolo = nullptr;
    double Fn_da = 0;
    double Fn_a = 0;
    double Ftempo_attrezzaggio = 0; // after the per-time formulas
    double Ftempo_setup = 0;
    double Ftempo_macchina = 0;
    double Ftempo_uomo = 0;
    double Ftempo_attrezzaggio_tb = 0; // as read from the table
    double Ftempo_setup_tb = 0;
    double Ftempo_macchina_tb = 0;
    double Ftempo_uomo_tb = 0;
    int Fn_addetti = 0;
    double Fn_qta_pezzi_per_tempo = 0;
    double Fn_prezzo_lav_esterna = 0;
    std::string Fc_raggr_lavorazione;
    TKLCICFormula* Fformula_att = nullptr; // not owned
    TKLCICFormula* Fformula_setup = nullptr;
    TKLCICFormula* Fformula_uomo = nullptr;
    TKLCICFormula* Fformula_macchina = nullptr;
};

// The ranges of a row in the order of the query; a range with the bounds of an earlier one
// is ignored.
class TKLCICTemListaIntervallo : public TObjectW9 {
public:
    // A new range with these bounds, or null when one with the same bounds is there.
    TKLCICTemIntervallo* Add(double Pn_da, double Pn_a);
    int Count() const { return static_cast<int>(FIntervalli.size()); }
    TKLCICTemIntervallo* GetOBJdaIdx(int Pn_idx) const { return FIntervalli.at(Pn_idx).get(); }

private:
    std::vector<std::unique_ptr<TKLCICTemIntervallo>> FIntervalli;
};

// One time row: a generic row of a time code, or an article-specific candidate.
class TKLCICTemArticolo : public TObjectW9MTest {
public:
    TKLCICTemArticolo(TKLGestoreConnessioni* PGestoreConnessioni,
                      TKLGestoreRegoleDistinta* PGestoreRegoleDistinta, const std::string& Pc_tempo,
                      const std::string& Pc_centro_lavoro, const std::string& Pc_risorsa,
                      const std::string& Pc_lavorazione, const std::string& Pc_raggr_art_tempo,
                      const std::string& Pc_articolo, const std::string& Pc_scheda,
                      const std::string& Pc_famiglia, const std::string& Pc_modello, TKLCICFormula* Pformula,
                      int Pn_inc_var_lav, int Pn_inc_atomica, rtl::TDateTime Pdt_inizio_validita,
                      double Ptempo_attrezzaggio_articolo, double Ptempo_setup_articolo,
                      double Ptempo_macchina_articolo, double Ptempo_uomo_articolo, int Pn_addetti_articolo,
                      int Pfg_calcolo_tempi, double Pn_qta_pezzi_per_tempo_articolo,
                      double Pn_prezzo_lav_esterna_articolo, const std::string& Pc_raggr_lavorazione);

    // "TMP<..> CL<..> RS<..> LAV<..> ART<..> RAT<..> SCH<..> FAM<..> MOD<..> IE<..> IEA<..>"
    static std::string Chiave(const std::string& Pc_tempo, const std::string& Pc_centro_lavoro,
                              const std::string& Pc_risorsa, const std::string& Pc_lavorazione,
                              const std::string& Pc_articolo, const std::string& Pc_raggr_art_tempo,
                              const std::string& Pc_scheda, const std::string& Pc_famiglia,
                              const std::string& Pc_modello, int Pn_inc_var_lav, int Pn_inc_atomica);
    std::string Chiave() const;

    TKLGestoreRegoleDistinta* FGestoreRegoleDistinta;
    TKLCICTemListaVarianti FListaVarianti;
    TKLCICTemListaIntervallo FListaIntervalli;
    std::string Fc_tempo;
    std::string Fc_centro_lavoro;
    std::string Fc_risorsa;
    std::string Fc_lavorazione;
    std::string Fc_raggr_art_tempo;
    std::string Fc_articolo;
    std::string Fc_scheda;
    std::string Fc_famiglia;
    std::string Fc_modello;
    int Fn_inc_var_lav;
    int Fn_inc_atomica;
    rtl::TDateTime Fdt_inizio_validita;
    TKLCICFormula* Fformula; // selects the range; null: none
    double Fformula_ris = 0; // its last result
    double Ftempo_attrezzaggio;
    double Ftempo_setup;
    double Ftempo_macchina;
    double Ftempo_uomo;
    int Fn_addetti;
    double Fn_qta_pezzi_per_tempo;
    double Fn_prezzo_lav_esterna;
    std::string Fc_raggr_lavorazione;
    int Ffg_calcolo_tempi;
};

// Time rows kept under their key, in the order added.
class TKLCICTemListaTemArticolo : public TObjectW9 {
public:
    TKLCICTemArticolo* Cerca(const std::string& PChiave) const;
    void Add(std::unique_ptr<TKLCICTemArticolo> PRiga);
    void Elimina(int Pn_idx);
    int Count() const { return static_cast<int>(FRighe.size()); }
    TKLCICTemArticolo* GetDaIdx(int Pn_idx) const { return FRighe.at(Pn_idx).get(); }

private:
    std::vector<std::unique_ptr<TKLCICTemArticolo>> FRighe;
};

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

class TKLCICTemGestore : public TObjectW9MTest {
public:
    explicit TKLCICTemGestore(TKLGestoreConnessioni* PGestoreConnessioni);
    TKLCICTemGestore(const TKLCICTemGestore&) = delete;
    TKLCICTemGestore& operator=(const TKLCICTemGestore&) = delete;

    // Loads the rows of the time query (in its order) for time code Pc_tempo ("*": every
    // time code) of the node of cycle PCiclo, then SelezionaTempi. Formula look-ups and
    // formula evaluations may raise; the manager is then to be thrown away.
    void CaricaTempi(const std::vector<TKLCICTemRigaQuery>& PRighe, const std::string& Pc_tempo,
                     TKLDistintaBaseNodo* PNodo, TKLCiclo* PCiclo);
    // Drops the candidates whose variant conditions fail, then the dominated ones.
    void SelezionaTempi();
    // Whether another candidate of R's time code dominates R.
    bool RigaDominata(const TKLCICTemArticolo& R) const;
    // Whether the conditions of a candidate hold for the sheet (Fc_valore_scheda recorded).
    bool SoddisfaVarianti(TKLCICTemArticolo& PRiga, const TKLdmSchedaTecnica& PScheda,
                          const std::string& Pc_griglia);
    // Fills the results from one range per candidate and the generic rows left.
    void CalcolaTempi();
    // The range of a candidate for its formula's result (changed in place for per-unit
    // values), null when none fits.
    TKLCICTemIntervallo* ScegliIntervallo(TKLCICTemArticolo& PRiga);
    // The result of a cycle-time formula for the node (0 without a node).
    double ValutaFormulaTempo(const TKLCICFormula& PFormula);
    // The description of the rows and ranges used (empty when none was used).
    std::string DescrizioneXML() const;

    bool DatiCaricati() const { return FDatiCaricati; }
    const TKLCICTemListaTemArticolo& ListaTemArticolo() const { return FListaTemArticolo; }
    const TKLCICTemListaTemArticolo& ListaTemArticoloNeutro() const { return FListaTemArticoloNeutro; }

    // ---- results
    double Ftempo_attrezzaggio = 0;
    double Ftempo_setup = 0;
    double Ftempo_macchina = 0;
    double Ftempo_uomo = 0;
    int Fn_addetti = 0;
    double Fn_qta_pezzi_per_tempo = 0;
    double Fn_prezzo_lav_esterna = 0;
    std::string Fc_raggr_lavorazione = "*";

private:
    void CaricaRiga(const TKLCICTemRigaQuery& PRiga);
    TKLCICFormula* FormulaCIC(const std::string& Pc_formula) const;

    TKLCICTemListaTemArticolo FListaTemArticolo;
    TKLCICTemListaTemArticolo FListaTemArticoloNeutro;
    TKLCiclo* FCiclo = nullptr;
    TKLDistintaBaseNodo* FNodoDistinta = nullptr;
    std::vector<TKLCICTemIntervallo*> FListaIntervalliTempi; // not owned: the ranges used
    std::vector<TKLCICTemArticolo*> FListaArticoliTempi;     // not owned: the generic rows used
    bool FDatiCaricati = false;
};

// A number in the shortest general form with up to 15 significant digits and "." as decimal
// separator whatever the regional settings.
std::string KLFloatToStrPunto(double x);
// The decimal text of an integer.
std::string KLIntToStr(int n);

// The queries of a cycle explosion (phases, materials, times, alternative work centres), each
// made on first use.
enum class CycleQuery { Phases, Materials, Times, AlternativeCentres };
using CycleQueries = std::array<std::unique_ptr<TQueryW9>, 4>;

// The rows the cycle explosions of one tree read, kept for the next cycles of the same tree so
// that the cycle of a part met again reads nothing: the phase and material rows by the article
// read, the time rows by the values their query is run with. At most a bound of rows is kept;
// beyond it rows are read each time. Rows are kept only once read whole. It also keeps the
// queries the cycles of the tree run, so that each text is parsed once per tree. Made by the
// driver of the cycles of a tree for one explosion of them; a cycle uses it while its Letture
// is set.
class TKLCicloLetture {
public:
    TKLCicloLetture();
    ~TKLCicloLetture();
    TKLCicloLetture(const TKLCicloLetture&) = delete;
    TKLCicloLetture& operator=(const TKLCicloLetture&) = delete;

    // The bound: the rows of a few hundred articles.
    static constexpr std::size_t RigheMassime = 20000;
    // Whether PRighe more rows may be kept; when so they count as kept.
    bool Tieni(std::size_t PRighe);
    // The time rows kept under a key, null when none.
    const std::vector<TKLCICTemRigaQuery>* Tempi(const std::string& PChiave) const;
    void TieniTempi(const std::string& PChiave, const std::vector<TKLCICTemRigaQuery>& PRighe);
    // The phase and material rows of the articles read (defined with the cycle explosion).
    struct Fasi;
    Fasi& RigheFasi() { return *FFasi; }
    // The queries of the tree's cycles (made by the cycles on first use).
    CycleQueries& Queries() { return FQueries; }

private:
    CycleQueries FQueries;
    std::unordered_map<std::string, std::vector<TKLCICTemRigaQuery>> FTempi;
    std::unique_ptr<Fasi> FFasi;
    std::size_t FRigheTenute = 0;
};

// ---- the cycle tree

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

class TKLCiclo : public TObjectW9MTest {
public:
    // Keeps the given rule manager, or makes one of its own (freed with the cycle) when null.
    // dt_esplosione is today.
    TKLCiclo(TKLGestoreConnessioni* PGestoreConnessioni, TKLGestoreRegoleDistinta* PGestoreRegoleDistinta);
    // Deletes the root with the whole tree.
    ~TKLCiclo() override;
    TKLCiclo(const TKLCiclo&) = delete;
    TKLCiclo& operator=(const TKLCiclo&) = delete;

    TKLCicloFaseNodo* Radice() const { return FRadice; }
    TKLGestoreRegoleDistinta* GestoreRegoleDistinta() const { return FGestoreRegoleDistinta; }
    // The formula context of the cycle-time formulas.
    TKLFormula& Formula() { return *FFormula; }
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
