#include "core/CompanyExchangeRates.h"

#include "core/TKLGesDatiAziendali.h"
#include "platform/rtl/Clock.h"

double KLCambioValutaEuro(KLDatabase& PConnection, TKLGesDatiAziendali& PDatiAziendali,
                          KLAPPENV* PKLGesAPPENV, rtl::TDateTime PData, int PTipoData,
                          const std::string& PValuta, const std::string& PValutaEuro,
                          const std::string& PValutaRiferimento, int& PDecimali, double& PCambioRiferimento,
                          bool& PTrovato) {
    return EuroPivotRate(PConnection, PDatiAziendali.RateSettings(PKLGesAPPENV), PData, PTipoData, PValuta,
                         PValutaEuro, PValutaRiferimento, PDecimali, PCambioRiferimento, PTrovato);
}

double KLCambioValutaOdierno(KLDatabase& PConnection, TKLGesDatiAziendali& PDatiAziendali,
                             KLAPPENV* PKLGesAPPENV, const std::string& PValuta,
                             const std::string& PValutaEuro, const std::string& PValutaRiferimento,
                             int& PDecimali, double& PCambioRiferimento, bool& PTrovato) {
    return KLCambioValutaEuro(PConnection, PDatiAziendali, PKLGesAPPENV, rtl::Today(), 0, PValuta,
                              PValutaEuro, PValutaRiferimento, PDecimali, PCambioRiferimento, PTrovato);
}
