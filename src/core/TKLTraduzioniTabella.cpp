#include "core/TKLTraduzioniTabella.h"

#include "core/KLDatabase.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"

#include <utility>

namespace {

const char* const SqlCatalogo = KL_SQL(
    "SELECT campo_c_chiave, campo_ds_chiave_lingua, campo_ds_abbr_chiave_lingua, campo_ds_1, campo_ds_2, "
    "campo_ds_3, campo_ds_4 FROM tab_catalogo_des_lingua WHERE tabella = :tabella");
const char* const SqlGenerica = KL_SQL("SELECT c_chiave, ds_chiave_lingua, ds_abbr_chiave_lingua, "
                                       "campo_ds_1, campo_ds_2, campo_ds_3, campo_ds_4 "
                                       "FROM des_lingua_generica WHERE c_lingua = :c_lingua   AND contesto = "
                                       ":contesto   AND fg_stato_traduzione = "
                                       ":fg_stato_traduzione");

} // namespace

TKLTraduzioniTabella::TKLTraduzioniTabella(TKLGestoreConnessioni* PGestoreConnessioni,
                                           TKLGestoreTraduzioniBase* PGestoreTraduzioni,
                                           const std::string& Pcontesto)
    : TKLTraduzioniBase(PGestoreConnessioni, PGestoreTraduzioni), Fcontesto(Pcontesto) {
    TQueryW9 q;
    q.SetConnection(Connessione());
    q.SQL.SetText(SqlCatalogo);
    q.ParamByName("tabella")->SetAsAnsiString(Pcontesto);
    q.Open();
    if (q.Eof()) return;
    Fcampo_c_chiave = FieldText(q, "campo_c_chiave");
    Fcampo_ds_chiave_lingua = FieldText(q, "campo_ds_chiave_lingua");
    Fcampo_ds_abbr_chiave_lingua = FieldText(q, "campo_ds_abbr_chiave_lingua");
    Fcampo_ds_1 = FieldText(q, "campo_ds_1");
    Fcampo_ds_2 = FieldText(q, "campo_ds_2");
    Fcampo_ds_3 = FieldText(q, "campo_ds_3");
    Fcampo_ds_4 = FieldText(q, "campo_ds_4");
}

void TKLTraduzioniTabella::CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzioneTabella>& Lista) {
    auto q = LanguageQuery(Connessione(), SqlGenerica, Lingua());
    q->ParamByName("contesto")->SetAsAnsiString(Fcontesto);
    q->ParamByName("fg_stato_traduzione")->SetAsInteger(1);
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        auto t = std::make_unique<TKLTraduzioneTabella>();
        t->Fds_lingua = FieldText(*q, "ds_chiave_lingua");
        t->Fds_abbr_lingua = FieldText(*q, "ds_abbr_chiave_lingua");
        t->Fds_lingua_campo1 = FieldText(*q, "campo_ds_1");
        t->Fds_lingua_campo2 = FieldText(*q, "campo_ds_2");
        t->Fds_lingua_campo3 = FieldText(*q, "campo_ds_3");
        t->Fds_lingua_campo4 = FieldText(*q, "campo_ds_4");
        const std::string chiaveRiga = FieldText(*q, "c_chiave");
        Lista.AddOrSetValue(chiaveRiga, t.release());
    }
}

TKLTraduzioneTabella* TKLTraduzioniTabella::Trova(const std::string& Pc_codice) {
    if (FTraduzioni == nullptr) {
        auto lista =
            std::make_unique<rtl::ObjectDictionary<std::string, TKLTraduzioneTabella>>(rtl::doOwnsValues);
        CaricaTraduzioni(*lista);
        FTraduzioni = std::move(lista);
    }
    TKLTraduzioneTabella* t = nullptr;
    FTraduzioni->TryGetValue(Pc_codice, t);
    return t;
}

std::string TKLTraduzioniTabella::GetTraduzione(const std::string& Pc_codice,
                                                const std::string& Pds_descrizione) {
    TKLTraduzioneTabella* t = Trova(Pc_codice);
    return t == nullptr ? Pds_descrizione : t->Fds_lingua;
}
std::string TKLTraduzioniTabella::GetTraduzioneAbbr(const std::string& Pc_codice,
                                                    const std::string& Pds_descrizione) {
    TKLTraduzioneTabella* t = Trova(Pc_codice);
    return t == nullptr ? Pds_descrizione : t->Fds_abbr_lingua;
}
std::string TKLTraduzioniTabella::GetTraduzioneCampo1(const std::string& Pc_codice,
                                                      const std::string& Pds_descrizione) {
    TKLTraduzioneTabella* t = Trova(Pc_codice);
    return t == nullptr ? Pds_descrizione : t->Fds_lingua_campo1;
}
std::string TKLTraduzioniTabella::GetTraduzioneCampo2(const std::string& Pc_codice,
                                                      const std::string& Pds_descrizione) {
    TKLTraduzioneTabella* t = Trova(Pc_codice);
    return t == nullptr ? Pds_descrizione : t->Fds_lingua_campo2;
}
std::string TKLTraduzioniTabella::GetTraduzioneCampo3(const std::string& Pc_codice,
                                                      const std::string& Pds_descrizione) {
    TKLTraduzioneTabella* t = Trova(Pc_codice);
    return t == nullptr ? Pds_descrizione : t->Fds_lingua_campo3;
}
std::string TKLTraduzioniTabella::GetTraduzioneCampo4(const std::string& Pc_codice,
                                                      const std::string& Pds_descrizione) {
    TKLTraduzioneTabella* t = Trova(Pc_codice);
    return t == nullptr ? Pds_descrizione : t->Fds_lingua_campo4;
}

void TKLTraduzioniTabella::Reset() {
    FTraduzioni.reset();
}
