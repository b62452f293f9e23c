#include "dressing/Tw9comStoreVestizioneDA.h"

#include "core/KLCreaCampi.h"
#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "core/TStoredProcW9.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlStoreVestizione =
    KL_SQL_PART("{:RETURN_VALUE = CALL w9_sp_leggi_vestizione_new (:c_famiglia, :c_modello, :c_griglia)}");

const char* const SqlCategorie =
    KL_SQL("SELECT DISTINCT gvc.c_categoria, c.ds_categoria, c.c_gruppo_categoria FROM "
           "griglie_varianti_categoria gvc  "
           "inner join categorie c on c.c_categoria = gvc.c_categoria WHERE gvc.c_griglia_varianti = "
           ":c_griglia_varianti   AND gvc.c_famiglia = :c_famiglia   AND gvc.c_modello = :c_modello ");

const char* const SqlRighePrecedenti = KL_SQL(
    "SELECT V.c_categoria, V.c_gruppo_categoria, V.c_valore FROM ordini_clienti_righe_varianti V, "
    "ordini_clienti_righe R WHERE  V.n_anno=:n_anno   AND V.n_ordine=:n_ordine   AND "
    "V.c_numeratore=:c_numeratore   AND V.n_anno=R.n_anno   AND V.n_ordine=R.n_ordine   AND "
    "V.c_numeratore=R.c_numeratore   AND V.n_riga=R.n_riga   AND V.n_progressivo=R.n_progressivo   AND "
    "R.fg_annullato=0 ORDER BY R.n_ordinamento DESC, R.n_riga DESC, R.n_progressivo DESC");

const char* const SqlImpostazioni = KL_SQL(
    "SELECT B.fg_sconsigliati, B.fg_non_producibili, B.fg_fuori_produzione, B.fg_a_catalogo FROM "
    "tab_impostazione_vestizione_catalogo A INNER JOIN tab_impostazione_vestizione B ON B.c_impostazione = "
    "A.c_impostazione AND B.annullato = 0 WHERE A.c_utente IN (:c_neutra, :c_utente)   AND A.c_gruppo_utenti "
    "IN "
    "(SELECT :c_neutra UNION SELECT :c_gruppo_utenti UNION SELECT X.c_gruppo_utenti FROM "
    "tab_utenti_abilitazioni "
    "X WHERE X.c_utente = :c_utente)   AND A.c_canale IN (:c_neutra, :c_canale) ORDER BY A.n_priorita DESC ");

const char* const SqlFascePrezzo = KL_SQL(
    "SELECT c.c_categoria, v.c_gruppo_categoria, v.c_valore, v.n_inc_esc_dim, v.n_inc_esc_var FROM categorie "
    "c, "
    "valori v, tab_gruppi_categorie tgc WHERE tgc.c_gruppo_categoria = c.c_gruppo_categoria AND "
    "tgc.fg_tipo_gestione = 1 AND v.c_gruppo_categoria = c.c_gruppo_categoria AND EXISTS (SELECT a.c_listino "
    "FROM delta_punti a WHERE a.c_listino = :c_listino AND a.c_articolo IN (:c_articolo, :c_articolo_alias) "
    "AND "
    "c.c_categoria = a.c_categoria AND v.c_gruppo_categoria = a.c_gruppo_categoria AND v.c_valore = "
    "a.c_valore "
    "UNION SELECT a.c_listino FROM delta_punti_comb_righe a WHERE a.c_listino = :c_listino AND a.c_articolo "
    "IN "
    "(:c_articolo, :c_articolo_alias) AND c.c_categoria = a.c_categoria AND v.c_gruppo_categoria = "
    "a.c_gruppo_categoria AND v.c_valore = a.c_valore) ORDER BY c.c_categoria, v.c_gruppo_categoria, "
    "v.c_valore ");

const char* const SqlFascePrezzoAllestimento = KL_SQL(
    "SELECT c.c_categoria, v.c_gruppo_categoria, v.c_valore, v.n_inc_esc_dim, v.n_inc_esc_var FROM categorie "
    "c, "
    "valori v, tab_gruppi_categorie tgc WHERE tgc.c_gruppo_categoria = c.c_gruppo_categoria AND "
    "tgc.fg_tipo_gestione = 1 AND v.c_gruppo_categoria = c.c_gruppo_categoria AND EXISTS (SELECT a.c_listino "
    "FROM delta_punti a WHERE a.c_listino = :c_listino AND c.c_categoria = a.c_categoria AND "
    "v.c_gruppo_categoria = a.c_gruppo_categoria AND v.c_valore = a.c_valore UNION SELECT a.c_listino FROM "
    "delta_punti_comb_righe a WHERE a.c_listino = :c_listino AND c.c_categoria = a.c_categoria AND "
    "v.c_gruppo_categoria = a.c_gruppo_categoria AND v.c_valore = a.c_valore) ORDER BY c.c_categoria, "
    "v.c_gruppo_categoria, v.c_valore ");

const char* const SqlValoriDitta = KL_SQL(
    "SELECT c_valore, c_ditta, dt_entrata_vigore_da, dt_entrata_vigore_a, c_valore_alt, fg_a_catalogo, "
    "dt_a_partire_da_sv, fg_stato_variante FROM valori_ditte WITH (NOLOCK) WHERE c_gruppo_categoria = "
    ":c_gruppo_categoria ORDER BY c_valore, c_ditta ");

std::unique_ptr<TQueryW9> NuovaQuery(KLDatabase* PConnessione) {
    auto query = std::make_unique<TQueryW9>();
    query->SetConnection(PConnessione);
    return query;
}

void ImpostaTesto(TQueryW9& PQuery, const char* PTesto) {
    PQuery.Close();
    PQuery.SQL.Clear();
    PQuery.SQL.Add(PTesto);
}

} // namespace

// ---------------------------------------------------------------- categories and values

void Tw9comStoreVestizioneBE::CreaFields(data::Dataset* PDataset) {
    const bool rivenditore = FGestoreConnessioni->SonoInUnDBRivenditore();
    auto descrizione = [&](const char* nome) -> data::Field* {
        if (rivenditore) {
            auto* campo = PDataset->CreateField<data::WideStringField>(nome);
            campo->SetSize(40);
            return campo;
        }
        return KLCreaStringField(PDataset, nome);
    };
    auto testo = [&](const char* nome) -> data::Field* { return KLCreaStringField(PDataset, nome); };
    auto intero = [&](const char* nome) -> data::Field* { return KLCreaIntegerField(PDataset, nome); };
    auto data = [&](const char* nome) -> data::Field* { return KLCreaDateTimeField(PDataset, nome); };
    c_categoria = testo("c_categoria");
    c_valore_significativo = testo("c_valore_significativo");
    c_valore_non_significativo = testo("c_valore_non_significativo");
    FDescrizioni[Categoria] = descrizione("ds_categoria");
    FDescrizioni[Valore] = descrizione("ds_valore");
    FDescrizioni[Produttore1] = descrizione("ds_articolo_produttore_1");
    FDescrizioni[Produttore2] = descrizione("ds_articolo_produttore_2");
    FDescrizioni[Commerciale1] = descrizione("ds_articolo_commerciale_1");
    FDescrizioni[Commerciale2] = descrizione("ds_articolo_commerciale_2");
    c_gruppo_categoria = testo("c_gruppo_categoria");
    sg_dim_riduzione = testo("sg_dim_riduzione");
    sg_dim_riduzione1 = testo("sg_dim_riduzione1");
    sg_dim_riduzione2 = testo("sg_dim_riduzione2");
    n_ordinamento_categoria = intero("n_ordinamento_categoria");
    fg_accetta_categorie_doppie = intero("fg_accetta_categorie_doppie");
    fg_non_obbligatorio = intero("fg_non_obbligatorio");
    fg_categoria_a_catalogo = intero("fg_categoria_a_catalogo");
    fg_coordinata = intero("fg_coordinata");
    fg_coordinata1 = intero("fg_coordinata1");
    fg_coordinata2 = intero("fg_coordinata2");
    n_valore_minimo = testo("n_valore_minimo");
    n_valore_massimo = testo("n_valore_massimo");
    formato_valore = testo("formato_valore");
    formato_ds_valore = testo("formato_ds_valore");
    fg_tipo_gruppo = intero("fg_tipo_gruppo");
    fg_opzione_standard = intero("fg_opzione_standard");
    fg_significativo = intero("fg_significativo");
    fg_stato_variante = intero("fg_stato_variante");
    n_R = intero("n_R");
    n_G = intero("n_G");
    n_B = intero("n_B");
    fg_a_catalogo = intero("fg_a_catalogo");
    n_ordinamento_valore = intero("n_ordinamento_valore");
    n_ordinamento_sns = intero("n_ordinamento_sns");
    c_fornitore = intero("c_fornitore");
    for (std::size_t i = 0; i < c_valore_i.size(); ++i)
        c_valore_i[i] = KLCreaStringField(PDataset, "c_valore_" + std::to_string(i + 1));
    c_articolo_produttore = testo("c_articolo_produttore");
    c_articolo_commerciale = testo("c_articolo_commerciale");
    c_griglia_varianti = testo("c_griglia_varianti");
    texture = testo("texture");
    dt_entrata_vigore_da = data("dt_entrata_vigore_da");
    dt_entrata_vigore_a = data("dt_entrata_vigore_a");
    dt_da_entrata_vigore = data("dt_da_entrata_vigore");
    dt_a_entrata_vigore = data("dt_a_entrata_vigore");
    fg_copia_valori_da_gruppi = intero("fg_copia_valori_da_gruppi");
    fg_copia_valori_da_gruppi_all = intero("fg_copia_valori_da_gruppi_all");
    fg_ordina_valori_per_stato_variante = intero("fg_ordina_valori_per_stato_variante");
    fg_raggruppa_valori_per_non_significativo = intero("fg_raggruppa_valori_per_non_significativo");
    fg_almeno_un_valore = intero("fg_almeno_un_valore");
    c_valore_alt = testo("c_valore_alt");
    dt_a_partire_da_sv = data("dt_a_partire_da_sv");
    fg_ditta_obbligatoria = intero("fg_ditta_obbligatoria");
}

std::string Tw9comStoreVestizioneBE::Testo(Descrizione PDescrizione) const {
    const data::Field* campo = FDescrizioni[PDescrizione];
    return campo == nullptr ? std::string() : campo->AsString();
}

std::string Tw9comStoreVestizioneBE::ds_categoria() const {
    return Testo(Categoria);
}
std::string Tw9comStoreVestizioneBE::ds_valore() const {
    return Testo(Valore);
}
std::string Tw9comStoreVestizioneBE::ds_articolo_produttore_1() const {
    return Testo(Produttore1);
}
std::string Tw9comStoreVestizioneBE::ds_articolo_produttore_2() const {
    return Testo(Produttore2);
}
std::string Tw9comStoreVestizioneBE::ds_articolo_commerciale_1() const {
    return Testo(Commerciale1);
}
std::string Tw9comStoreVestizioneBE::ds_articolo_commerciale_2() const {
    return Testo(Commerciale2);
}

Tw9comStoreVestizioneDA::Tw9comStoreVestizioneDA(TKLGestoreConnessioni* PGestoreConnessioni)
    : Tw9comStoreVestizioneBE(PGestoreConnessioni), FQuery(std::make_unique<TStoredProcW9>()) {
    FQuery->SetStoredProcName("w9_sp_leggi_vestizione_new");
    FQuery->SQL.Add(SqlStoreVestizione);
    KLImpostaParametro(FQuery->ParamByName("RETURN_VALUE"), data::FieldType::Integer,
                       data::ParamType::Result);
    for (const char* nome : {"c_famiglia", "c_modello", "c_griglia"})
        KLImpostaParametro(FQuery->ParamByName(nome), data::FieldType::String, data::ParamType::Input);
    FQuery->SetConnection(PGestoreConnessioni->ConnessionePrimaria());
}

Tw9comStoreVestizioneDA::~Tw9comStoreVestizioneDA() = default;

void Tw9comStoreVestizioneDA::LoadDati(const std::string& Pc_famiglia, const std::string& Pc_modello,
                                       const std::string& Pc_griglia_varianti) {
    FQuery->Close();
    if (c_categoria == nullptr) CreaFields(FQuery.get());
    FQuery->ParamByName("RETURN_VALUE")->SetAsInteger(0);
    FQuery->ParamByName("c_famiglia")->SetAsAnsiString(Pc_famiglia);
    FQuery->ParamByName("c_modello")->SetAsAnsiString(Pc_modello);
    FQuery->ParamByName("c_griglia")->SetAsAnsiString(Pc_griglia_varianti);
}

// ---------------------------------------------------------------- categories alone

TW9comCategorieDA::TW9comCategorieDA(KLDatabase* PConnessionePrimaria)
    : TObjectW9MT(PConnessionePrimaria), FQuery(NuovaQuery(PConnessionePrimaria)) {}

TW9comCategorieDA::~TW9comCategorieDA() = default;

void TW9comCategorieDA::LoadDati(const std::string& Pc_griglia_varianti, const std::string& Pc_famiglia,
                                 const std::string& Pc_modello) {
    ImpostaTesto(*FQuery, SqlCategorie);
    FQuery->ParamByName("c_griglia_varianti")->SetAsAnsiString(Pc_griglia_varianti);
    FQuery->ParamByName("c_famiglia")->SetAsAnsiString(Pc_famiglia);
    FQuery->ParamByName("c_modello")->SetAsAnsiString(Pc_modello);
}

// ---------------------------------------------------------------- earlier rows of an order

Tw9comValoriRighePrecedentiDA::Tw9comValoriRighePrecedentiDA(KLDatabase* PConnessionePrimaria)
    : TObjectW9MT(PConnessionePrimaria), FQuery(NuovaQuery(PConnessionePrimaria)) {}

Tw9comValoriRighePrecedentiDA::~Tw9comValoriRighePrecedentiDA() = default;

void Tw9comValoriRighePrecedentiDA::LoadDati(int32_t Pn_anno, const std::string& Pc_numeratore,
                                             int32_t Pn_ordine) {
    ImpostaTesto(*FQuery, SqlRighePrecedenti);
    FQuery->ParamByName("n_anno")->SetAsInteger(Pn_anno);
    FQuery->ParamByName("n_ordine")->SetAsInteger(Pn_ordine);
    FQuery->ParamByName("c_numeratore")->SetAsAnsiString(Pc_numeratore);
}

bool Tw9comValoriRighePrecedentiDA::CercaCategoria(const std::string& Pc_categoria) {
    if (!FQuery->Active()) return false;
    // An exact, case-sensitive match from the first row: the latest row of the order.
    for (FQuery->First(); !FQuery->Eof(); FQuery->Next())
        if (FQuery->FieldByName("c_categoria")->AsString() == Pc_categoria) return true;
    return false;
}

std::string Tw9comValoriRighePrecedentiDA::GetValore() const {
    return FQuery->FieldByName("c_valore")->AsString();
}

// ---------------------------------------------------------------- display filters

void TW9comVestizioneImpostazioniBE::CreaFields(data::Dataset* PDataset) {
    fg_sconsigliati = KLCreaIntegerField(PDataset, "fg_sconsigliati");
    fg_non_producibili = KLCreaIntegerField(PDataset, "fg_non_producibili");
    fg_fuori_produzione = KLCreaIntegerField(PDataset, "fg_fuori_produzione");
    fg_a_catalogo = KLCreaIntegerField(PDataset, "fg_a_catalogo");
}

TW9comVestizioneImpostazioniDA::TW9comVestizioneImpostazioniDA(KLDatabase* PConnessionePrimaria)
    : TW9comVestizioneImpostazioniBE(PConnessionePrimaria), FQuery(NuovaQuery(PConnessionePrimaria)) {}

TW9comVestizioneImpostazioniDA::~TW9comVestizioneImpostazioniDA() = default;

void TW9comVestizioneImpostazioniDA::LoadDati(const std::string& Pc_utente,
                                              const std::string& Pc_gruppo_utenti,
                                              const std::string& Pc_canale) {
    ImpostaTesto(*FQuery, SqlImpostazioni);
    FQuery->ParamByName("c_neutra")->SetAsAnsiString("*");
    FQuery->ParamByName("c_utente")->SetAsAnsiString(Pc_utente);
    FQuery->ParamByName("c_gruppo_utenti")->SetAsAnsiString(Pc_gruppo_utenti);
    FQuery->ParamByName("c_canale")->SetAsAnsiString(Pc_canale);
    if (fg_a_catalogo == nullptr) CreaFields(FQuery.get());
}

// ---------------------------------------------------------------- price bands

void TKLFascePrezzoBE::CreaFields(data::Dataset* PDataset) {
    c_categoria = KLCreaStringField(PDataset, "c_categoria");
    c_gruppo_categoria = KLCreaStringField(PDataset, "c_gruppo_categoria");
    c_valore = KLCreaStringField(PDataset, "c_valore");
    n_inc_esc_dim = KLCreaIntegerField(PDataset, "n_inc_esc_dim");
    n_inc_esc_var = KLCreaIntegerField(PDataset, "n_inc_esc_var");
}

TKLFascePrezzoDA::TKLFascePrezzoDA(KLDatabase* PConnessionePrimaria)
    : TKLFascePrezzoBE(PConnessionePrimaria), FQuery(NuovaQuery(PConnessionePrimaria)) {}

TKLFascePrezzoDA::~TKLFascePrezzoDA() = default;

void TKLFascePrezzoDA::LoadDati(const std::string& Pc_listino, const std::string& Pc_articolo,
                                const std::string& Pc_articolo_alias) {
    ImpostaTesto(*FQuery, SqlFascePrezzo);
    FQuery->ParamByName("c_listino")->SetAsAnsiString(Pc_listino);
    FQuery->ParamByName("c_articolo")->SetAsAnsiString(Pc_articolo);
    FQuery->ParamByName("c_articolo_alias")->SetAsAnsiString(Pc_articolo_alias);
    if (c_categoria == nullptr) CreaFields(FQuery.get());
}

void TKLFascePrezzoDA::LoadDatiAllestimento(const std::string& Pc_listino) {
    ImpostaTesto(*FQuery, SqlFascePrezzoAllestimento);
    FQuery->ParamByName("c_listino")->SetAsAnsiString(Pc_listino);
    if (c_categoria == nullptr) CreaFields(FQuery.get());
}

// ---------------------------------------------------------------- company data

void TW9ComValoriDittaBE::CreaFields(data::Dataset* PDataset) {
    c_valore = KLCreaStringField(PDataset, "c_valore");
    c_ditta = KLCreaIntegerField(PDataset, "c_ditta");
    dt_entrata_vigore_da = KLCreaDateTimeField(PDataset, "dt_entrata_vigore_da");
    dt_entrata_vigore_a = KLCreaDateTimeField(PDataset, "dt_entrata_vigore_a");
    c_valore_alt = KLCreaStringField(PDataset, "c_valore_alt");
    fg_a_catalogo = KLCreaIntegerField(PDataset, "fg_a_catalogo");
    dt_a_partire_da_sv = KLCreaDateTimeField(PDataset, "dt_a_partire_da_sv");
    fg_stato_variante = KLCreaIntegerField(PDataset, "fg_stato_variante");
}

TW9ComValoriDittaDA::TW9ComValoriDittaDA(KLDatabase* PConnessionePrimaria)
    : TW9ComValoriDittaBE(PConnessionePrimaria), FQuery(NuovaQuery(PConnessionePrimaria)) {}

TW9ComValoriDittaDA::~TW9ComValoriDittaDA() = default;

void TW9ComValoriDittaDA::LoadDati(const std::string& Pc_gruppo_categoria) {
    ImpostaTesto(*FQuery, SqlValoriDitta);
    FQuery->ParamByName("c_gruppo_categoria")->SetAsAnsiString(Pc_gruppo_categoria);
    if (c_valore == nullptr) CreaFields(FQuery.get());
}
