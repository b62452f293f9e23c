#include "dressing/TW9comArticoloListinoDA.h"

#include "core/KLDatabase.h"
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

} // namespace

// ---------------------------------------------------------------- price-list articles

TW9comArticoloListinoDA::TW9comArticoloListinoDA(TKLGestoreConnessioni* PGestoreConnessioni)
    : TW9comArticoloListinoBE(PGestoreConnessioni) {}

void TW9comArticoloListinoDA::Prepara(const char* PTesto) {
    FQuery.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
    FQuery.SQL.Add(PTesto);
    CreaFields(&FQuery, FGestoreConnessioni->SonoInUnDBRivenditore());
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

TW9comModelloArticoloDA::TW9comModelloArticoloDA(KLDatabase* PConnessionePrimaria)
    : TW9comModelloArticoloBE(PConnessionePrimaria) {}

void TW9comModelloArticoloDA::LoadDati(const std::string& Pc_griglia_varianti) {
    FQuery.SetConnection(FConnessionePrimaria);
    FQuery.SQL.Add(SqlModelliGriglia);
    CreaFields(&FQuery);
    FQuery.ParamByName("c_griglia_varianti")->SetAsAnsiString(Pc_griglia_varianti);
}

// ---------------------------------------------------------------- family/model rows of a price list

TW9comListinoRegolaDA::TW9comListinoRegolaDA(KLDatabase* PConnessionePrimaria)
    : TW9comListinoRegolaBE(PConnessionePrimaria) {}

void TW9comListinoRegolaDA::LoadDati(const std::string& Pc_listino) {
    FQuery.SetConnection(FConnessionePrimaria);
    FQuery.SQL.Add(SqlRegoleListino);
    CreaFields(&FQuery);
    FQuery.ParamByName("c_listino")->SetAsAnsiString(Pc_listino);
}
