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
// The secondary sheet itself (CalcolaSecondaria, and griglia_mag and raggr_magazzino when
// they are null) is not computed here yet: those raise KLExcW9 100047 saying so. A
// secondary sheet already stored in the article's association row (articolo_scheda_tecnica)
// is read, so the statistics by secondary sheet work for associated articles.
//
// One object serves one caller at a time.
#include "catalogue/TKLTrend.h"
#include "core/TObjectW9.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <string>

class TQueryW9;

// Which weekly history the consumption statistics read.
enum TTipoStorico {
    tsOrdinato,  // orders (ord_storico)
    tsSpedito,   // shipments: no history table exists; the statistics raise 106326
    tsFatturato, // invoices: no history table exists; the statistics raise 106326
    tsCarSca     // warehouse receipts and issues (mag_car_sca_storico)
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
    // The article's warehouse grid (not computed here yet: null raises 100047).
    const rtl::Variant& griglia_mag();
    // When changed: scheda_secondaria becomes null.
    void Set_griglia_mag(const rtl::Variant& Value);
    // The warehouse grouping (not computed here yet: null raises 100047).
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

    // The code of the secondary sheet (not computed here yet: raises 100047).
    std::string CalcolaSecondaria();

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
    [[noreturn]] void NonDisponibile(const char* PCosa) const;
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
