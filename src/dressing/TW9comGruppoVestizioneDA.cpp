#include "dressing/TW9comGruppoVestizioneDA.h"

#include "core/KLDatabase.h"
#include "core/TQueryW9.h"
#include "core/tstringlistW9.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlGruppi =
    KL_SQL("SELECT A.c_gruppo_vestizione FROM art_gruppo_vestizione A WHERE A.c_articolo IN (:c_articolo, "
           ":c_articolo_alias) ");
const char* const SqlArticoli = KL_SQL(
    "SELECT A.c_articolo FROM art_gruppo_vestizione A WHERE A.c_gruppo_vestizione = :c_gruppo_vestizione ");

} // namespace

TW9comGruppoVestizioneDA::TW9comGruppoVestizioneDA(KLDatabase* PConnessionePrimaria)
    : TW9comGruppoVestizioneBE(PConnessionePrimaria), FQuery(std::make_unique<TQueryW9>()) {
    FQuery->SetConnection(PConnessionePrimaria);
}

TW9comGruppoVestizioneDA::~TW9comGruppoVestizioneDA() = default;

void TW9comGruppoVestizioneDA::LoadDati(const std::string& Pc_articolo,
                                        const std::string& Pc_articolo_alias) {
    FQuery->Close();
    FQuery->SQL.Clear();
    FQuery->SQL.Add(SqlGruppi);
    FQuery->ParamByName("c_articolo")->SetAsAnsiString(Pc_articolo);
    FQuery->ParamByName("c_articolo_alias")->SetAsAnsiString(Pc_articolo_alias);
    if (c_gruppo_vestizione == nullptr) CreaFields(FQuery.get());
}

void LeggiGruppiVestizioneArticolo(KLDatabase* PConnessionePrimaria, const std::string& Pc_articolo,
                                   const std::string& Pc_articolo_alias, tstringlistW9& PGruppi) {
    TW9comGruppoVestizioneDA lettore(PConnessionePrimaria);
    lettore.LoadDati(Pc_articolo, Pc_articolo_alias);
    TQueryW9& query = *lettore.Query();
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        PGruppi.Add(lettore.c_gruppo_vestizione->AsString());
    query.Close();
}

TW9comArticoloDaGruppoVestizioneDA::TW9comArticoloDaGruppoVestizioneDA(KLDatabase* PConnessionePrimaria)
    : TW9comArticoloDaGruppoVestizioneBE(PConnessionePrimaria), FQuery(std::make_unique<TQueryW9>()) {
    FQuery->SetConnection(PConnessionePrimaria);
}

TW9comArticoloDaGruppoVestizioneDA::~TW9comArticoloDaGruppoVestizioneDA() = default;

void TW9comArticoloDaGruppoVestizioneDA::LoadDati(const std::string& Pc_gruppo_vestizione) {
    FQuery->Close();
    FQuery->SQL.Clear();
    FQuery->SQL.Add(SqlArticoli);
    FQuery->ParamByName("c_gruppo_vestizione")->SetAsAnsiString(Pc_gruppo_vestizione);
    if (c_articolo == nullptr) CreaFields(FQuery.get());
}
