#pragma once
// Database helpers shared by the company parameters and the element price:
// exchange rates with the euro as pivot currency, currency decimals, the group
// and language of a user, and the check of procedure names read from tables. The
// rates under the company parameters' settings (KLCambioValutaEuro,
// KLCambioValutaOdierno) are in CompanyExchangeRates.h.
#include <string>

#include "platform/rtl/DateTime.h"

class KLDatabase;
class KLAPPENV;

// Number of decimals of a currency (`tab_valute`). An unknown currency raises
// rtl::Exception with the text of 106854 in language PLingua, except the empty code, which gives 0.
int KLNumDecimaliValuta(KLDatabase& PConnection, const std::string& PValuta, const std::string& PLingua);

// One rate through `tab_cambi_tra_valute`: with PDiretto the rate of valuta2
// against valuta1, otherwise of valuta1 against valuta2. PTipoData 0 takes the
// newest rate on or before PData, any other value the rate of exactly PData.
// Equal codes give rate 1 and the decimals of valuta2 (106854 in PLingua for an
// unknown one).
bool KLCambioValuta(KLDatabase& PConnection, rtl::TDateTime PData, int PTipoData, bool PDiretto,
                    const std::string& valuta1, const std::string& valuta2, int& decimali, double& cambio,
                    const std::string& PLingua);

// What the euro-pivot rates take from the company parameters and the environment (read by
// TKLGesDatiAziendali::RateSettings, see CompanyExchangeRates.h).
struct EuroRateSettings {
    KLAPPENV* raisingEnvironment = nullptr; // whose user's language an unknown currency raises in
    std::string language;                   // of the texts of the look-ups (KLLinguaCompilata: compiled)
    bool inverseSearch = false;             // "RICERCA CAMBIO INVERSO" is 1
    int referenceDecimals = 0;              // decimals of the reference currency (DecimaliRif)
};

// The two rates that convert an amount in PValuta into PValutaRiferimento
// (amount * PCambioRiferimento / result), through PValutaEuro when needed.
// A rate that is missing (or stored as 0) is returned as 1 so that nothing
// divides by zero, and PTrovato is then false: callers must check PTrovato
// before they use the rates. An unknown reference currency raises 106854.
// KLCambioValutaEuro (CompanyExchangeRates.h) is this with the settings of the
// company parameters.
double EuroPivotRate(KLDatabase& PConnection, const EuroRateSettings& settings, rtl::TDateTime PData,
                     int PTipoData, const std::string& PValuta, const std::string& PValutaEuro,
                     const std::string& PValutaRiferimento, int& PDecimali, double& PCambioRiferimento,
                     bool& PTrovato);

// Group and language of a user (`tab_utenti`). No row: "*" and "*" for an empty
// user; for any other user rtl::Exception with the text of 106852 in language
// PLingua.
void KLLinguaGruppoUtente(KLDatabase& PConnection, const std::string& Utente, std::string& Gruppo,
                          std::string& Lingua, const std::string& PLingua);

// Whether a procedure name read from a table can go into a call text as it stands: a
// plain identifier (a letter, "_", "@" or "#", then letters, digits, "_", "@", "#" or
// "$"; at most 128 characters), optionally qualified by schema and database ("dbo.name",
// "db.dbo.name"), each part possibly between square brackets ("[dbo].[name]"). Anything
// else (blanks, quotes, semicolons, comments, empty parts) is refused.
bool IsValidProcedureName(const std::string& PNome);
