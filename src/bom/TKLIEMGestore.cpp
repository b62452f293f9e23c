#include "bom/TKLIEMGestore.h"

#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "platform/data/SqlCatalog.h"

#include <memory>

namespace {

const char* const SqlRegola = KL_SQL(
    "SELECT A.fg_inclus_esclus, B.c_modello FROM inc_esc_modelli_testa A, inc_esc_modelli_riga B WHERE "
    "A.n_inc_esc = :n_inc_esc   AND B.n_inc_esc = A.n_inc_esc ");

} // namespace

TKLIEMGestore::TKLIEMGestore(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni), FRegole(PGestoreConnessioni) {}

const TKLIEMAtomicaTesta& TKLIEMGestore::CaricaRegolaModelli(int Pn_inc_esc_modelli) {
    TKLIEMAtomicaTesta* regola = nullptr;
    if (FRegole.TryGetValue(Pn_inc_esc_modelli, regola)) return *regola;
    // Read whole before it is kept: a failed query keeps nothing.
    auto nuova = std::make_unique<TKLIEMAtomicaTesta>();
    nuova->n_inc_esc = Pn_inc_esc_modelli;
    auto q = NewQuery(FGestoreConnessioni->ConnessionePrimaria(), SqlRegola);
    q->ParamByName("n_inc_esc")->SetAsInteger(Pn_inc_esc_modelli);
    bool prima = true;
    ForEachRecord(*q, [&](RecordFields& campi) {
        if (prima) {
            nuova->fg_inclus_esclus = campi.Integer("fg_inclus_esclus");
            prima = false;
        }
        auto modello = std::make_unique<TKLIEMAtomicaRiga>();
        modello->n_inc_esc = Pn_inc_esc_modelli;
        modello->c_modello = campi.Text("c_modello");
        const std::string chiave = modello->c_modello;
        nuova->ListaAtomiRiga.AddOrSetValue(chiave, modello.release());
    });
    regola = nuova.release();
    FRegole.Add(Pn_inc_esc_modelli, regola);
    return *regola;
}

bool TKLIEMGestore::RegolaInclusa(int Pn_inc_esc_modelli, const std::string& Pc_modello) {
    if (Pn_inc_esc_modelli == 0) return true;
    const TKLIEMAtomicaTesta& regola = CaricaRegolaModelli(Pn_inc_esc_modelli);
    if (regola.ListaAtomiRiga.Count() == 0) return true;
    const bool elencato = regola.ListaAtomiRiga.ContainsKey(Pc_modello);
    if (regola.fg_inclus_esclus == 1) return elencato;
    if (regola.fg_inclus_esclus == 0) return !elencato;
    return false;
}
