#pragma once
// An article in a warehouse: its secondary (warehouse) technical sheet, and the
// statistics of its consumption over a range of weeks: the average daily consumption
// (CMG) and its trend, from the weekly history of orders or of warehouse movements.
//
// Properties hold variants; a null variant is a value still to be read or computed, and
// a getter that computes its value does so on first read while it is null. Writing a
// property that others depend on makes those null again when the new value differs from
// the old one (writing an equal value changes nothing).
//
// Periods are weeks written as year × 100 + week number (week 5 of 2024 is 202405), with
// weeks numbered by the company's calendar rules (TKLGesDatiAziendali).
//
// The secondary sheet (CalcolaSecondaria). A warehouse grid maps the primary sheet the
// customer configured onto the coarser sheet stock is kept by, in five steps:
//   1. the grid's row (griglia_magazzino) and its rows for the warehouse grouping give the
//      filters: dimension N (x, y, z) dropped when fg_filtra_dimN is 1; with
//      fg_filtra_dim_superiori 1 or 2 the dimensions replaced by a triple of the article
//      (below);
//   2. family and model: fg_utilizzo_fam_mod_sost 1 takes the substitution of the primary
//      family and model (griglia_mag_famiglie_modelli), 2 that one or else the "*"/"*" one;
//      without a substitution they stay the primary ones. Any other value gives none, and
//      the computation fails naming grid and article (no sheet without family and model is
//      made);
//   3. category values (griglia_magazzino_categorie), for each value V of category C of the
//      primary sheet with non-significant value N: the substitute of C-V, else of C-N (N
//      not empty and not V), else of C-* or *-* ("*" keeping V); with none the category is
//      left out. A blank substitute is the grid row's own value;
//   4. dimension triple (procedure w9_sp_scheda_sec_dim): the triples of the article's
//      managed row as a TKLArtListaMisura over the primary sheet; the first valid triple,
//      or with fg_filtra_dim_superiori 2 the last one when the first is not the reference
//      triple itself; the triple's sheet dimensions and its turn (fg_rotazione_misure);
//   5. the secondary sheet found, or created, by its content (TKLdmSchedaTecnica).
// A grid "*" or empty makes the primary sheet its own secondary sheet. A failure at any
// step leaves the object as it was (fg_rotazione_misure included) and creates no sheet.
//
// The grid and grouping of an article in a warehouse come from the article's lookup in the
// warehouse (the article views: TKLArticoliBase installs it, see ImpostaRicercaArticoli);
// the grouping, when no lookup set it, from the warehouse's row of tab_magazzini.
//
// One object serves one caller at a time.
#include "catalogue/TKLTrend.h"
#include "core/TObjectW9.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <string>
#include <utility>

class TQueryW9;
class TKLdmSchedaTecnica;

// What an article's lookup with a sheet in a warehouse tells the secondary-sheet
// computation: the article's warehouse grid, the warehouse grouping and the secondary sheet
// the association row already holds (empty: none).
struct TKLGrigliaArticoloMagazzino {
    std::string c_griglia_magazzino;
    std::string c_raggr_magazzino;
    std::string c_scheda_secondaria;
};
// Looks article Pc_articolo with sheet Pc_scheda up in warehouse Pc_magazzino (the article
// views do it with CercaArticoloInMagazzino): true with PGriglia filled, or false with the
// lookup's message in PMessaggio.
using TKLCercaGrigliaMagazzino = bool (*)(TKLGestoreConnessioni* PGestoreConnessioni,
                                          const std::string& Pc_articolo, const std::string& Pc_scheda,
                                          const std::string& Pc_magazzino,
                                          TKLGrigliaArticoloMagazzino& PGriglia, std::string& PMessaggio);

// Which weekly history the consumption statistics read.
enum TTipoStorico {
    tsOrdinato,  // orders (ord_storico)
    tsSpedito,   // shipments: no history table exists; the statistics raise 106326
    tsFatturato, // invoices: no history table exists; the statistics raise 106326
    tsCarSca     // warehouse receipts and issues (mag_car_sca_storico)
};

// An entry of the secondary sheet's substitution table: the value a category value becomes.
class TKLValoreSost : public TObjectW9 {
public:
    explicit TKLValoreSost(std::string P_valore_sost) : F_valore_sost(std::move(P_valore_sost)) {}
    std::string F_valore_sost;
};

class TKLMagaz : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLMagaz";

    explicit TKLMagaz(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLMagaz() override;
    TKLMagaz(const TKLMagaz&) = delete;
    TKLMagaz& operator=(const TKLMagaz&) = delete;

    // ---- article, sheets and warehouse
    const rtl::Variant& c_ditta() const { return F_c_ditta; }
    void Set_c_ditta(const rtl::Variant& Value) { F_c_ditta = Value; }
    const rtl::Variant& c_marchio() const { return F_c_marchio; }
    void Set_c_marchio(const rtl::Variant& Value) { F_c_marchio = Value; }
    const rtl::Variant& c_magazzino() const { return F_c_magazzino; }
    void Set_c_magazzino(const rtl::Variant& Value) { F_c_magazzino = Value; }
    const rtl::Variant& c_articolo() const { return F_c_articolo; }
    // When changed: griglia_mag, scheda_secondaria and CMG become null.
    void Set_c_articolo(const rtl::Variant& Value);
    // Null raises KLExcW9 106320.
    const rtl::Variant& scheda_primaria() const;
    // When changed: griglia_mag, scheda_secondaria and CMG become null.
    void Set_scheda_primaria(const rtl::Variant& Value);
    // When null: the secondary sheet stored for warehouse, article and primary sheet in
    // articolo_scheda_tecnica, else CalcolaSecondaria. Without warehouse, article or primary
    // sheet raises KLExcW9 106321.
    const rtl::Variant& scheda_secondaria();
    // When changed: CMG becomes null.
    void Set_scheda_secondaria(const rtl::Variant& Value);
    // The article's warehouse grid. When null: the article's lookup with the primary sheet in
    // c_magazzino ("*" when null) gives it, and also sets raggr_magazzino and, when the
    // association holds one, scheda_secondaria (without making anything null). Without
    // article or primary sheet raises KLExcW9 106322; a lookup that finds nothing raises
    // 106319 with the lookup's message.
    const rtl::Variant& griglia_mag();
    // When changed: scheda_secondaria becomes null.
    void Set_griglia_mag(const rtl::Variant& Value);
    // The warehouse grouping. When null: c_raggr_magazzino of the warehouse's row of
    // tab_magazzini (no row leaves it null). Without c_magazzino raises KLExcW9 106325.
    const rtl::Variant& raggr_magazzino();
    // When changed: scheda_secondaria becomes null.
    void Set_raggr_magazzino(const rtl::Variant& Value);
    bool Associa() const { return FAssocia; }
    void Set_Associa(bool Value) { FAssocia = Value; }
    bool UsaRegoleImmesse() const { return FUsaRegoleImmesse; }
    void Set_UsaRegoleImmesse(bool Value) { FUsaRegoleImmesse = Value; }
    bool fg_calcola_secondaria_anche_per_terne_manuali() const {
        return Ffg_calcola_secondaria_anche_per_terne_manuali;
    }
    void Set_fg_calcola_secondaria_anche_per_terne_manuali(bool Value) {
        Ffg_calcola_secondaria_anche_per_terne_manuali = Value;
    }
    int fg_rotazione_misure() const { return Ffg_rotazione_misure; }
    void Set_fg_rotazione_misure(int Value) { Ffg_rotazione_misure = Value; }

    // The code of the secondary sheet, found or created (see the top of this file); sets
    // fg_rotazione_misure. Errors: 106329 without article or primary sheet, 106330 when the
    // primary sheet does not exist, 108670 when the grid does not exist, 106328 without the
    // data the grid's rows are chosen by, 100047 when the grid gives no family and model;
    // the failures of the statements, of w9_sp_scheda_sec_dim, of the triples' ordering
    // formula and of the sheet's find-or-create reach the caller as they are.
    std::string CalcolaSecondaria();

    // Installs the article lookup griglia_mag uses (process-wide; the article views install
    // theirs when the first view is made). Without one, a null griglia_mag raises 100047.
    static void ImpostaRicercaArticoli(TKLCercaGrigliaMagazzino PCerca);

    // ---- consumption statistics
    TTipoStorico tabella() const { return F_tabella; }
    // When changed: CMG becomes null.
    void Set_tabella(TTipoStorico Value);
    // Year of the first and of the last week of the range. When changed, or when the
    // current value is null: CMG becomes null.
    const rtl::Variant& anno() const { return F_anno; }
    void Set_anno(const rtl::Variant& Value);
    const rtl::Variant& anno1() const { return F_anno1; }
    void Set_anno1(const rtl::Variant& Value);
    // First and last week number of the range. When changed: CMG becomes null.
    const rtl::Variant& min() const { return F_min; }
    void Set_min(const rtl::Variant& Value);
    const rtl::Variant& max() const { return F_max; }
    void Set_max(const rtl::Variant& Value);
    // Count only the normal issues (no occasional ones). When changed: CMG becomes null.
    bool parziale() const { return F_parziale; }
    void Set_parziale(bool Value);
    // Select the history by the primary sheet instead of the secondary one. When changed:
    // CMG becomes null.
    bool primario() const { return F_primario; }
    void Set_primario(bool Value);

    // The average daily consumption of the article in the warehouse over the weeks from
    // anno/min to anno1/max: for each sheet of the history (the primary sheet, or every
    // primary sheet whose secondary sheet is this one), its quantities divided by the days
    // for consumption (calendario_settimana_storico) of the weeks from the range's start,
    // or from the week its primary balance started when that is later, to the range's end.
    // Computed on first read while null (one statement for the history, one for each
    // different start of the day count); the trend is filled on the way. Any failure raises
    // KLExcW9 106326 carrying the error; CMG stays null and the trend is left empty.
    const rtl::Variant& CMG();
    // The consumption trend of the last computation of CMG.
    const TKLTrend& trend() const { return *FTrend; }
    TKLTrend& trend() { return *FTrend; }

private:
    double CalcolaCMG();
    double GiorniCMG(int PDaPeriodo, int PAPeriodo);
    [[noreturn]] void Errore(int Messaggio, std::initializer_list<rtl::Variant> Parametri,
                             const std::exception* Interna = nullptr) const;
    struct Griglia;
    // Reads the grid G for the primary family and model (step 1-3 of the top of this file).
    void CaricaGriglia(const std::string& G, const std::string& PFamiglia, const std::string& PModello,
                       Griglia& PGriglia);
    // Replaces D by a triple of the article (step 4); returns the triple's turn.
    int RegoleDimensioni(const TKLdmSchedaTecnica& PScheda, int PFiltroSuperiori, double D[3]);
    // What depends on article and primary sheet becomes null: grid, secondary sheet, CMG.
    void DimenticaArticolo();
    // Sets PCampo to PValore and reports whether the value changed.
    static bool Cambia(rtl::Variant& PCampo, const rtl::Variant& PValore);

    rtl::Variant F_c_ditta;
    rtl::Variant F_c_marchio;
    rtl::Variant F_c_magazzino;
    rtl::Variant F_c_articolo;
    rtl::Variant F_scheda_primaria;
    rtl::Variant F_scheda_secondaria;
    rtl::Variant F_griglia_mag;
    rtl::Variant F_raggr_magazzino;
    bool FAssocia = true;
    bool FUsaRegoleImmesse = false;
    bool Ffg_calcola_secondaria_anche_per_terne_manuali = false;
    int Ffg_rotazione_misure = 0;

    TTipoStorico F_tabella = tsOrdinato;
    rtl::Variant F_anno;
    rtl::Variant F_anno1;
    rtl::Variant F_min;
    rtl::Variant F_max;
    bool F_parziale = false;
    bool F_primario = false;
    rtl::Variant F_CMG;
    std::unique_ptr<TKLTrend> FTrend;
    // The stored secondary sheet, on the primary connection.
    std::unique_ptr<TQueryW9> FqrySchedaSecondaria;
};
