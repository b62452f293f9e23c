#include "dressing/Tw9VariabiliScriptDA.h"

#include "core/KLCreaCampi.h"
#include "core/KLDBUtili.h"
#include "core/KLDatabase.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/Exception.h"

namespace {

const char* const SqlVariabili =
    KL_SQL_PART("SELECT A.c_variabile, B.stored_variabili, B.formula, A.ds_variabile, A.fg_tipo, "
                "A.valore_default, B.fg_contesto, B.c_tabella FROM tab_variabile A, tab_variabile_contesto B "
                "WHERE A.annullato = 0   AND A.c_variabile = B.c_variabile ");
const char* const SqlFiltroDestinazione = KL_SQL_PART("AND B.fg_destinazione = :fg_destinazione ");
const char* const SqlFiltroContesto = KL_SQL_PART("AND B.fg_contesto = :fg_contesto ");
const char* const SqlOrdine = KL_SQL_PART("ORDER BY A.c_variabile ");
KL_SQL_SAMPLE(
    "SELECT A.c_variabile, B.stored_variabili, B.formula, A.ds_variabile, A.fg_tipo, A.valore_default, "
    "B.fg_contesto, B.c_tabella FROM tab_variabile A, tab_variabile_contesto B WHERE A.annullato = 0   "
    "AND A.c_variabile = B.c_variabile AND B.fg_destinazione = :fg_destinazione "
    "AND B.fg_contesto = :fg_contesto ORDER BY A.c_variabile ");

} // namespace

void Tw9VariabiliScriptDA::LoadDati(int Pfg_destinazione, int Pfg_contesto) {
    CreaFields(&FQuery);
    FQuery.SetConnection(FConnessionePrimaria);
    FQuery.SQL.Add(SqlVariabili);
    if (Pfg_destinazione != -1) FQuery.SQL.Add(SqlFiltroDestinazione);
    if (Pfg_contesto != -1) FQuery.SQL.Add(SqlFiltroContesto);
    FQuery.SQL.Add(SqlOrdine);
    if (Pfg_destinazione != -1) FQuery.ParamByName("fg_destinazione")->SetAsInteger(Pfg_destinazione);
    if (Pfg_contesto != -1) FQuery.ParamByName("fg_contesto")->SetAsInteger(Pfg_contesto);
}

void TW9StoreContestoDA::Prepara(const std::string& Pstore_name, const std::string& PParametri,
                                 std::initializer_list<const char*> PIngressi) {
    if (FQuery.GetConnection() != nullptr) return;
    if (!IsValidProcedureName(Pstore_name))
        throw rtl::Exception("Nome di procedura di contesto non valido per le variabili script: <" +
                             Pstore_name + ">");
    FQuery.SetStoredProcName(Pstore_name);
    // The procedure is named by the installation's table, so the call text is built here.
    FQuery.SQL.Add(KL_SQL_PART("{:RETURN_VALUE = CALL ") + Pstore_name + " (" + PParametri + ")}");
    KLImpostaParametro(FQuery.ParamByName("RETURN_VALUE"), data::FieldType::Integer, data::ParamType::Result);
    for (const char* nome : PIngressi)
        KLImpostaParametro(FQuery.ParamByName(nome), data::FieldType::String, data::ParamType::Input);
    FQuery.SetConnection(FConnessionePrimaria);
}

void TW9StoreContestoDA::LoadDatiArticolo(const std::string& Pstore_name, const std::string& Pc_magazzino,
                                          const std::string& Pc_articolo, const std::string& Pc_scheda) {
    Prepara(Pstore_name, ":c_magazzino, :c_articolo, :c_scheda", {"c_magazzino", "c_articolo", "c_scheda"});
    if (FQuery.Active()) FQuery.Close(); // an open procedure would keep the rows of its last inputs
    FQuery.ParamByName("RETURN_VALUE")->SetAsInteger(0);
    FQuery.ParamByName("c_magazzino")->SetAsAnsiString(Pc_magazzino);
    FQuery.ParamByName("c_articolo")->SetAsAnsiString(Pc_articolo);
    FQuery.ParamByName("c_scheda")->SetAsAnsiString(Pc_scheda);
    FQuery.Open();
}

void TW9StoreContestoDA::LoadDatiArticoloTabella(const std::string& Pstore_name,
                                                 const std::string& Pc_articolo, const std::string& Pchiave) {
    Prepara(Pstore_name, ":c_articolo, :chiave", {"c_articolo", "chiave"});
    if (FQuery.Active()) FQuery.Close();
    FQuery.ParamByName("RETURN_VALUE")->SetAsInteger(0);
    FQuery.ParamByName("c_articolo")->SetAsAnsiString(Pc_articolo);
    FQuery.ParamByName("chiave")->SetAsAnsiString(Pchiave);
    FQuery.Open();
}
