#include "core/TKLGestoreTraduzioni.h"

#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Format.h"

#include <utility>

namespace {

const char* const SqlCategorie =
    KL_SQL("SELECT c_categoria, ds_categoria_lingua FROM des_lingua_categorie WHERE c_lingua = :c_lingua");
const char* const SqlCategorieDaTabella = KL_SQL(
    "SELECT a.c_categoria, COALESCE(b.ds_categoria_lingua, a.ds_categoria) as ds_categoria_lingua FROM "
    "categorie a LEFT JOIN des_lingua_categorie b ON b.c_categoria = a.c_categoria AND b.c_lingua = "
    ":c_lingua");

// The value query is the head, one parameter line per group, ")" and the ordering.
const char* const SqlValoriTesta =
    KL_SQL_PART("SELECT c_gruppo_categoria, c_valore, ds_valore_lingua, ds_abbr_valore_lingua "
                "FROM des_lingua_valori WHERE c_lingua = :c_lingua   AND c_gruppo_categoria IN ( ");
const char* const SqlValoriOrdine = "ORDER BY c_gruppo_categoria ";
const char* const SqlValoriDaTabellaTesta = KL_SQL_PART(
    "SELECT a.c_gruppo_categoria, a.c_valore, COALESCE(b.ds_valore_lingua, a.ds_valore) as ds_valore_lingua, "
    "COALESCE(b.ds_abbr_valore_lingua, a.ds_abbr_valore) as ds_abbr_valore_lingua FROM valori a LEFT JOIN "
    "des_lingua_valori b ON b.c_lingua = :c_lingua AND b.c_gruppo_categoria = a.c_gruppo_categoria AND "
    "b.c_valore "
    "= a.c_valore WHERE a.c_gruppo_categoria IN ( ");
const char* const SqlValoriDaTabellaOrdine = "ORDER BY a.c_gruppo_categoria ";
KL_SQL_SAMPLE("SELECT c_gruppo_categoria, c_valore, ds_valore_lingua, ds_abbr_valore_lingua "
              "FROM des_lingua_valori WHERE c_lingua = :c_lingua   AND c_gruppo_categoria IN ( \n"
              ":c_0_c_gruppo_categoria\n, :c_1_c_gruppo_categoria\n)\nORDER BY c_gruppo_categoria ");
KL_SQL_SAMPLE(
    "SELECT a.c_gruppo_categoria, a.c_valore, COALESCE(b.ds_valore_lingua, a.ds_valore) as "
    "ds_valore_lingua, COALESCE(b.ds_abbr_valore_lingua, a.ds_abbr_valore) as ds_abbr_valore_lingua FROM "
    "valori a LEFT JOIN des_lingua_valori b ON b.c_lingua = :c_lingua AND b.c_gruppo_categoria = "
    "a.c_gruppo_categoria AND b.c_valore = a.c_valore WHERE a.c_gruppo_categoria IN ( \n"
    ":c_0_c_gruppo_categoria\n, :c_1_c_gruppo_categoria\n)\nORDER BY a.c_gruppo_categoria ");

const char* const SqlArticoli = KL_SQL("SELECT c_articolo, ds_estesa_lingua, ds_aggiuntiva_lingua FROM "
                                       "des_lingua_art_generali WHERE c_lingua = :c_lingua");
const char* const SqlCausali = KL_SQL(
    "SELECT c_causale_ordine, ds_cau_ord_lingua FROM des_lingua_causale_ordine WHERE c_lingua = :c_lingua ");
const char* const SqlSconti =
    KL_SQL("SELECT c_sconto, ds_sconto_lingua FROM des_lingua_sconti WHERE c_lingua = :c_lingua ");
const char* const SqlAllestimenti = KL_SQL(
    "SELECT c_allestimento, ds_allestimento_lingua FROM des_lingua_allestimenti WHERE c_lingua = :c_lingua ");
const char* const SqlConsegne =
    KL_SQL("SELECT c_consegna, ds_consegna_lingua FROM des_lingua_consegne WHERE c_lingua = :c_lingua ");
const char* const SqlLinea =
    KL_SQL("SELECT c_linea, ds_linea_lingua FROM des_lingua_linea WHERE c_lingua = :c_lingua ");
const char* const SqlModoTrasporto = KL_SQL("SELECT c_modotrasporto, ds_modotrasporto_lingua FROM "
                                            "des_lingua_modotrasporto WHERE c_lingua = :c_lingua ");
const char* const SqlPagamenti =
    KL_SQL("SELECT c_pagamento, ds_pagamento_lingua FROM des_lingua_pagamenti WHERE c_lingua = :c_lingua ");
const char* const SqlSpedizioni = KL_SQL(
    "SELECT c_spedizione, ds_spedizione_lingua FROM des_lingua_spedizioni WHERE c_lingua = :c_lingua ");
const char* const SqlSpese =
    KL_SQL("SELECT c_spesa, ds_spesa_lingua FROM des_lingua_spese WHERE c_lingua = :c_lingua ");
const char* const SqlTipoCollo = KL_SQL(
    "SELECT c_tipo_collo, ds_tipo_collo_lingua FROM des_lingua_tipo_collo WHERE c_lingua = :c_lingua ");
const char* const SqlArticoliGestionali = KL_SQL("SELECT c_articolo, n_id_interno, ds_aggiuntiva_lingua FROM "
                                                 "des_lingua_art_gestionali WHERE c_lingua = :c_lingua");
const char* const SqlCatalogo = KL_SQL(
    "SELECT campo_c_chiave, campo_ds_chiave_lingua, campo_ds_abbr_chiave_lingua, campo_ds_1, campo_ds_2, "
    "campo_ds_3, campo_ds_4 FROM tab_catalogo_des_lingua WHERE tabella = :tabella");
const char* const SqlGenerica = KL_SQL("SELECT c_chiave, ds_chiave_lingua, ds_abbr_chiave_lingua, "
                                       "campo_ds_1, campo_ds_2, campo_ds_3, campo_ds_4 "
                                       "FROM des_lingua_generica WHERE c_lingua = :c_lingua   AND contesto = "
                                       ":contesto   AND fg_stato_traduzione = "
                                       ":fg_stato_traduzione");

// A query on the connection with the language parameter set.
std::unique_ptr<TQueryW9> LanguageQuery(KLDatabase* connessione, const std::string& sql,
                                        const std::string& lingua) {
    auto q = NewQuery(connessione, sql);
    q->ParamByName("c_lingua")->SetAsAnsiString(lingua);
    return q;
}

std::string ManagementArticleKey(const std::string& c_articolo, const std::string& n_id_interno) {
    return "A:" + c_articolo + "ID:" + n_id_interno;
}

} // namespace

// ---------------------------------------------------------------- base

KLDatabase* TKLTraduzioniBase::Connessione() const {
    return FGestoreConnessioni->ConnessionePrimaria();
}
const std::string& TKLTraduzioniBase::Lingua() const {
    return FGestoreTraduzioni->c_lingua();
}

// ---------------------------------------------------------------- values

TKLGruppoTradotto* TKLTraduzioniValori::LoadListaGruppi(const tstringlistW9& PListaGruppi,
                                                        bool PLoadDescrizioniDaTabella) {
    if (PListaGruppi.Count() == 0) return nullptr;
    auto q = std::make_unique<TQueryW9>();
    q->SetConnection(Connessione());
    q->SQL.Add(PLoadDescrizioniDaTabella ? SqlValoriDaTabellaTesta : SqlValoriTesta);
    for (int i = 0; i < PListaGruppi.Count(); ++i)
        q->SQL.Add(std::string(i == 0 ? ":" : ", :") + "c_" + rtl::IntToStr(i) + "_c_gruppo_categoria");
    q->SQL.Add(")");
    q->SQL.Add(PLoadDescrizioniDaTabella ? SqlValoriDaTabellaOrdine : SqlValoriOrdine);
    q->ParamByName("c_lingua")->SetAsAnsiString(Lingua());
    for (int i = 0; i < PListaGruppi.Count(); ++i)
        q->ParamByName("c_" + rtl::IntToStr(i) + "_c_gruppo_categoria")
            ->SetAsAnsiString(PListaGruppi.Strings(i));
    q->Open();

    // Rows go into new group objects; the cache takes them only once all were read.
    rtl::ObjectDictionary<std::string, TKLGruppoTradotto> letti(rtl::doOwnsValues);
    TKLGruppoTradotto* ultimo = nullptr;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::string gruppo = FieldText(*q, "c_gruppo_categoria");
        if (ultimo == nullptr || ultimo->Fc_gruppo_categoria != gruppo) {
            if (!letti.TryGetValue(gruppo, ultimo)) {
                ultimo = new TKLGruppoTradotto;
                ultimo->Fc_gruppo_categoria = gruppo;
                letti.Add(gruppo, ultimo);
            }
        }
        auto v = std::make_unique<TKLValoreTradotto>();
        v->Fc_valore = FieldText(*q, "c_valore");
        v->Fds_valore_lingua = FieldText(*q, "ds_valore_lingua");
        v->Fds_abbr_valore_lingua = FieldText(*q, "ds_abbr_valore_lingua");
        const std::string chiave = v->Fc_valore;
        ultimo->FListaValoreTradotto.AddOrSetValue(chiave, v.release());
    }
    // A listed group without rows is cached empty, so it is not queried again.
    for (int i = 0; i < PListaGruppi.Count(); ++i) {
        if (letti.ContainsKey(PListaGruppi.Strings(i))) continue;
        ultimo = new TKLGruppoTradotto;
        ultimo->Fc_gruppo_categoria = PListaGruppi.Strings(i);
        letti.Add(ultimo->Fc_gruppo_categoria, ultimo);
    }
    auto& cache = FListaGruppoTradotto[PLoadDescrizioniDaTabella ? 1 : 0];
    std::vector<std::string> chiavi;
    for (const auto& e : letti)
        chiavi.push_back(e.first);
    for (const auto& k : chiavi)
        cache.AddOrSetValue(k, letti.Extract(k));
    return ultimo;
}

TKLValoreTradotto* TKLTraduzioniValori::Trova(const std::string& Pc_gruppo_categoria,
                                              const std::string& Pc_valore, bool PLoadDescrizioniDaTabella) {
    auto& cache = FListaGruppoTradotto[PLoadDescrizioniDaTabella ? 1 : 0];
    TKLGruppoTradotto* g = nullptr;
    if (!cache.TryGetValue(Pc_gruppo_categoria, g)) {
        tstringlistW9 lista;
        lista.Add(Pc_gruppo_categoria);
        LoadListaGruppi(lista, PLoadDescrizioniDaTabella);
        cache.TryGetValue(Pc_gruppo_categoria, g);
    }
    TKLValoreTradotto* v = nullptr;
    if (g != nullptr) g->FListaValoreTradotto.TryGetValue(Pc_valore, v);
    return v;
}

std::string TKLTraduzioniValori::GetValoreTradotto(const std::string& Pc_gruppo_categoria,
                                                   const std::string& Pc_valore,
                                                   const std::string& Pds_valore,
                                                   bool PLoadDescrizioniDaTabella) {
    TKLValoreTradotto* v = Trova(Pc_gruppo_categoria, Pc_valore, PLoadDescrizioniDaTabella);
    return v == nullptr ? Pds_valore : v->Fds_valore_lingua;
}

std::string TKLTraduzioniValori::GetValoreTradottoAbbr(const std::string& Pc_gruppo_categoria,
                                                       const std::string& Pc_valore,
                                                       const std::string& Pds_abbr_valore,
                                                       bool PLoadDescrizioniDaTabella) {
    TKLValoreTradotto* v = Trova(Pc_gruppo_categoria, Pc_valore, PLoadDescrizioniDaTabella);
    return v == nullptr ? Pds_abbr_valore : v->Fds_abbr_valore_lingua;
}

void TKLTraduzioniValori::Reset() {
    FListaGruppoTradotto[0].Clear();
    FListaGruppoTradotto[1].Clear();
}

// ---------------------------------------------------------------- categories

void TKLTraduzioniCategorie::LoadCategorie(bool PLoadDescrizioniDaTabella) {
    auto q = LanguageQuery(Connessione(), PLoadDescrizioniDaTabella ? SqlCategorieDaTabella : SqlCategorie,
                           Lingua());
    q->Open();
    auto lista =
        std::make_unique<rtl::ObjectDictionary<std::string, TKLCategoriaTradotta>>(rtl::doOwnsValues);
    for (q->First(); !q->Eof(); q->Next()) {
        auto c = std::make_unique<TKLCategoriaTradotta>();
        c->Fc_categoria = FieldText(*q, "c_categoria");
        c->Fds_categoria_lingua = FieldText(*q, "ds_categoria_lingua");
        const std::string chiave = c->Fc_categoria;
        lista->AddOrSetValue(chiave, c.release());
    }
    FListaCategoriaTradotta[PLoadDescrizioniDaTabella ? 1 : 0] = std::move(lista);
}

std::string TKLTraduzioniCategorie::GetCategoriaTradotta(const std::string& Pc_categoria,
                                                         const std::string& Pds_categoria,
                                                         bool PLoadDescrizioniDaTabella) {
    auto& cache = FListaCategoriaTradotta[PLoadDescrizioniDaTabella ? 1 : 0];
    if (cache == nullptr) LoadCategorie(PLoadDescrizioniDaTabella);
    TKLCategoriaTradotta* c = nullptr;
    return cache->TryGetValue(Pc_categoria, c) ? c->Fds_categoria_lingua : Pds_categoria;
}

void TKLTraduzioniCategorie::Reset() {
    FListaCategoriaTradotta[0].reset();
    FListaCategoriaTradotta[1].reset();
}

// ---------------------------------------------------------------- articles

void TKLTraduzioniArticolo::LoadArticolo() {
    auto q = LanguageQuery(Connessione(), SqlArticoli, Lingua());
    q->Open();
    auto lista = std::make_unique<rtl::ObjectDictionary<std::string, TKLArticoloTradotto>>(rtl::doOwnsValues);
    for (q->First(); !q->Eof(); q->Next()) {
        auto a = std::make_unique<TKLArticoloTradotto>();
        a->Fc_articolo = FieldText(*q, "c_articolo");
        a->Fds_estesa_lingua = FieldText(*q, "ds_estesa_lingua");
        a->Fds_aggiuntiva_lingua = FieldText(*q, "ds_aggiuntiva_lingua");
        const std::string chiave = a->Fc_articolo;
        lista->AddOrSetValue(chiave, a.release());
    }
    FListaArticoloTradotto = std::move(lista);
}

TKLArticoloTradotto* TKLTraduzioniArticolo::GetArticoloTradotto(const std::string& Pc_articolo) {
    if (FListaArticoloTradotto == nullptr) LoadArticolo();
    TKLArticoloTradotto* a = nullptr;
    FListaArticoloTradotto->TryGetValue(Pc_articolo, a);
    return a;
}

std::string TKLTraduzioniArticolo::GetDescrizioneArticoloTradotto(const std::string& Pc_articolo,
                                                                  const std::string& Pds_estesa) {
    TKLArticoloTradotto* a = GetArticoloTradotto(Pc_articolo);
    return a == nullptr ? Pds_estesa : a->Fds_estesa_lingua;
}

std::string
TKLTraduzioniArticolo::GetDescrizioneAggiuntivaArticoloTradotto(const std::string& Pc_articolo,
                                                                const std::string& Pds_aggiuntiva) {
    TKLArticoloTradotto* a = GetArticoloTradotto(Pc_articolo);
    return a == nullptr ? Pds_aggiuntiva : a->Fds_aggiuntiva_lingua;
}

void TKLTraduzioniArticolo::Reset() {
    FListaArticoloTradotto.reset();
}

// ---------------------------------------------------------------- order reasons

void TKLTraduzioniCausali::LoadCausali() {
    auto q = LanguageQuery(Connessione(), SqlCausali, Lingua());
    q->Open();
    auto lista = std::make_unique<rtl::ObjectDictionary<std::string, TKLCausaleTradotta>>(rtl::doOwnsValues);
    for (q->First(); !q->Eof(); q->Next()) {
        auto c = std::make_unique<TKLCausaleTradotta>();
        c->Fds_causale_lingua = FieldText(*q, "ds_cau_ord_lingua");
        const std::string chiaveRiga = FieldText(*q, "c_causale_ordine");
        lista->AddOrSetValue(chiaveRiga, c.release());
    }
    FTraduzioniCausale = std::move(lista);
}

std::string TKLTraduzioniCausali::GetCausaleTradotta(const std::string& Pc_causale,
                                                     const std::string& Pds_causale) {
    if (FTraduzioniCausale == nullptr) LoadCausali();
    TKLCausaleTradotta* c = nullptr;
    return FTraduzioniCausale->TryGetValue(Pc_causale, c) ? c->Fds_causale_lingua : Pds_causale;
}

void TKLTraduzioniCausali::Reset() {
    FTraduzioniCausale.reset();
}

// ---------------------------------------------------------------- single-description entities

void TKLTraduzioni::CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>&) {}

void TKLTraduzioni::CaricaDa(const char* sql, rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) {
    auto q = LanguageQuery(Connessione(), sql, Lingua());
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        auto t = std::make_unique<TKLTraduzione>();
        t->Fds_lingua = q->Fields(1)->AsString();
        const std::string chiaveRiga = q->Fields(0)->AsString();
        Lista.AddOrSetValue(chiaveRiga, t.release());
    }
}

std::string TKLTraduzioni::GetTraduzione(const std::string& Pc_codice, const std::string& Pds_descrizione) {
    if (FTraduzioni == nullptr) {
        auto lista = std::make_unique<rtl::ObjectDictionary<std::string, TKLTraduzione>>(rtl::doOwnsValues);
        CaricaTraduzioni(*lista);
        FTraduzioni = std::move(lista);
    }
    TKLTraduzione* t = nullptr;
    return FTraduzioni->TryGetValue(Pc_codice, t) ? t->Fds_lingua : Pds_descrizione;
}

void TKLTraduzioni::Reset() {
    FTraduzioni.reset();
}

void TKLTraduzioniSconti::CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) {
    CaricaDa(SqlSconti, Lista);
}
void TKLTraduzioniAllestimento::CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) {
    CaricaDa(SqlAllestimenti, Lista);
}
void TKLTraduzioniConsegna::CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) {
    CaricaDa(SqlConsegne, Lista);
}
void TKLTraduzioniLinea::CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) {
    CaricaDa(SqlLinea, Lista);
}
void TKLTraduzioniModoTrasporto::CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) {
    CaricaDa(SqlModoTrasporto, Lista);
}
void TKLTraduzioniPagamento::CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) {
    CaricaDa(SqlPagamenti, Lista);
}
void TKLTraduzioniSpedizione::CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) {
    CaricaDa(SqlSpedizioni, Lista);
}
void TKLTraduzioniSpesa::CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) {
    CaricaDa(SqlSpese, Lista);
}
void TKLTraduzioniTipoCollo::CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) {
    CaricaDa(SqlTipoCollo, Lista);
}
void TKLTraduzioniArticoloGestionale::CaricaTraduzioni(
    rtl::ObjectDictionary<std::string, TKLTraduzione>& Lista) {
    auto q = LanguageQuery(Connessione(), SqlArticoliGestionali, Lingua());
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        auto t = std::make_unique<TKLTraduzione>();
        t->Fds_lingua = FieldText(*q, "ds_aggiuntiva_lingua");
        const std::string chiaveRiga = ManagementArticleKey(
            FieldText(*q, "c_articolo"), rtl::IntToStr(q->FieldByName("n_id_interno")->AsInteger()));
        Lista.AddOrSetValue(chiaveRiga, t.release());
    }
}

// ---------------------------------------------------------------- catalogued tables

TKLTraduzioniTabella::TKLTraduzioniTabella(TKLGestoreConnessioni* PGestoreConnessioni,
                                           TKLGestoreTraduzioni* PGestoreTraduzioni,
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

// ---------------------------------------------------------------- manager

TKLGestoreTraduzioni::TKLGestoreTraduzioni(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni),
      FTraduzioniValori(std::make_unique<TKLTraduzioniValori>(PGestoreConnessioni, this)),
      FTraduzioniCategorie(std::make_unique<TKLTraduzioniCategorie>(PGestoreConnessioni, this)),
      FTraduzioniArticolo(std::make_unique<TKLTraduzioniArticolo>(PGestoreConnessioni, this)),
      FTraduzioniCausali(std::make_unique<TKLTraduzioniCausali>(PGestoreConnessioni, this)),
      FTraduzioniSconti(std::make_unique<TKLTraduzioniSconti>(PGestoreConnessioni, this)),
      FTraduzioniAllestimento(std::make_unique<TKLTraduzioniAllestimento>(PGestoreConnessioni, this)),
      FTraduzioniAspBene(std::make_unique<TKLTraduzioniAllestimento>(PGestoreConnessioni, this)),
      FTraduzioniConsegna(std::make_unique<TKLTraduzioniConsegna>(PGestoreConnessioni, this)),
      FTraduzioniLinea(std::make_unique<TKLTraduzioniLinea>(PGestoreConnessioni, this)),
      FTraduzioniModoTrasporto(std::make_unique<TKLTraduzioniModoTrasporto>(PGestoreConnessioni, this)),
      FTraduzioniPagamento(std::make_unique<TKLTraduzioniPagamento>(PGestoreConnessioni, this)),
      FTraduzioniSpedizione(std::make_unique<TKLTraduzioniSpedizione>(PGestoreConnessioni, this)),
      FTraduzioniSpesa(std::make_unique<TKLTraduzioniSpesa>(PGestoreConnessioni, this)),
      FTraduzioniTipoCollo(std::make_unique<TKLTraduzioniTipoCollo>(PGestoreConnessioni, this)),
      FTraduzioniArticoloGestionale(
          std::make_unique<TKLTraduzioniArticoloGestionale>(PGestoreConnessioni, this)) {}

TKLGestoreTraduzioni::~TKLGestoreTraduzioni() = default;

void TKLGestoreTraduzioni::Setc_lingua(const std::string& value) {
    if (value == Fc_lingua) return;
    Reset();
    Fc_lingua = value;
}

void TKLGestoreTraduzioni::Reset() {
    FTraduzioniValori->Reset();
    FTraduzioniCategorie->Reset();
    FTraduzioniArticolo->Reset();
    FTraduzioniCausali->Reset();
    FTraduzioniSconti->Reset();
    FTraduzioniAllestimento->Reset();
    FTraduzioniAspBene->Reset();
    FTraduzioniConsegna->Reset();
    FTraduzioniLinea->Reset();
    FTraduzioniModoTrasporto->Reset();
    FTraduzioniPagamento->Reset();
    FTraduzioniSpedizione->Reset();
    FTraduzioniSpesa->Reset();
    FTraduzioniTipoCollo->Reset();
    FTraduzioniArticoloGestionale->Reset();
    for (const auto& e : FTraduzioniTabella)
        e.second->Reset();
}

TKLTraduzioniTabella* TKLGestoreTraduzioni::Tabella(const std::string& PTabella) {
    TKLTraduzioniTabella* t = nullptr;
    if (!FTraduzioniTabella.TryGetValue(PTabella, t)) {
        t = new TKLTraduzioniTabella(FGestoreConnessioni, this, PTabella);
        FTraduzioniTabella.Add(PTabella, t);
    }
    return t;
}

std::string TKLGestoreTraduzioni::GetTraduzione(const std::string& PTabella,
                                                const std::string& PCampo_descrizione,
                                                const std::string& Pc_chiave_1,
                                                const std::string& Pc_chiave_2,
                                                const std::string& PDescrizione) {
    if (PTabella == "art_generali") {
        if (PCampo_descrizione == "ds_aggiuntiva")
            return FTraduzioniArticolo->GetDescrizioneAggiuntivaArticoloTradotto(Pc_chiave_1, PDescrizione);
        if (PCampo_descrizione == "ds_estesa")
            return FTraduzioniArticolo->GetDescrizioneArticoloTradotto(Pc_chiave_1, PDescrizione);
        return PDescrizione;
    }
    if (PTabella == "categorie")
        return FTraduzioniCategorie->GetCategoriaTradotta(Pc_chiave_1, PDescrizione, false);
    if (PTabella == "valori")
        return FTraduzioniValori->GetValoreTradotto(Pc_chiave_1, Pc_chiave_2, PDescrizione, false);
    if (PTabella == "tab_causale_ordine")
        return FTraduzioniCausali->GetCausaleTradotta(Pc_chiave_1, PDescrizione);
    const std::pair<const char*, TKLTraduzioni*> entita[] = {
        {"tab_sconti", FTraduzioniSconti.get()},
        {"tab_allestimenti", FTraduzioniAllestimento.get()},
        {"tab_aspbeni", FTraduzioniAspBene.get()},
        {"tab_consegne", FTraduzioniConsegna.get()},
        {"tab_linea_prodotto", FTraduzioniLinea.get()},
        {"tab_linea_vendita", FTraduzioniLinea.get()},
        {"tab_modo_trasporto", FTraduzioniModoTrasporto.get()},
        {"tab_pagamenti", FTraduzioniPagamento.get()},
        {"tab_spedizioni", FTraduzioniSpedizione.get()},
        {"tab_spese", FTraduzioniSpesa.get()},
        {"tab_tipo_collo", FTraduzioniTipoCollo.get()},
    };
    for (const auto& [tabella, cache] : entita)
        if (PTabella == tabella) return cache->GetTraduzione(Pc_chiave_1, PDescrizione);
    if (PTabella == "art_gestionali")
        return FTraduzioniArticoloGestionale->GetTraduzione(ManagementArticleKey(Pc_chiave_1, Pc_chiave_2),
                                                            PDescrizione);

    TKLTraduzioniTabella* t = Tabella(PTabella);
    if (PCampo_descrizione == t->Fcampo_ds_chiave_lingua) return t->GetTraduzione(Pc_chiave_1, PDescrizione);
    if (PCampo_descrizione == t->Fcampo_ds_abbr_chiave_lingua)
        return t->GetTraduzioneAbbr(Pc_chiave_1, PDescrizione);
    if (PCampo_descrizione == t->Fcampo_ds_1) return t->GetTraduzioneCampo1(Pc_chiave_1, PDescrizione);
    if (PCampo_descrizione == t->Fcampo_ds_2) return t->GetTraduzioneCampo2(Pc_chiave_1, PDescrizione);
    if (PCampo_descrizione == t->Fcampo_ds_3) return t->GetTraduzioneCampo3(Pc_chiave_1, PDescrizione);
    if (PCampo_descrizione == t->Fcampo_ds_4) return t->GetTraduzioneCampo4(Pc_chiave_1, PDescrizione);
    return PDescrizione;
}
