#pragma once
// The trend of an article's consumption in a warehouse: consumed quantities summed over
// windows of consecutive weeks, and the change between the two newest windows per day.
// Periods are weeks written as year × 100 + week number, weeks numbered by the company's
// calendar rules (TKLGesDatiAziendali). The consumption statistics of TKLMagaz fill it.
#include "core/TObjectW9.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <vector>

// One window: the quantity consumed in the periods from F_n_da_periodo to F_n_a_periodo.
class TKLTrendObj : public TObjectW9 {
public:
    TKLTrendObj(int Pn_da_periodo, int Pn_a_periodo)
        : F_n_da_periodo(Pn_da_periodo), F_n_a_periodo(Pn_a_periodo) {}

    double F_n_qta = 0;
    int F_n_da_periodo = 0;
    int F_n_a_periodo = 0;
};

class TKLTrend : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLTrend";
    // The company parameter that gives the number of weeks of a window, and its default.
    static constexpr const char* ParametroPeriodi = "PERIODI PER CALCOLO TREND";
    static constexpr int PeriodiPredefiniti = 2;

    explicit TKLTrend(TKLGestoreConnessioni* PGestoreConnessioni);

    // The number of weeks of each window: the company parameter "PERIODI PER CALCOLO
    // TREND" (group and program "*"); when it is missing it is written with "2" and 2 is
    // used, as when it is empty. A value that is not a whole number from 1 to 520 raises
    // KLExcW9 100047 naming the parameter and the value.
    int EstraiNumPeriodi();
    // Adds Pqta to the first window, in list order, that holds Pperiodo; a period outside
    // every window is ignored.
    void Aggiungi(int Pperiodo, double Pqta);
    // The trend, computed on every read: 0 with fewer than two windows; else, with L the
    // last window and P the one before it and dL, dP the first days of their first periods,
    // (quantity of P - quantity of L) / (dP - dL), or 0 when both start on the same day.
    rtl::Variant Valore() const;

    // Empties the list and appends the two windows of period PPeriodo: the newest runs over
    // the N weeks ending with PPeriodo, the one before it over the N weeks before those
    // (N from EstraiNumPeriodi), each with quantity 0.
    void PreparaFinestre(int PPeriodo);
    void Svuota() { FFinestre.clear(); }

    const std::vector<TKLTrendObj>& Finestre() const { return FFinestre; }
    // The first day of a period, and the period of a date, by the company's calendar rules.
    rtl::TDateTime PrimoGiornoPeriodo(int PPeriodo) const;
    int PeriodoDiData(rtl::TDateTime PData) const;

private:
    std::vector<TKLTrendObj> FFinestre;
};
