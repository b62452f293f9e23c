/*
 * Keeps named text values in two views of the same objects: a dictionary that owns them and finds
 * them by name, and a list of plain pointers that gives positions. Adding and clearing change both
 * together, or the list would miss a variable or point to a freed one. Setting a value looks the
 * name up first and adds only when it is absent.
 */
#include "dressing/TVskElementoVariabili.h"

#include <utility>

TVskVariabile::TVskVariabile(std::string Pc_variabile, std::string Pn_valore, int32_t Pfg_tipo,
                             int32_t Pfg_contesto)
    : Fc_variabile(std::move(Pc_variabile)), Fn_valore(std::move(Pn_valore)), Ffg_tipo(Pfg_tipo),
      Ffg_contesto(Pfg_contesto) {}

TVskVariabile* TVskListaVariabili::Items(int Pn_idx) const {
    // Negatives are refused before the cast, which would turn -1 into a huge index. With two
    // variables only 0 and 1 pass; an empty list refuses every index.
    if (Pn_idx < 0 || Pn_idx >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(Pn_idx) + ")");
    return FVariabili[static_cast<std::size_t>(Pn_idx)];
}

TVskVariabile* TVskElementoVariabili::AddVariabile(const std::string& Pc_variabile,
                                                   const std::string& Pn_valore, int32_t Pfg_tipo,
                                                   int32_t Pfg_contesto) {
    FLista.FVariabili.reserve(FLista.FVariabili.size() + 1); // the push below cannot fail
    auto* aggiunta = new TVskVariabile(Pc_variabile, Pn_valore, Pfg_tipo, Pfg_contesto);
    FVariabili.Add(Pc_variabile, aggiunta); // takes it, or deletes it and raises
    FLista.FVariabili.push_back(aggiunta);
    return aggiunta;
}

TVskVariabile* TVskElementoVariabili::SetVariabile(const std::string& Pc_variabile,
                                                   const std::string& Pn_valore, int32_t Pfg_tipo,
                                                   int32_t Pfg_contesto) {
    if (TVskVariabile* esistente = Variabile(Pc_variabile)) {
        esistente->Setn_valore(Pn_valore);
        return esistente;
    }
    return AddVariabile(Pc_variabile, Pn_valore, Pfg_tipo, Pfg_contesto);
}

void TVskElementoVariabili::Clear() {
    // The list is emptied first, so it does not point to variables the dictionary has already
    // freed. Pointers handed out earlier are dead after this call.
    FLista.FVariabili.clear();
    FVariabili.Clear();
}

std::string TVskElementoVariabili::Firma() const {
    // One variable L with value 10 gives "Var:L Val:10"; the next entry follows without a
    // separator, and an empty set gives an empty text.
    std::string firma;
    for (const auto& [nome, variabile] : FVariabili)
        firma += "Var:" + nome + " Val:" + variabile->n_valore();
    return firma;
}

TVskVariabile* TVskElementoVariabili::Variabile(const std::string& Pc_variabile) const {
    TVskVariabile* variabile = nullptr;
    FVariabili.TryGetValue(Pc_variabile, variabile);
    return variabile;
}
