#include "core/CacheRecords.h"

#include "core/KLDatabase.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"

namespace {

const char* const SqlValori =
    KL_SQL("SELECT c_valore, ds_abbr_valore, fg_significativo, ds_valore, n_R, n_G, n_B "
           "FROM valori WHERE c_gruppo_categoria = :c_gruppo_categoria");

} // namespace

std::string TKLBFListaFattConv::Chiave(const std::string& Fattore, const std::string& CUM1,
                                       const std::string& CUM2) {
    return "C" + Fattore + "UM1" + CUM1 + "UM2" + CUM2;
}

void TKLBFGruppoCategoria::CaricaValori() {
    auto q = NewQuery(FConnessionePrimaria, SqlValori);
    q->ParamByName("c_gruppo_categoria")->SetAsAnsiString(c_gruppo_categoria);
    q->Open();
    auto lista = std::make_unique<rtl::ObjectDictionary<std::string, TKLBFValore>>(rtl::doOwnsValues);
    const data::Field* ds = q->FieldByName("ds_valore");
    const data::Field* dsAbbr = q->FieldByName("ds_abbr_valore");
    const data::Field* significativo = q->FieldByName("fg_significativo");
    const data::Field* rosso = q->FieldByName("n_R");
    const data::Field* verde = q->FieldByName("n_G");
    const data::Field* blu = q->FieldByName("n_B");
    const data::Field* codice = q->FieldByName("c_valore");
    for (q->First(); !q->Eof(); q->Next()) {
        auto v = std::make_unique<TKLBFValore>();
        v->Fds_valore = ds->AsString();
        v->Fds_abbr_valore = dsAbbr->AsString();
        v->Ffg_significativo = significativo->AsInteger();
        v->Fn_r = rosso->AsInteger();
        v->Fn_g = verde->AsInteger();
        v->Fn_b = blu->AsInteger();
        lista->AddOrSetValue(codice->AsString(), v.release());
    }
    FListaValori = std::move(lista);
}

TKLBFValore* TKLBFGruppoCategoria::GetValore(const std::string& Pc_valore) {
    TKLBFValore* v = nullptr;
    if (FListaValori != nullptr && FListaValori->TryGetValue(Pc_valore, v)) return v;
    // Not loaded yet, or a miss: read this group's values (again) and look once more.
    CaricaValori();
    FListaValori->TryGetValue(Pc_valore, v);
    return v;
}
