#include "catalogue/TKLTrend.h"

#include "core/KLExcW9.h"
#include "core/TKLGesDatiAziendali.h"
#include "core/TKLGestoreConnessioni.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace {

// The longest window accepted: ten years of weeks.
constexpr int PeriodiMassimi = 520;

} // namespace

TKLTrend::TKLTrend(TKLGestoreConnessioni* PGestoreConnessioni) : TObjectW9MTest(PGestoreConnessioni) {}

int TKLTrend::EstraiNumPeriodi() {
    const std::string valore = rtl::Trim(FGestoreConnessioni->KLGesDatiAziendali()->GetSetValoreAziendale(
        "*", "*", ParametroPeriodi, rtl::IntToStr(PeriodiPredefiniti), "Periodi per calcolo trend"));
    if (valore.empty()) return PeriodiPredefiniti;
    int32_t periodi = 0;
    if (!rtl::TryStrToInt(valore, periodi) || periodi < 1 || periodi > PeriodiMassimi)
        throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                      ClassName, 100047,
                      {std::string("PARAMETRO AZIENDALE ") + ParametroPeriodi + " NON VALIDO: '" + valore +
                       "' (UN NUMERO DI SETTIMANE DA 1 A " + rtl::IntToStr(PeriodiMassimi) + ")"});
    return periodi;
}

void TKLTrend::Aggiungi(int Pperiodo, double Pqta) {
    for (auto& f : FFinestre) {
        if (f.F_n_da_periodo <= Pperiodo && Pperiodo <= f.F_n_a_periodo) {
            f.F_n_qta += Pqta;
            return;
        }
    }
}

rtl::Variant TKLTrend::Valore() const {
    if (FFinestre.size() < 2) return 0.0;
    const TKLTrendObj& l = FFinestre[FFinestre.size() - 1];
    const TKLTrendObj& p = FFinestre[FFinestre.size() - 2];
    const rtl::TDateTime dL = PrimoGiornoPeriodo(l.F_n_da_periodo);
    const rtl::TDateTime dP = PrimoGiornoPeriodo(p.F_n_da_periodo);
    if (dP == dL) return 0.0;
    return (p.F_n_qta - l.F_n_qta) / (dP - dL);
}

void TKLTrend::PreparaFinestre(int PPeriodo) {
    const int n = EstraiNumPeriodi();
    const rtl::TDateTime s = PrimoGiornoPeriodo(PPeriodo);
    const double b = 7.0 * n - 7.0;
    // Windows of an earlier computation would take this one's quantities (Aggiungi fills
    // the first window that holds a period) and the list would grow with every computation.
    FFinestre.clear();
    FFinestre.emplace_back(PeriodoDiData(s - b), PPeriodo);
    FFinestre.emplace_back(PeriodoDiData(s - b - 7 - b), PeriodoDiData(s - b - 7));
}

rtl::TDateTime TKLTrend::PrimoGiornoPeriodo(int PPeriodo) const {
    return FGestoreConnessioni->KLGesDatiAziendali()->KLDtIni(PPeriodo / 100, PPeriodo % 100);
}

int TKLTrend::PeriodoDiData(rtl::TDateTime PData) const {
    const TKLGesDatiAziendali* dati = FGestoreConnessioni->KLGesDatiAziendali();
    return dati->KLYearWeekNumber(PData) * 100 + dati->KLWeekNumber(PData);
}
