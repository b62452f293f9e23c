#pragma once
// The wrappers of configured elements: TvkElemento over one element (ivkelemento) and
// TvkListaElemento over a list of elements (ivklistaelemento: the children of an element).
//
// An element wrapper watches its element through the hub's registry: once the hub frees it
// (Reset, ResetOrdine, the release of the root object) every member fails with E_UNEXPECTED and
// kOggettoLiberato. What it hands out of the element's dressing (categories, sheet values) is
// valid while the element keeps that dressing: an element's Reset frees it, and the wrappers
// taken before report it as freed. Its price object and its custom data are handed out the same
// way: the price object while the element keeps it (Reset makes a new one), a datum until the
// custom data are read again.
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

#include <memory>

class TKLListaElemento;
class TW9comElemento;

class TvkElemento : public com::AutomationObject<TvkElemento, ivkelemento> {
public:
    explicit TvkElemento(automation::Target<TW9comElemento> PElemento);

    // A new wrapper over an element the hub holds; null for null.
    static com::ComPtr<ivkelemento> Avvolgi(const std::shared_ptr<TW9comElemento>& PElemento);

    static const com::HandlerTable<TvkElemento>& Handlers();

    // The element for one call (a failure when it was freed).
    std::shared_ptr<TW9comElemento> Element() const { return FOBJElemento.Lock(); }

private:
    // The target of a list of the element's dressing, picked by `parte` from the dressing.
    template <class Parte> auto NellaVestizione(Parte parte) const;
    com::ComPtr<ivklistacategoria> ListaCategorieVestizione() const;
    com::ComPtr<ivklistavariantescheda> ListaVarianteScheda() const;
    com::ComPtr<ivklistafamigliamodello> ListaFamigliaModello() const;
    com::ComPtr<ivklistadatopersonalizzato> ListaDatiPersonalizzati() const;
    com::ComPtr<ivklistaelemento> ListaElementiFigli() const;
    com::ComPtr<ivklistaelemento> ListaContenitoriPotenziali() const;
    com::ComPtr<ivklistavariabili> ListaVariabili() const;
    // The element's price object, while the element keeps it (its Reset makes a new one).
    com::ComPtr<ivkprezzi> Prezzo() const;
    // A new element of the hub, added as a child of this one.
    com::ComPtr<ivkelemento> NuovoFiglio() const;
    // The hub's element of that id added as a child of this one; null when there is none.
    com::ComPtr<ivkelemento> FiglioDaId(std::int32_t Pn_id_figlio) const;

    automation::Target<TW9comElemento> FOBJElemento;
};

class TvkListaElemento : public com::AutomationObject<TvkListaElemento, ivklistaelemento> {
public:
    explicit TvkListaElemento(automation::Target<TKLListaElemento> PListaElemento);

    static const com::HandlerTable<TvkListaElemento>& Handlers();

private:
    // The element at a 0-based position in a new wrapper; the list's index error outside the
    // list.
    com::ComPtr<ivkelemento> ItemAt(std::int32_t Pn_idx) const;

    automation::Target<TKLListaElemento> FOBJListaElemento;
};
