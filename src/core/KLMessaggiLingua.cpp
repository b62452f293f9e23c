// Loading the texts of a language from `tab_messaggi`.
#include <map>

#include "core/KLDatabase.h"
#include "core/KLMessaggio.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace {

// Texts are cut to this many characters (the query cuts them; a backend that
// does not is cut here).
constexpr std::size_t LunghezzaMassima = 4000;

std::string LeadingCharacters(const std::string& testo, std::size_t caratteri) {
    // Counts UTF-8 characters, not bytes.
    std::size_t contati = 0;
    for (std::size_t i = 0; i < testo.size(); ++i) {
        if ((static_cast<unsigned char>(testo[i]) & 0xC0) != 0x80) {
            if (contati == caratteri) return testo.substr(0, i);
            ++contati;
        }
    }
    return testo;
}

} // namespace

void KLCaricaMessaggiLingua(KLDatabase& PConnection, const std::string& PLingua) {
    TQueryW9 query;
    query.SetConnection(&PConnection);
    query.SQL.Add(KL_SQL(
        "SELECT tm.c_messaggio, substring(tm.ds_messaggio, 1, 4000) ds_messaggio FROM tab_messaggi tm WHERE "
        "tm.c_lingua = :c_lingua AND tm.c_messaggio > :c_messaggio_min AND tm.c_messaggio <= "
        ":c_messaggio_max "
        "UNION SELECT tm.c_messaggio, substring(tm.ds_messaggio, 1, 4000) ds_messaggio FROM tab_messaggi tm "
        "WHERE "
        "tm.c_lingua = :c_neutra AND not exists (SELECT tm2.c_messaggio FROM tab_messaggi tm2 WHERE "
        "tm2.c_lingua = "
        ":c_lingua AND tm2.c_messaggio = tm.c_messaggio) AND tm.c_messaggio > :c_messaggio_min AND "
        "tm.c_messaggio <= :c_messaggio_max "));
    query.ParamByName("c_lingua")->SetAsAnsiString(PLingua);
    query.ParamByName("c_neutra")->SetAsAnsiString("*");
    query.ParamByName("c_messaggio_min")->SetAsInteger(100000);
    query.ParamByName("c_messaggio_max")->SetAsInteger(KLUltimoMessaggio);
    query.Open();

    // The whole table of the language is read before it replaces the one loaded
    // before, so a failure leaves the earlier texts in place.
    std::map<int, std::string> testi;
    for (query.First(); !query.Eof(); query.Next()) {
        const auto* campoNumero = query.FieldByName("c_messaggio");
        int32_t numero = 0;
        if (campoNumero->IsNull() || !rtl::TryStrToInt(rtl::Trim(campoNumero->AsString()), numero))
            throw rtl::EConvertError("tab_messaggi: numero di messaggio non valido \"" +
                                     campoNumero->AsString() + "\" per la lingua \"" + PLingua + "\"");
        const auto* campoTesto = query.FieldByName("ds_messaggio");
        testi[numero] = LeadingCharacters(campoTesto->AsString(), LunghezzaMassima);
    }
    query.Close();
    SetLanguageMessages(PLingua, std::move(testi));
}
