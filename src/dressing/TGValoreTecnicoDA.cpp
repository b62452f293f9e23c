#include "dressing/TGValoreTecnicoDA.h"

#include "core/KLDatabase.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlValoriDiTecnico = KL_SQL(
    "SELECT VGT.c_gruppo_categoria, VGT.c_valore, V.fg_significativo FROM varianti_generali_tecniche VGT, "
    "valori V WHERE VGT.c_gruppo_categoria_tecnico = :c_gruppo_categoria_tecnico   "
    "AND VGT.c_valore_tecnico = :c_valore_tecnico   AND V.c_gruppo_categoria = VGT.c_gruppo_categoria   "
    "AND V.c_valore = VGT.c_valore ");

const char* const SqlTecniciDiValore = KL_SQL(
    "SELECT VGT.c_gruppo_categoria_tecnico c_gruppo_categoria, VGT.c_valore_tecnico c_valore, "
    "V.fg_significativo "
    "FROM varianti_generali_tecniche VGT, valori V WHERE VGT.c_gruppo_categoria = :c_gruppo_categoria   "
    "AND VGT.c_valore = :c_valore   AND V.c_gruppo_categoria = VGT.c_gruppo_categoria_tecnico   "
    "AND V.c_valore = VGT.c_valore_tecnico ");

const char* const SqlNonSignificativo =
    KL_SQL("SELECT GV.c_valore FROM varianti_generali C, griglie_varianti GV WHERE GV.c_griglia_varianti = "
           ":c_griglia_varianti  AND GV.c_famiglia = :c_famiglia  AND GV.c_modello = :c_modello  AND "
           "GV.c_categoria = :c_categoria  AND GV.c_elenco_varianti <> 0  AND C.c_elenco_varianti = "
           "GV.c_elenco_varianti  AND C.c_valore = :c_valore");

} // namespace

TGValoreTecnicoDA::TGValoreTecnicoDA(KLDatabase* PConnessionePrimaria)
    : TGValoreTecnicoBE(PConnessionePrimaria) {
    FQuery.SetConnection(PConnessionePrimaria);
}

void TGValoreTecnicoDA::LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore) {
    FQuery.SQL.Add(SqlValoriDiTecnico);
    CreaFields(&FQuery);
    FQuery.ParamByName("c_gruppo_categoria_tecnico")->SetAsAnsiString(Pc_gruppo_categoria);
    FQuery.ParamByName("c_valore_tecnico")->SetAsAnsiString(Pc_valore);
}

void TGValoreTecnicoDA::LoadDatiDaValore(const std::string& Pc_gruppo_categoria,
                                         const std::string& Pc_valore) {
    FQuery.SQL.Add(SqlTecniciDiValore);
    CreaFields(&FQuery);
    FQuery.ParamByName("c_gruppo_categoria")->SetAsAnsiString(Pc_gruppo_categoria);
    FQuery.ParamByName("c_valore")->SetAsAnsiString(Pc_valore);
}

TGVarianteSignificativaDA::TGVarianteSignificativaDA(KLDatabase* PConnessionePrimaria)
    : TGVarianteSignificativaBE(PConnessionePrimaria) {
    FQuery.SetConnection(PConnessionePrimaria);
}

void TGVarianteSignificativaDA::LoadDati(const std::string& Pc_griglia_varianti,
                                         const std::string& Pc_famiglia, const std::string& Pc_modello,
                                         const std::string& Pc_valore, const std::string& Pc_categoria) {
    FQuery.SQL.Add(SqlNonSignificativo);
    CreaFields(&FQuery);
    FQuery.ParamByName("c_griglia_varianti")->SetAsAnsiString(Pc_griglia_varianti);
    FQuery.ParamByName("c_famiglia")->SetAsAnsiString(Pc_famiglia);
    FQuery.ParamByName("c_modello")->SetAsAnsiString(Pc_modello);
    FQuery.ParamByName("c_categoria")->SetAsAnsiString(Pc_categoria);
    FQuery.ParamByName("c_valore")->SetAsAnsiString(Pc_valore);
}
