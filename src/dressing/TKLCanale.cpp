#include "dressing/TKLCanale.h"

#include "core/KLDatabase.h"
#include "core/KLExcW9.h"
#include "core/KLUtilita.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/Query.h"
#include "platform/data/SqlCatalog.h"
#include "platform/rtl/NumberText.h"

namespace {

const char* const SqlConfigurazione = KL_SQL(
    "SELECT tabella, n_progressivo, n_ordinamento, field_name, field_value FROM "
    "impostazioni_default_canale WHERE c_canale = :c_canale   AND tabella = :tabella   AND fg_annullato = 0 "
    "ORDER BY n_ordinamento ");
const char* const SqlVerificaCanale = KL_SQL("SELECT c_canale FROM tab_canale WHERE c_canale = :c_canale ");

} // namespace

TKLCanale::TKLCanale(TKLGestoreConnessioni* PGestoreConnessioni, std::string canale)
    : TObjectW9MTest(PGestoreConnessioni), FCanale(std::move(canale)),
      FConfigurazione(std::make_unique<TVirtualTableW9>()), FParametri(std::make_unique<TVirtualTableW9>()) {
    FConfigurazione->Open();
    FParametri->Open();
}

TKLCanale::~TKLCanale() = default;

void TKLCanale::CaricaConfigurazione(const std::string& tabella) {
    if (FCanale.empty()) return;
    FConfigurazione->DeleteAll();
    VerificaCanale();
    LeggiConfigurazione(tabella);
}

void TKLCanale::ApplicaConfigurazione(data::Query* dataset) {
    for (FConfigurazione->First(); !FConfigurazione->Eof(); FConfigurazione->Next()) {
        data::Param* parametro = dataset->FindParam(FConfigurazione->FieldByName("field_name")->AsString());
        if (parametro != nullptr) parametro->SetValue(FConfigurazione->FieldByName("field_value")->Value());
    }
}

void TKLCanale::LeggiConfigurazione(const std::string& tabella) {
    TQueryW9 q;
    q.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
    q.SQL.Add(SqlConfigurazione);
    q.ParamByName("c_canale")->SetAsAnsiString(FCanale);
    q.ParamByName("tabella")->SetAsAnsiString(tabella);
    q.Open();
    FConfigurazione->CloneAllFrom(&q);
    q.Close();
}

void TKLCanale::ImpostaValoriQuery(data::Query* /*dbqry*/) {}

void TKLCanale::VerificaCanale() {
    if (FCanale == "*" || FCanale.empty() || !FValidaCanale) return;
    TQueryW9 q;
    q.SetConnection(FGestoreConnessioni->ConnessionePrimaria());
    q.SQL.Add(SqlVerificaCanale);
    q.ParamByName("c_canale")->SetAsAnsiString(FCanale);
    q.Open();
    const bool esiste = !q.Eof();
    q.Close();
    if (!esiste)
        throw KLExcW9(FGestoreConnessioni->ConnessionePrimaria(), FGestoreConnessioni->KLGesAPPENV(),
                      "TKLCanale", 113455, {FCanale});
}

TKLCanaleVestizione::TKLCanaleVestizione(TKLGestoreConnessioni* PGestoreConnessioni, bool PPerAllestimento,
                                         std::string Pc_canale)
    : TKLCanale(PGestoreConnessioni, std::move(Pc_canale)), FPerAllestimento(PPerAllestimento) {
    FValidaCanale = false;
}

void TKLCanaleVestizione::CaricaImpostazioniVestizione() {
    CaricaConfigurazione("Vestizione");
    for (FConfigurazione->First(); !FConfigurazione->Eof(); FConfigurazione->Next()) {
        const std::string nome = FConfigurazione->FieldByName("field_name")->AsString();
        const std::string valore = FConfigurazione->FieldByName("field_value")->AsString();
        if (!KLStrIsInt(valore)) continue;
        const int32_t n = rtl::StrToInt(valore);
        if (FPerAllestimento) {
            if (nome == "ValoriStandardInAllestimento")
                FValoriStandardInInserimento = FValoriStandardInModifica = n;
        } else if (nome == "ValoriStandardInInserimento") {
            FValoriStandardInInserimento = n;
        } else if (nome == "ValoriStandardInModifica") {
            FValoriStandardInModifica = n;
        }
        if (nome == "ValoriDaVestizionePrecedente") FValoriDaVestizionePrecedente = n;
    }
}
