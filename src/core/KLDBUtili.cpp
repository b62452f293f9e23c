// Exchange rates, currency decimals and the group and language of a user.
#include "core/KLDBUtili.h"

#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/KLMessaggio.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Strings.h"

#include <cctype>

namespace {

constexpr const char* ClasseDBUtili = "KLDBUTILI";

// The date condition of the rate queries: newest on or before the date, or
// exactly the date.
std::string DateCondition(int PTipoData) {
    return PTipoData == 0 ? KL_SQL_PART("  AND A.dt_cambio <= :data ")
                          : KL_SQL_PART("  AND A.dt_cambio = :data ");
}

// The complete forms of the rate queries built below (one per date condition
// where the two differ only in the comparison).
KL_SQL_SAMPLE("SELECT TOP 1 A.c_valuta, A.c_valuta_riferimento, A.dt_cambio, A.im_cambio_del_giorno, "
              "B.fg_divisa_gestita_con_decimali FROM tab_cambi_giornalieri A, tab_valute B,  "
              "tab_cambi_tra_valute C WHERE A.c_valuta_riferimento = C.c_valuta1  AND A.c_valuta = "
              "C.c_valuta2  AND C.c_valuta1 = :c_valuta1  AND C.c_valuta2 = :c_valuta2   AND A.dt_cambio <= "
              ":data  AND A.c_valuta = B.c_valuta  ORDER BY A.c_valuta, A.c_valuta_riferimento, "
              "A.dt_cambio DESC");
KL_SQL_SAMPLE(
    "SELECT TOP 1 A.c_valuta valuta, A.c_valuta_riferimento valuta_euro, A.dt_cambio, "
    "A.im_cambio_del_giorno, B.fg_divisa_gestita_con_decimali FROM tab_cambi_giornalieri A, "
    "tab_valute B WHERE A.c_valuta = :c_valuta   AND A.c_valuta_riferimento = :c_valuta_euro   AND "
    "A.dt_cambio = :data   AND A.c_valuta = B.c_valuta  ORDER BY valuta, valuta_euro, A.dt_cambio DESC");
KL_SQL_SAMPLE("SELECT TOP 1 A.c_valuta valuta_euro, A.c_valuta_riferimento valuta_rif, A.dt_cambio, "
              "A.im_cambio_del_giorno, B.fg_divisa_gestita_con_decimali FROM tab_cambi_giornalieri A, "
              "tab_valute B WHERE A.c_valuta = :c_valuta_riferimento   AND A.c_valuta_riferimento = "
              ":c_valuta_euro  AND A.dt_cambio <= :data   AND A.c_valuta = B.c_valuta  ORDER BY valuta_euro, "
              "valuta_rif, A.dt_cambio DESC");
KL_SQL_SAMPLE(
    "SELECT TOP 1 A.c_valuta valuta, A.c_valuta_riferimento valuta_rif, A.dt_cambio, "
    "A.im_cambio_del_giorno, B.fg_divisa_gestita_con_decimali FROM tab_cambi_giornalieri A, "
    "tab_valute B WHERE A.c_valuta = :c_valuta   AND A.c_valuta_riferimento = :c_valuta_riferimento "
    "  AND A.dt_cambio <= :data   AND A.c_valuta = B.c_valuta  ORDER BY valuta, valuta_rif, "
    "A.dt_cambio DESC");

bool SameCurrency(const std::string& a, const std::string& b) {
    return rtl::Trim(a) == rtl::Trim(b);
}

// One row of a rate query: the rate and the currency decimals.
struct Cambio {
    bool trovato = false;
    double cambio = 0;
    int decimali = 0;
};

Cambio ReadRate(KLDatabase& db, const std::string& sql, const char* p1, const std::string& v1, const char* p2,
                const std::string& v2, rtl::TDateTime data) {
    TQueryW9 q;
    q.SetConnection(&db);
    q.SQL.Add(sql);
    q.ParamByName(p1)->SetAsAnsiString(v1);
    q.ParamByName(p2)->SetAsAnsiString(v2);
    q.ParamByName("data")->SetAsDateTime(data);
    q.Open();
    Cambio c;
    if (!q.IsEmpty()) {
        c.trovato = true;
        c.cambio = q.FieldByName("im_cambio_del_giorno")->AsFloat();
        c.decimali = q.FieldByName("fg_divisa_gestita_con_decimali")->AsInteger();
    }
    return c;
}

} // namespace

int KLNumDecimaliValuta(KLDatabase& PConnection, const std::string& PValuta, const std::string& PLingua) {
    TQueryW9 q;
    q.SetConnection(&PConnection);
    q.SQL.Add(KL_SQL("SELECT fg_divisa_gestita_con_decimali FROM tab_valute WHERE "
                     "c_valuta = :c_valuta"));
    q.ParamByName("c_valuta")->SetAsAnsiString(PValuta);
    q.Open();
    if (!q.IsEmpty()) return q.FieldByName("fg_divisa_gestita_con_decimali")->AsInteger();
    if (PValuta.empty()) return 0;
    throw rtl::Exception(KLMessaggio(PLingua, 106854, {PValuta}));
}

bool KLCambioValuta(KLDatabase& PConnection, rtl::TDateTime PData, int PTipoData, bool PDiretto,
                    const std::string& valuta1, const std::string& valuta2, int& decimali, double& cambio,
                    const std::string& PLingua) {
    if (SameCurrency(valuta1, valuta2)) {
        cambio = 1;
        decimali = KLNumDecimaliValuta(PConnection, valuta2, PLingua);
        return true;
    }
    const std::string sql =
        std::string(KL_SQL_PART("SELECT TOP 1 A.c_valuta, A.c_valuta_riferimento, "
                                "A.dt_cambio, A.im_cambio_del_giorno, "
                                "B.fg_divisa_gestita_con_decimali FROM tab_cambi_giornalieri "
                                "A, tab_valute B,  "
                                "tab_cambi_tra_valute C ")) +
        KL_SQL_PART("WHERE A.c_valuta_riferimento = C.c_valuta1  AND A.c_valuta = "
                    "C.c_valuta2  AND C.c_valuta1 = :c_valuta1  "
                    "AND C.c_valuta2 = :c_valuta2 ") +
        DateCondition(PTipoData) +
        KL_SQL_PART(" AND A.c_valuta = B.c_valuta  ORDER BY A.c_valuta, "
                    "A.c_valuta_riferimento, A.dt_cambio DESC");
    const Cambio c = PDiretto ? ReadRate(PConnection, sql, "c_valuta1", valuta1, "c_valuta2", valuta2, PData)
                              : ReadRate(PConnection, sql, "c_valuta1", valuta2, "c_valuta2", valuta1, PData);
    if (!c.trovato) return false;
    cambio = c.cambio;
    decimali = c.decimali;
    return true;
}

double EuroPivotRate(KLDatabase& PConnection, const EuroRateSettings& settings, rtl::TDateTime PData,
                     int PTipoData, const std::string& PValuta, const std::string& PValutaEuro,
                     const std::string& PValutaRiferimento, int& PDecimali, double& PCambioRiferimento,
                     bool& PTrovato) {
    KLAPPENV* const PKLGesAPPENV = settings.raisingEnvironment;
    const std::string& lingua = settings.language;
    const bool inverso = settings.inverseSearch;

    if (SameCurrency(PValuta, PValutaRiferimento)) {
        PCambioRiferimento = 1;
        PDecimali = settings.referenceDecimals;
        PTrovato = true;
        return 1;
    }

    double PCambioValuta = 0;
    PCambioRiferimento = 0;
    PDecimali = 0;
    PTrovato = true;

    int tipo = 0;
    {
        TQueryW9 q;
        q.SetConnection(&PConnection);
        q.SQL.Add(KL_SQL("SELECT fg_tipo_valuta FROM tab_valute  WHERE c_valuta = "
                         ":c_valuta_riferimento "));
        q.ParamByName("c_valuta_riferimento")->SetAsAnsiString(PValutaRiferimento);
        q.Open();
        if (q.IsEmpty())
            throw KLExcW9(&PConnection, PKLGesAPPENV, ClasseDBUtili, 106854, {PValutaRiferimento});
        tipo = q.FieldByName("fg_tipo_valuta")->AsInteger();
    }

    const std::string data = DateCondition(PTipoData);
    if (tipo == 1) {
        if (inverso) {
            int dec = 0;
            double r = 0;
            if (KLCambioValuta(PConnection, PData, PTipoData, true, PValutaEuro, PValuta, dec, r, lingua)) {
                PCambioValuta = r;
                PCambioRiferimento = 1;
                PDecimali = dec;
            } else if (KLCambioValuta(PConnection, PData, PTipoData, false, PValutaEuro, PValuta, dec, r,
                                      lingua)) {
                PCambioValuta = 1;
                PCambioRiferimento = r;
                PDecimali = dec;
            } else {
                PCambioValuta = 1;
                PCambioRiferimento = 1;
                PDecimali = KLNumDecimaliValuta(PConnection, PValuta, lingua);
                PTrovato = false;
            }
            if (KLCambioValuta(PConnection, PData, PTipoData, true, PValutaEuro, PValutaRiferimento, dec, r,
                               lingua)) {
                PCambioRiferimento = PCambioRiferimento * r;
            } else if (KLCambioValuta(PConnection, PData, PTipoData, false, PValutaEuro, PValutaRiferimento,
                                      dec, r, lingua)) {
                PCambioValuta = PCambioValuta * r;
            } else {
                PCambioValuta = 1;
                PCambioRiferimento = 1;
                PTrovato = false;
            }
        } else {
            const Cambio a =
                ReadRate(PConnection,
                         KL_SQL_PART("SELECT TOP 1 A.c_valuta valuta, A.c_valuta_riferimento valuta_euro, "
                                     "A.dt_cambio, "
                                     "A.im_cambio_del_giorno, B.fg_divisa_gestita_con_decimali FROM "
                                     "tab_cambi_giornalieri A, tab_valute "
                                     "B WHERE A.c_valuta = :c_valuta   AND A.c_valuta_riferimento = "
                                     ":c_valuta_euro ") +
                             data +
                             KL_SQL_PART("  AND A.c_valuta = B.c_valuta  ORDER BY valuta, valuta_euro, "
                                         "A.dt_cambio DESC"),
                         "c_valuta", PValuta, "c_valuta_euro", PValutaEuro, PData);
            if (a.trovato) {
                PCambioValuta = a.cambio;
                PDecimali = a.decimali;
            } else {
                PCambioValuta = 0;
                PCambioRiferimento = 0;
                PDecimali = KLNumDecimaliValuta(PConnection, PValuta, lingua);
            }
            const Cambio b =
                ReadRate(PConnection,
                         KL_SQL_PART("SELECT TOP 1 A.c_valuta valuta_euro, A.c_valuta_riferimento "
                                     "valuta_rif, A.dt_cambio, "
                                     "A.im_cambio_del_giorno, B.fg_divisa_gestita_con_decimali FROM "
                                     "tab_cambi_giornalieri A, tab_valute "
                                     "B WHERE A.c_valuta = :c_valuta_riferimento   AND "
                                     "A.c_valuta_riferimento = :c_valuta_euro") +
                             data +
                             KL_SQL_PART("  AND A.c_valuta = B.c_valuta  ORDER BY valuta_euro, "
                                         "valuta_rif, A.dt_cambio DESC"),
                         "c_valuta_riferimento", PValutaRiferimento, "c_valuta_euro", PValutaEuro, PData);
            if (b.trovato) {
                PCambioRiferimento = b.cambio;
                if (!a.trovato) PDecimali = b.decimali;
            } else {
                PCambioRiferimento = 0;
            }
            if (PCambioValuta == 0 || PCambioRiferimento == 0) PTrovato = false;
        }
    } else if (tipo == 2 || tipo == 3) {
        if (inverso) {
            int dec = 0;
            double r = 0;
            if (KLCambioValuta(PConnection, PData, PTipoData, true, PValutaRiferimento, PValuta, dec, r,
                               lingua)) {
                PCambioValuta = r;
                PCambioRiferimento = 1;
                PDecimali = dec;
            } else if (KLCambioValuta(PConnection, PData, PTipoData, false, PValutaRiferimento, PValuta, dec,
                                      r, lingua)) {
                PCambioValuta = 1;
                PCambioRiferimento = r;
                PDecimali = dec;
            } else {
                PCambioValuta = 1;
                PCambioRiferimento = 1;
                PTrovato = false;
            }
        } else {
            const Cambio a =
                ReadRate(PConnection,
                         KL_SQL_PART("SELECT TOP 1 A.c_valuta valuta, A.c_valuta_riferimento valuta_rif, "
                                     "A.dt_cambio, "
                                     "A.im_cambio_del_giorno, B.fg_divisa_gestita_con_decimali FROM "
                                     "tab_cambi_giornalieri A, tab_valute "
                                     "B WHERE A.c_valuta = :c_valuta   AND A.c_valuta_riferimento = "
                                     ":c_valuta_riferimento ") +
                             data +
                             KL_SQL_PART("  AND A.c_valuta = B.c_valuta  ORDER BY valuta, valuta_rif, "
                                         "A.dt_cambio DESC"),
                         "c_valuta", PValuta, "c_valuta_riferimento", PValutaRiferimento, PData);
            if (a.trovato) {
                PCambioValuta = a.cambio;
                PDecimali = a.decimali;
                PCambioRiferimento = 1;
            } else {
                PCambioValuta = 0;
                PCambioRiferimento = 0;
                PDecimali = KLNumDecimaliValuta(PConnection, PValuta, lingua);
            }
        }
    }

    // A missing rate (also one stored as 0, or a currency of unknown quotation
    // kind) becomes 1 so that nothing divides by zero, and is reported as not
    // found.
    if (PCambioValuta == 0 || PCambioRiferimento == 0) PTrovato = false;
    if (PCambioValuta == 0) PCambioValuta = 1;
    if (PCambioRiferimento == 0) PCambioRiferimento = 1;
    return PCambioValuta;
}

void KLLinguaGruppoUtente(KLDatabase& PConnection, const std::string& Utente, std::string& Gruppo,
                          std::string& Lingua, const std::string& PLingua) {
    TQueryW9 q;
    q.SetConnection(&PConnection);
    q.SQL.Add(KL_SQL("SELECT c_lingua, c_gruppo_utenti  FROM tab_utenti WHERE c_utente "
                     "= :c_utente"));
    q.ParamByName("c_utente")->SetAsAnsiString(Utente);
    q.Open();
    if (!q.IsEmpty()) {
        Gruppo = q.FieldByName("c_gruppo_utenti")->AsString();
        Lingua = q.FieldByName("c_lingua")->AsString();
        return;
    }
    if (!Utente.empty()) throw rtl::Exception(KLMessaggio(PLingua, 106852, {Utente}));
    Gruppo = "*";
    Lingua = "*";
}

bool KLNomeProceduraValido(const std::string& PNome) {
    const auto iniziale = [](unsigned char c) { return std::isalpha(c) || c == '_' || c == '@' || c == '#'; };
    const auto seguente = [&](unsigned char c) { return iniziale(c) || std::isdigit(c) || c == '$'; };
    int parti = 0;
    std::size_t i = 0;
    while (true) {
        const bool parentesi = i < PNome.size() && PNome[i] == '[';
        if (parentesi) ++i;
        const std::size_t inizio = i;
        if (i >= PNome.size() || !iniziale(static_cast<unsigned char>(PNome[i]))) return false;
        while (i < PNome.size() && seguente(static_cast<unsigned char>(PNome[i])))
            ++i;
        if (i - inizio > 128) return false;
        if (parentesi) {
            if (i >= PNome.size() || PNome[i] != ']') return false;
            ++i;
        }
        if (++parti > 3) return false;
        if (i == PNome.size()) return true;
        if (PNome[i] != '.') return false;
        ++i;
    }
}
