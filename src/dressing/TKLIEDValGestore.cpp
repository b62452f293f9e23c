#include "dressing/TKLIEDValGestore.h"

#include "core/TKLGestoreConnessioni.h"
#include "dressing/KLConfrontoRegole.h"
#include "dressing/TGIEValoriDA.h"

#include <memory>

const TKLIEDValTesta& TKLIEDValListaTesta::GetRegola(int Pn_inc_esc) {
    TKLIEDValTesta* regola = nullptr;
    if (TryGetValue(Pn_inc_esc, regola)) return *regola;
    // Read whole before it is kept: a failed query caches nothing.
    auto nuova = ReadNumberedRule<TKLIEDValTesta, TKLIEDValAtomicaTesta, TGIEDimValoriDA>(
        FGestoreConnessioni->ConnessionePrimaria(), Pn_inc_esc,
        [](const TGIEDimValoriDA& da, TKLIEDValAtomicaTesta& testa) {
            testa.c_famiglia = da.c_famiglia->AsString();
            testa.c_modello = da.c_modello->AsString();
            testa.fg_inclus_esclus = da.fg_inclus_esclus->AsInteger();
            testa.c_articolo = da.c_articolo->AsString();
            testa.c_griglia_varianti = da.c_griglia_varianti->AsString();
            testa.dt_inizio_validita = da.dt_inizio_validita->AsDateTime();
            testa.dt_fine_validita = da.dt_fine_validita->AsDateTime();
        },
        [](const TGIEDimValoriDA& da, TKLIEDValAtomicaTesta& testa) {
            // The key is unique in the table; a repeated one keeps the first atom.
            const std::string progressivo = std::to_string(da.n_progressivo->AsInteger());
            if (testa.ListaAtomiRiga.ContainsKey(progressivo)) return;
            auto atomo = std::make_unique<TKLIEDValAtomicaRiga>();
            atomo->n_inc_esc_atomica = testa.n_inc_esc_atomica;
            atomo->n_dim = RoundTo15Digits(da.n_dim->AsFloat());
            atomo->fg_tipo_dimensione = da.fg_tipo_dimensione->AsInteger();
            atomo->fg_tipo_operatore = da.fg_tipo_operatore->AsInteger();
            testa.ListaAtomiRiga.Add(progressivo, atomo.release());
        });
    regola = nuova.release();
    Add(Pn_inc_esc, regola);
    return *regola;
}

TKLIEDValGestore::TKLIEDValGestore(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni), FListaTesta(PGestoreConnessioni) {}

bool TKLIEDValGestore::RegolaInclusa(int Pn_inc_esc, const std::string& Pc_articolo,
                                     const std::string& Pc_griglia_varianti, const std::string& Pc_famiglia,
                                     const std::string& Pc_modello, rtl::TDateTime Pdt_regola,
                                     double Pn_dim_x, double Pn_dim_y, double Pn_dim_z) {
    if (Pn_inc_esc == 0) return true;
    const TKLIEDValTesta& regola = FListaTesta.GetRegola(Pn_inc_esc);
    const double dimensioni[3] = {RoundTo15Digits(Pn_dim_x), RoundTo15Digits(Pn_dim_y),
                                  RoundTo15Digits(Pn_dim_z)};
    return DecideRule(regola.ListaRiga, [&](const TKLIEDValAtomicaTesta& testa) {
        if (!HeadApplies(testa.c_articolo, testa.c_griglia_varianti, testa.c_famiglia, testa.c_modello,
                         testa.dt_inizio_validita, testa.dt_fine_validita, true, Pc_articolo,
                         Pc_griglia_varianti, Pc_famiglia, Pc_modello, Pdt_regola))
            return KLEsitoTesta::NonApplicabile;
        for (const auto& voce : testa.ListaAtomiRiga) {
            const TKLIEDValAtomicaRiga& atomo = *voce.second;
            const int asse = atomo.fg_tipo_dimensione;
            const double dimensione = asse >= 0 && asse <= 2 ? dimensioni[asse] : 0.0;
            if (!CompareByOperator(dimensione, atomo.fg_tipo_operatore, atomo.n_dim))
                return KLEsitoTesta::NonApplicabile;
        }
        return testa.fg_inclus_esclus == 1 ? KLEsitoTesta::Includi : KLEsitoTesta::Escludi;
    });
}
