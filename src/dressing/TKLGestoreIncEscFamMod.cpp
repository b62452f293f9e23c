#include "dressing/TKLGestoreIncEscFamMod.h"

#include "core/KLDatabase.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TQueryW9.h"
#include "dressing/TW9comArticoloListinoDA.h"

#include <memory>
#include <vector>

void TKLGestoreIncEscFamMod::LoadData() {
    TW9comListinoRegolaDA da(FGestoreConnessioni->ConnessionePrimaria());
    da.LoadDati(Fc_listino);
    TQueryW9& q = da.Query();
    q.Open();
    // Read whole before any list is touched: a failure leaves the lists as they were.
    struct Riga {
        int32_t regola;
        std::string famiglia, modello;
        rtl::TDateTime fuori_linea, in_linea;
        int32_t fuori_linea_commerciale, in_catalogo;
    };
    std::vector<Riga> righe;
    for (; !q.Eof(); q.Next())
        righe.push_back({da.n_inc_esc_fam_mod->AsInteger(), da.c_famiglia->AsString(),
                         da.c_modello->AsString(), da.dt_fuori_linea->AsDateTime(),
                         da.dt_in_linea->AsDateTime(), da.fg_fuori_linea_commerciale->AsInteger(),
                         da.fg_in_catalogo->AsInteger()});
    q.Close();
    for (const Riga& r : righe)
        Add(r.regola)->Add(r.famiglia, r.famiglia, r.modello, r.modello, r.fuori_linea, r.in_linea, 0,
                           r.fuori_linea_commerciale, r.in_catalogo);
}

TW9comListaFamiglieModelli* TKLGestoreIncEscFamMod::Add(int32_t Pn_inc_esc_fam_mod) {
    TW9comListaFamiglieModelli* lista = nullptr;
    if (FLista.TryGetValue(Pn_inc_esc_fam_mod, lista)) return lista;
    auto nuova = std::make_unique<TW9comListaFamiglieModelli>();
    lista = nuova.get();
    FLista.Add(Pn_inc_esc_fam_mod, nuova.release());
    return lista;
}
