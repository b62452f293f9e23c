#include "bom/TKLGetPartProgram.h"

#include "core/KLDatabase.h"
#include "core/KLUtilita.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlTesta = KL_SQL_PART("DECLARE @articolo_pp ContenitoreTableType \nSET NOCOUNT ON\n");
const char* const SqlInsert = KL_SQL_PART("INSERT INTO @articolo_pp VALUES ");
const char* const SqlCoda = KL_SQL_PART(
    "\nSET NOCOUNT OFF\nSELECT E.contenitore AS c_articolo, (SELECT TOP 1 PP.c_part_program FROM "
    "tab_part_program_testa PP WHERE PP.c_articolo = E.contenitore) c_part_program FROM @articolo_pp AS E");
KL_SQL_SAMPLE(
    "DECLARE @articolo_pp ContenitoreTableType \nSET NOCOUNT ON\nINSERT INTO @articolo_pp VALUES "
    "('A01'),('B''02') INSERT INTO @articolo_pp VALUES ('C03')\nSET NOCOUNT OFF\nSELECT E.contenitore "
    "AS c_articolo, (SELECT TOP 1 PP.c_part_program FROM tab_part_program_testa PP WHERE PP.c_articolo "
    "= E.contenitore) c_part_program FROM @articolo_pp AS E");

} // namespace

TKLGetPartProgram::TKLGetPartProgram(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

void TKLGetPartProgram::AddArticolo(const std::string& Pc_articolo) {
    if (FArticoliConPP.count(Pc_articolo) != 0 || !FInCoda.insert(Pc_articolo).second) return;
    FArticoliPresenti.push_back(Pc_articolo);
}

std::string TKLGetPartProgram::TestoBatch(const std::vector<std::string>& PArticoli) {
    std::vector<std::string> righe;
    righe.reserve(PArticoli.size());
    // Each article as an SQL literal: in apostrophes, its own apostrophes doubled.
    for (const std::string& articolo : PArticoli)
        righe.push_back("(" + KLQuotedSQL(articolo, true) + ")");
    return SqlTesta + std::string(SqlInsert) + KLUnisciRigheInsert(righe, std::string(" ") + SqlInsert) +
           SqlCoda;
}

bool TKLGetPartProgram::ArticoloConPP(const std::string& Pc_articolo) {
    const auto risposta = FArticoliConPP.find(Pc_articolo);
    if (risposta != FArticoliConPP.end()) return risposta->second;
    AddArticolo(Pc_articolo);
    // The answers are kept only once the whole batch has been read.
    std::unordered_map<std::string, bool> risposte;
    auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), TestoBatch(FArticoliPresenti));
    ForEachRecord(*q, [&](RecordFields& campi) {
        risposte.emplace(campi.Text("c_articolo"), !campi("c_part_program").IsNull());
    });
    for (const std::string& articolo : FArticoliPresenti) {
        const auto trovata = risposte.find(articolo);
        FArticoliConPP.emplace(articolo, trovata != risposte.end() && trovata->second);
    }
    FArticoliPresenti.clear();
    FInCoda.clear();
    return FArticoliConPP.at(Pc_articolo);
}
