#include "dressing/TW9comArticoloListinoDA.h"

#include "core/KLCreaCampi.h"
#include "core/KLDatabase.h"
#include "core/TDMDBLeggiDatiArticoli.h"
#include "core/TKLGestoreConnessioni.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlArticoliListino = KL_SQL(
    "SELECT A.c_articolo, B.ds_estesa, B.ds_aggiuntiva, A.c_modello, A.c_famiglia, "
    "A.fg_fuori_linea_commerciale, A.dt_fuori_linea, A.dt_in_linea, B.annullato, TGV.fg_costruzione_griglia, "
    "B.c_griglia_varianti, A.fg_in_catalogo, A.n_inc_esc_fam_mod FROM delta_punti_testa A WITH (NOLOCK), "
    "art_generali B WITH (NOLOCK), tab_griglia_varianti TGV WITH (NOLOCK) WHERE A.c_listino = :c_listino   "
    "AND B.c_articolo = A.c_articolo   AND TGV.c_griglia_variante = B.c_griglia_varianti ORDER BY "
    "A.c_articolo, A.c_modello, A.c_famiglia ");

const char* const SqlArticoloListino = KL_SQL(
    "SELECT A.c_articolo, B.ds_estesa, B.ds_aggiuntiva, A.c_modello, A.c_famiglia, "
    "A.fg_fuori_linea_commerciale, A.dt_fuori_linea, A.dt_in_linea, B.annullato, TGV.fg_costruzione_griglia, "
    "B.c_griglia_varianti, A.fg_in_catalogo, A.n_inc_esc_fam_mod FROM delta_punti_testa A WITH (NOLOCK), "
    "art_generali B WITH (NOLOCK), tab_griglia_varianti TGV WITH (NOLOCK) WHERE A.c_listino = :c_listino   "
    "AND A.c_articolo = :c_articolo   AND B.c_articolo = A.c_articolo   AND TGV.c_griglia_variante = "
    "B.c_griglia_varianti ORDER BY A.c_articolo, A.c_modello, A.c_famiglia ");

const char* const SqlModelliGriglia =
    KL_SQL("SELECT DISTINCT A.c_modello, A.c_famiglia FROM griglie_varianti_categoria A WITH (NOLOCK) WHERE "
           "A.c_griglia_varianti = :c_griglia_varianti ORDER BY A.c_modello, A.c_famiglia ");

const char* const SqlRegoleListino = KL_SQL(
    "SELECT A.n_inc_esc_fam_mod, A.c_modello, A.c_famiglia, A.fg_fuori_linea_commerciale, A.dt_fuori_linea, "
    "A.dt_in_linea, A.fg_in_catalogo FROM delta_punti_fam_mod_riga A WITH (NOLOCK) WHERE A.n_inc_esc_fam_mod "
    "IN (SELECT x.n_inc_esc_fam_mod FROM delta_punti_testa x WITH (NOLOCK) WHERE x.c_listino = :c_listino) "
    "ORDER BY A.n_inc_esc_fam_mod, A.c_modello, A.c_famiglia ");

data::WideStringField* CampoWide(data::Dataset* ds, const char* nome) {
    data::WideStringField* campo = ds->CreateField<data::WideStringField>(nome);
    campo->SetSize(40);
    return campo;
}

} // namespace

// ---------------------------------------------------------------- price-list articles

std::string TW9comArticoloListinoBE::ds_estesa() const {
    return KLValoreDescrizione(Fds_estesa, FWds_estesa);
}

std::string TW9comArticoloListinoBE::ds_aggiuntiva() const {
    return KLValoreDescrizione(Fds_aggiuntiva, FWds_aggiuntiva);
}

void TW9comArticoloListinoBE::CreaFields(data::Dataset* ds) {
    c_articolo = KLCreaStringField(ds, "c_articolo");
    if (FGestoreConnessioni->SonoInUnDBRivenditore()) {
        FWds_estesa = CampoWide(ds, "ds_estesa");
        FWds_aggiuntiva = CampoWide(ds, "ds_aggiuntiva");
    } else {
        Fds_estesa = KLCreaStringField(ds, "ds_estesa");
        Fds_aggiuntiva = KLCreaStringField(ds, "ds_aggiuntiva");
    }
    c_famiglia = KLCreaStringField(ds, "c_famiglia");
    c_modello = KLCreaStringField(ds, "c_modello");
    fg_fuori_linea_commerciale = KLCreaIntegerField(ds, "fg_fuori_linea_commerciale");
    dt_fuori_linea = KLCreaDateTimeField(ds, "dt_fuori_linea");
    dt_in_linea = KLCreaDateTimeField(ds, "dt_in_linea");
    annullato = KLCreaIntegerField(ds, "annullato");
    c_griglia_varianti = KLCreaStringField(ds, "c_griglia_varianti");
    fg_costruzione_griglia = KLCreaIntegerField(ds, "fg_costruzione_griglia");
    fg_in_catalogo = KLCreaIntegerField(ds, "fg_in_catalogo");
    n_inc_esc_fam_mod = KLCreaIntegerField(ds, "n_inc_esc_fam_mod");
}

TW9comArticoloListinoDA::TW9comArticoloListinoDA(TKLGestoreConnessioni* PGestoreConnessioni)
    : TW9comArticoloListinoBE(PGestoreConnessioni) {}

void TW9comArticoloListinoDA::Prepara(const char* PTesto) {
    FQuery.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
    FQuery.SQL.Add(PTesto);
    CreaFields(&FQuery);
}

void TW9comArticoloListinoDA::LoadDati(const std::string& Pc_listino) {
    Prepara(SqlArticoliListino);
    FQuery.ParamByName("c_listino")->SetAsAnsiString(Pc_listino);
}

void TW9comArticoloListinoDA::LoadDatiArticolo(const std::string& Pc_listino,
                                               const std::string& Pc_articolo) {
    Prepara(SqlArticoloListino);
    FQuery.ParamByName("c_listino")->SetAsAnsiString(Pc_listino);
    FQuery.ParamByName("c_articolo")->SetAsAnsiString(Pc_articolo);
}

// ---------------------------------------------------------------- families and models of a grid

void TW9comModelloArticoloBE::CreaFields(data::Dataset* ds) {
    c_famiglia = KLCreaStringField(ds, "c_famiglia");
    c_modello = KLCreaStringField(ds, "c_modello");
}

TW9comModelloArticoloDA::TW9comModelloArticoloDA(KLDatabase* PConnessionePrimaria)
    : TW9comModelloArticoloBE(PConnessionePrimaria) {}

void TW9comModelloArticoloDA::LoadDati(const std::string& Pc_griglia_varianti) {
    FQuery.SetConnection(FConnessionePrimaria);
    FQuery.SQL.Add(SqlModelliGriglia);
    CreaFields(&FQuery);
    FQuery.ParamByName("c_griglia_varianti")->SetAsAnsiString(Pc_griglia_varianti);
}

// ---------------------------------------------------------------- family/model rows of a price list

void TW9comListinoRegolaBE::CreaFields(data::Dataset* ds) {
    n_inc_esc_fam_mod = KLCreaIntegerField(ds, "n_inc_esc_fam_mod");
    c_famiglia = KLCreaStringField(ds, "c_famiglia");
    c_modello = KLCreaStringField(ds, "c_modello");
    fg_fuori_linea_commerciale = KLCreaIntegerField(ds, "fg_fuori_linea_commerciale");
    dt_fuori_linea = KLCreaDateTimeField(ds, "dt_fuori_linea");
    dt_in_linea = KLCreaDateTimeField(ds, "dt_in_linea");
    fg_in_catalogo = KLCreaIntegerField(ds, "fg_in_catalogo");
}

TW9comListinoRegolaDA::TW9comListinoRegolaDA(KLDatabase* PConnessionePrimaria)
    : TW9comListinoRegolaBE(PConnessionePrimaria) {}

void TW9comListinoRegolaDA::LoadDati(const std::string& Pc_listino) {
    FQuery.SetConnection(FConnessionePrimaria);
    FQuery.SQL.Add(SqlRegoleListino);
    CreaFields(&FQuery);
    FQuery.ParamByName("c_listino")->SetAsAnsiString(Pc_listino);
}
