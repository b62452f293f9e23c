#pragma once
// The wrappers of an element's variant categories: TvkCategoria over one category (ivkcategoria)
// and TvkListaCategoria over a list of them (ivklistacategoria): the categories of a dressing, or
// the categories one category depends on.
//
// A category wrapper makes its three child lists once, when it is made, and hands out the same
// wrappers on every read: the admissible values and the chosen multiple values (both carrying the
// category) and the categories it depends on. The lists behind them are live, so a child list
// always shows the category's current content.
#include "automation/Interfaces.h"
#include "automation/WrapperTarget.h"

class TW9comCategoria;
class TW9comListaCategorie;

class TvkCategoria : public com::AutomationObject<TvkCategoria, ivkcategoria> {
public:
    // A failure when the category was freed already.
    explicit TvkCategoria(automation::Target<TW9comCategoria> PCategoria);

    static const com::HandlerTable<TvkCategoria>& Handlers();

    // The category for one call (a failure when it was freed).
    std::shared_ptr<TW9comCategoria> Category() const { return FOBJCategoria.Lock(); }

private:
    // One of the child lists, after checking that the category still exists.
    template <class I> com::ComPtr<I> Child(const com::ComPtr<I>& child) const {
        Category();
        return child;
    }
    std::int32_t fg_tipo_ricerca() const;
    std::string file_disegno() const;

    automation::Target<TW9comCategoria> FOBJCategoria;
    com::ComPtr<ivklistavalore> FIOBJListaValori;
    com::ComPtr<ivklistavalore> FIOBJListaValoriMultipliScelti;
    com::ComPtr<ivklistacategoria> FIOBJListaCategorieDaCuiDipendo;
};

class TvkListaCategoria : public com::AutomationObject<TvkListaCategoria, ivklistacategoria> {
public:
    // Over the categories of a dressing.
    explicit TvkListaCategoria(automation::Target<TW9comListaCategorie> PListaCategorie);
    // Over the categories that PCategoria depends on (the list the category builds on first read).
    static com::ComPtr<ivklistacategoria> DaCuiDipende(automation::Target<TW9comCategoria> PCategoria);

    static const com::HandlerTable<TvkListaCategoria>& Handlers();

private:
    explicit TvkListaCategoria(automation::Target<TW9comCategoria> PCategoria);

    std::int32_t ItemCount() const;
    // The category at a 0-based position in a new wrapper; null when the entry holds none; the
    // list's index error outside the list.
    com::ComPtr<ivkcategoria> ItemAt(std::int32_t Pn_idx) const;

    // Exactly one of the two is set.
    automation::Target<TW9comListaCategorie> FOBJListaCategorie;
    automation::Target<TW9comCategoria> FOBJCategoriaDipendente;
};
