#pragma once
// A working-day calendar (table calendari: the days of a calendar code with their working flag
// and hours) loaded into a dense array of days, one entry per day from the first to the last
// working day read, and the three questions delivery dates ask of it: the first working day on
// or after a date, the working day some working days after (or before) a working day, and the
// working day on a weekly or monthly release day.
//
// Positions are whole day numbers (the date's day minus the first day's), so weekdays and days
// of the month come from the day number alone, never through local time. Every step of a search
// checks that its position lies inside the loaded days; outside them the calendar is incomplete
// and the search raises the message that says so.
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"

// A delivery day of an availability (weekdays and validity); kept in a calendar's ListaConsegne,
// which nothing fills.
class TKLGiornoConsegna : public TObjectW9 {
public:
    int32_t Fid_disponibilita = 0;
    bool Ffg_lunedi = false;
    bool Ffg_martedi = false;
    bool Ffg_mercoledi = false;
    bool Ffg_giovedi = false;
    bool Ffg_venerdi = false;
    bool Ffg_sabato = false;
    bool Ffg_domenica = false;
    rtl::TDateTime Fdt_inizio_validita = 0;
    rtl::TDateTime Fdt_fine_validita = 0;
    int32_t Ffg_tipo_gg_rilascio = 0;
};

class TKLGestoreCalendari : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLGestoreCalendari";
    // Release cadences and search kinds of GetLavorativoDataFine.
    static constexpr int CadenzaSettimanale = 1;
    static constexpr int CadenzaMensile = 2;
    static constexpr int RicercaPrimoGiorno = 1; // the first working day that is a release day
    static constexpr int RicercaAvanti = 2;      // the release day on or after, then forward to work
    static constexpr int RicercaIndietro = 3;    // the release day on or before, then back to work

    // One working day as the table gives it.
    struct GiornoLavorativo {
        rtl::TDateTime dt_calendario = 0;
        double n_ore_standard = 0;
        double n_ore_straordinario = 0;
    };

    // An empty calendar: one non-working day 0, so every real date is outside it.
    explicit TKLGestoreCalendari(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLGestoreCalendari() override;
    TKLGestoreCalendari(const TKLGestoreCalendari&) = delete;
    TKLGestoreCalendari& operator=(const TKLGestoreCalendari&) = delete;

    // Reads the working days of the calendar code (one query) and loads them (CaricaGiorni). A
    // failure (of the query, of the data, a day CaricaGiorni refuses) raises 106393 naming the
    // calendar with the failure inside and leaves the days loaded before.
    void CaricaCalendario(const std::string& Calendario);
    // Loads working days given in date order: the first and the last bound the array, the days
    // between them that no row names are non-working; a day named twice takes its last row. No
    // rows: one non-working entry for date 0. A day that is not a date of the years 1..9999 (not
    // a number, an infinity, far beyond them) raises rtl::EConvertError naming it and changes
    // nothing: the array spans at most those years.
    void CaricaGiorni(const std::vector<GiornoLavorativo>& PGiorni);

    // The first working day on or after the date (106397 before the first loaded day, 106398
    // past the last one).
    rtl::TDateTime GetPrimoLavorativo(rtl::TDateTime DallaData) const;
    // The working day Giorni working days after Data (before it when negative); Data itself,
    // time of day included, for 0. Data must be a working day (106394); running past the last
    // loaded day raises 106395, before the first one 106396, each with the days still to move.
    rtl::TDateTime Avanza(rtl::TDateTime Data, int64_t Giorni) const;
    // The working day on a release day: weekdays 1 Monday .. 7 Sunday with the weekly cadence,
    // days of the month with the monthly one; up to three alternatives, 0 standing for none
    // (109234, 109233 for days out of range). Search kinds: RicercaPrimoGiorno (a range error of
    // the weekly search is raised as 115109 with it inside), RicercaAvanti, RicercaIndietro. Any
    // other cadence or kind gives date 0.
    rtl::TDateTime GetLavorativoDataFine(rtl::TDateTime DallaData, int Pgg_rilascio, int Pgg_rilascio_bis,
                                         int Pgg_rilascio_ter, int Pfg_cadenza_gg_rilascio,
                                         int Pfg_tipo_gg_rilascio) const;

    const std::string& c_calendario() const { return F_c_calendario; }
    void Setc_calendario(const std::string& Value) { F_c_calendario = Value; }
    rtl::TDateTime dt_estrazione_minima() const { return Fdt_estrazione_minima; }
    rtl::TDateTime dt_estrazione_massima() const { return Fdt_estrazione_massima; }
    // Whole days from the first to the last loaded day (the arrays have one entry more; the
    // years 1..9999 hold fewer days than an int counts).
    int Count() const { return static_cast<int>(FCount); }
    // Entry i is the day dt_estrazione_minima + i.
    rtl::TDateTime Giorno(int i) const { return FArrayDay.at(static_cast<size_t>(i)); }
    bool Lavorativo(int i) const { return FArrayLav.at(static_cast<size_t>(i)); }
    double OreStandard(int i) const { return FArrayOreSta.at(static_cast<size_t>(i)); }
    double OreStraordinario(int i) const { return FArrayOreStr.at(static_cast<size_t>(i)); }
    const std::vector<std::unique_ptr<TKLGiornoConsegna>>& ListaConsegne() const { return FListaConsegne; }

    // The catalogue name of a weekday in a language: 0 "Non Impostato", 1 "Lunedì" .. 7
    // "Domenica", "NESSUNA DESCRIZIONE" for any other number.
    static std::string NomeGiorno(int PGiorno, const std::string& PLingua);

private:
    // The position of a date; 106397 below the first day and 106398 past the last (PDataRichiesta
    // is the date the operation was asked for).
    int64_t Posizione(rtl::TDateTime PData, rtl::TDateTime PDataRichiesta) const;
    void ControllaPosizione(int64_t PPosizione, rtl::TDateTime PDataRichiesta) const;
    // The day number (whole days since 1899-12-30) of a position.
    int64_t NumeroGiorno(int64_t PPosizione) const;
    // The entry of a position, checked against the loaded days (106397, 106398 outside them).
    size_t Voce(int64_t PPosizione) const;
    bool LavorativoIn(int64_t PPosizione) const { return FArrayLav[Voce(PPosizione)]; }
    rtl::TDateTime GiornoIn(int64_t PPosizione) const { return FArrayDay[Voce(PPosizione)]; }
    // From a position to the first working one forward (PPasso 1) or backward (-1).
    int64_t LavorativoDa(int64_t PPosizione, int PPasso, rtl::TDateTime PDataRichiesta) const;
    // The release-day search with a test of the day: kinds 1, 2, 3 as GetLavorativoDataFine.
    template <class GiornoRilascio>
    rtl::TDateTime CercaRilascio(rtl::TDateTime DallaData, int PTipo, GiornoRilascio PRilascio) const;
    [[noreturn]] void Solleva(int PMessaggio, std::initializer_list<rtl::Variant> PArgomenti,
                              const std::exception* PInterna = nullptr) const;

    std::string F_c_calendario;
    rtl::TDateTime Fdt_estrazione_minima = 0;
    rtl::TDateTime Fdt_estrazione_massima = 0;
    int64_t FCount = 0;
    std::vector<rtl::TDateTime> FArrayDay;
    std::vector<bool> FArrayLav;
    std::vector<double> FArrayOreSta;
    std::vector<double> FArrayOreStr;
    std::vector<std::unique_ptr<TKLGiornoConsegna>> FListaConsegne;
};
