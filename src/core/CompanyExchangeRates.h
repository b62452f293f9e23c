#pragma once
// The exchange rates with the euro as pivot currency under the settings of the company
// parameters. They sit above TKLGesDatiAziendali, which itself computes its reference rate
// with EuroPivotRate (KLDBUtili.h).
#include <string>

#include "core/KLDBUtili.h"

class TKLGesDatiAziendali;

// The two rates that convert an amount in PValuta into PValutaRiferimento
// (amount * PCambioRiferimento / result), through PValutaEuro when needed.
// A rate that is missing (or stored as 0) is returned as 1 so that nothing
// divides by zero, and PTrovato is then false: callers must check PTrovato
// before they use the rates. An unknown reference currency raises 106854; texts
// raised are in the language of PKLGesAPPENV's user (else of the environment of
// PDatiAziendali). The company parameters give "RICERCA CAMBIO INVERSO" and the
// reference decimals (EuroPivotRate with PDatiAziendali.RateSettings).
double KLCambioValutaEuro(KLDatabase& PConnection, TKLGesDatiAziendali& PDatiAziendali,
                          KLAPPENV* PKLGesAPPENV, rtl::TDateTime PData, int PTipoData,
                          const std::string& PValuta, const std::string& PValutaEuro,
                          const std::string& PValutaRiferimento, int& PDecimali, double& PCambioRiferimento,
                          bool& PTrovato);

// KLCambioValutaEuro with today's date and the newest rate on or before it.
double KLCambioValutaOdierno(KLDatabase& PConnection, TKLGesDatiAziendali& PDatiAziendali,
                             KLAPPENV* PKLGesAPPENV, const std::string& PValuta,
                             const std::string& PValutaEuro, const std::string& PValutaRiferimento,
                             int& PDecimali, double& PCambioRiferimento, bool& PTrovato);
