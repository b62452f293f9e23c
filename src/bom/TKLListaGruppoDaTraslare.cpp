#include "bom/TKLListaGruppoDaTraslare.h"

namespace {

// Takes PNodo out of a node list (every entry of it).
void Togli(TKLListaDistintaBaseNodo& PLista, const TKLDistintaBaseNodo* PNodo) {
    for (int i = PLista.Count() - 1; i >= 0; --i)
        if (PLista.GetNodo(i) == PNodo) PLista.Delete(i);
}

// Whether PNodo is PAntenato or lies below it.
bool SottoONodo(const TKLDistintaBaseNodo* PNodo, const TKLDistintaBaseNodo* PAntenato) {
    for (const TKLDistintaBaseNodo* n = PNodo; n != nullptr; n = n->GetNodoPadre())
        if (n == PAntenato) return true;
    return false;
}

} // namespace

void TKLGruppoDaTraslare::AddNodo(TKLDistintaBaseNodo* PNodo) {
    if (PNodo->Annullato() != 0) return;
    if (PNodo->fg_tipo_traslazione() == 1) {
        ListaNodiRicettore.AddNodo(PNodo);
    } else {
        ListaNodiDistinta.AddNodo(PNodo);
    }
}

TKLDistintaBaseNodo* TKLGruppoDaTraslare::NodoRicettore(const TKLDistintaBaseNodo* PNodo) const {
    if (ListaNodiRicettore.Count() == 0) return nullptr;
    if (ListaNodiRicettore.Count() == 1) return ListaNodiRicettore.GetNodo(0);
    for (const TKLDistintaBaseNodo* a = PNodo; a != nullptr; a = a->GetNodoPadre())
        for (int i = 0; i < ListaNodiRicettore.Count(); ++i)
            if (SottoONodo(ListaNodiRicettore.GetNodo(i), a)) return ListaNodiRicettore.GetNodo(i);
    return ListaNodiRicettore.GetNodo(0);
}

void TKLListaGruppoDaTraslare::AggiungiNodo(TKLDistintaBaseNodo* PNodo) {
    TKLGruppoDaTraslare*& gruppo = FPerCodice[PNodo->c_gruppo_traslazione()];
    if (gruppo == nullptr) {
        FGruppi.push_back(std::make_unique<TKLGruppoDaTraslare>(PNodo->c_gruppo_traslazione()));
        gruppo = FGruppi.back().get();
    }
    gruppo->AddNodo(PNodo);
}

void TKLListaGruppoDaTraslare::RimuoviNodo(TKLDistintaBaseNodo* PNodo) {
    if (PNodo->c_gruppo_traslazione() == "*") return;
    const auto trovato = FPerCodice.find(PNodo->c_gruppo_traslazione());
    if (trovato == FPerCodice.end()) return;
    TKLGruppoDaTraslare& gruppo = *trovato->second;
    Togli(gruppo.ListaNodiRicettore, PNodo);
    Togli(gruppo.ListaNodiDistinta, PNodo);
}
