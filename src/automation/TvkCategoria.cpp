/*
 * Exposes variant categories through automation interfaces: a static handler table binds each
 * interface member to a short lambda that locks the live category, reads or changes it, and lets
 * go again. The wrappers hold targets rather than objects, so a call on a freed category ends in a
 * failure. A category wrapper builds its child lists once, while a category list makes a new
 * wrapper for each item asked for, working over either a stored list or the dependencies of one
 * category. Two properties, fg_tipo_ricerca and file_disegno, are answered from the reference
 * caches of the category's connection manager.
 */
#include "automation/TvkCategoria.h"

#include "automation/TvkValore.h"
#include "core/CacheRecords.h"
#include "core/TKLGestoreConnessioni.h"
#include "core/TdmBuffers.h"
#include "dressing/TW9comVestizioneBase.h"
#include "dressing/TW9comVestizioneCST.h"

#include <algorithm>

using automation::Target;

namespace {

// The reference caches of the category's connection manager.
TdmBuffers& Buffers(const TW9comCategoria& categoria) {
    // Either the connection manager or its buffers may be null; both cases end in the same
    // exception, so the callers can use the returned reference without a check of their own.
    TKLGestoreConnessioni* gestore = categoria.GestoreConnessioni();
    TdmBuffers* buffers = gestore ? gestore->dmBuffers() : nullptr;
    if (buffers == nullptr) throw rtl::Exception("Cache dei dati di riferimento non disponibile");
    return *buffers;
}

} // namespace

TvkCategoria::TvkCategoria(Target<TW9comCategoria> PCategoria) : FOBJCategoria(std::move(PCategoria)) {
    // Locking first makes construction fail on a freed category and holds the category while the
    // addresses of its two value lists are taken. FOBJCategoria is passed on by copy, not moved,
    // because the next child and every later call still need it.
    const std::shared_ptr<TW9comCategoria> categoria = FOBJCategoria.Lock();
    FIOBJListaValori = com::MakeObject<TvkListaValore>(
        FOBJCategoria.Inner(categoria, &categoria->ListaValori()), FOBJCategoria);
    FIOBJListaValoriMultipliScelti = com::MakeObject<TvkListaValore>(
        FOBJCategoria.Inner(categoria, &categoria->ListaValoriMultipliScelti()), FOBJCategoria);
    // Unlike the two value lists, this child receives the category itself and not the address of a
    // list. ListaCategorieDaCuiDipendoCOM is called only when the child is counted or indexed, so
    // making a category wrapper does not cause that list to be built.
    FIOBJListaCategorieDaCuiDipendo = TvkListaCategoria::DaCuiDipende(FOBJCategoria);
}

std::int32_t TvkCategoria::fg_tipo_ricerca() const {
    const std::shared_ptr<TW9comCategoria> categoria = Category();
    // The lookup may find no record for the group, in which case the result is 0, the same as for
    // a record that holds 0. Missing caches are a different case and raise the exception from
    // Buffers.
    const TKLBFGruppoCategoria* gruppo =
        Buffers(*categoria).GetOBJGruppoCategoriaSilente(categoria->c_gruppo_categoria());
    return gruppo ? gruppo->fg_tipo_ricerca : 0;
}

std::string TvkCategoria::file_disegno() const {
    const std::shared_ptr<TW9comCategoria> categoria = Category();
    return Buffers(*categoria).GetCategoriaFileDisegno(categoria->c_categoria());
}

const com::HandlerTable<TvkCategoria>& TvkCategoria::Handlers() {
    namespace M = ivkcategoria_members;
    using S = const std::string&;
    using C = TvkCategoria&;
    // What the element's category took from its shared definition.
    auto cst = [](C w) {
        // Held keeps the shared_ptr next to the raw pointer that operator-> hands out. The
        // temporary lives until the end of the expression using it, so the category cannot be
        // freed while the field is read; returning OBJCategoria() directly would drop that hold
        // too early.
        struct Held {
            std::shared_ptr<TW9comCategoria> categoria;
            TW9comCategoriaCST* operator->() const { return categoria->OBJCategoria(); }
        };
        return Held{w.Category()};
    };
    // Built on the first call and shared by all wrappers, which is why each handler takes its
    // wrapper as a parameter. The handlers that use cst capture it by value, since they outlive
    // this function's locals.
    static const com::HandlerTable<TvkCategoria> table =
        com::HandlerTable<TvkCategoria>(com::InterfaceTraits<ivkcategoria>::Desc())
            .On<M::get_c_categoria>([](C w) { return w.Category()->c_categoria(); })
            .On<M::get_ds_categoria>([](C w) { return w.Category()->ds_categoria(); })
            .On<M::get_c_gruppo_categoria>([](C w) { return w.Category()->c_gruppo_categoria(); })
            .On<M::get_fg_accetta_categorie_doppie>(
                [](C w) { return w.Category()->fg_accetta_categorie_doppie(); })
            .On<M::get_fg_categoria_non_obbligatoria>([](C w) { return w.Category()->fg_non_obbligatorio(); })
            .On<M::get_c_valore_impostato>([](C w) { return w.Category()->c_valore_impostato(); })
            .On<M::put_c_valore_impostato>([](C w, S v) { w.Category()->SetValoreImpostato(v); })
            .On<M::AggiungiValoreMultiplo>([](C w, S v) { w.Category()->AggiungiValoreMultiplo(v); })
            .On<M::RimuoviValoreMultiplo>([](C w, S v) { w.Category()->RimuoviValoreMultiplo(v); })
            .On<M::get_ListaValoriMultipliScelti>(
                [](C w) { return w.Child(w.FIOBJListaValoriMultipliScelti); })
            .On<M::get_ListaCategorieDaCuiDipendo>(
                [](C w) { return w.Child(w.FIOBJListaCategorieDaCuiDipendo); })
            .On<M::get_ListaValori>([](C w) { return w.Child(w.FIOBJListaValori); })
            .On<M::get_fg_tipo_gruppo>([](C w) { return w.Category()->fg_tipo_gruppo(); })
            .On<M::get_sg_dim_riduzione>([](C w) { return w.Category()->sg_dim_riduzione(); })
            .On<M::get_sg_dim_riduzione1>([](C w) { return w.Category()->sg_dim_riduzione1(); })
            .On<M::get_sg_dim_riduzione2>([](C w) { return w.Category()->sg_dim_riduzione2(); })
            .On<M::get_fg_coordinata>([](C w) { return w.Category()->fg_coordinata(); })
            .On<M::get_fg_coordinata1>([](C w) { return w.Category()->fg_coordinata1(); })
            .On<M::get_fg_coordinata2>([](C w) { return w.Category()->fg_coordinata2(); })
            .On<M::GetValoreDaNValore>([](C w, S n) { return w.Category()->GetValoreDaNValore(n); })
            .On<M::get_fg_opzione_standard_valore_impostato>(
                [](C w) { return w.Category()->fg_opzione_standard_valore_impostato(); })
            .On<M::get_fg_tipo_ricerca>([](C w) { return w.fg_tipo_ricerca(); })
            .On<M::get_fg_ordina_valori_per_stato_variante>(
                [cst](C w) { return cst(w)->Ffg_ordina_valori_per_stato_variante; })
            .On<M::get_fg_raggruppa_valori_per_non_significativo>(
                [cst](C w) { return cst(w)->Ffg_raggruppa_valori_per_non_significativo; })
            // The shared definition's complete list, not the values admissible now.
            .On<M::ValorePresente>(
                [cst](C w, S v) { return cst(w)->ListaValoriCompleta().GetDaValore(v) != nullptr; })
            .On<M::get_fg_almeno_un_valore>([cst](C w) { return cst(w)->Ffg_almeno_un_valore; })
            .On<M::get_formato_valore>([](C w) { return w.Category()->formato_valore(); })
            .On<M::get_n_valore_minimo>([](C w) { return w.Category()->n_valore_minimo(); })
            .On<M::get_n_valore_massimo>([](C w) { return w.Category()->n_valore_massimo(); })
            .On<M::get_file_disegno>([](C w) { return w.file_disegno(); });
    return table;
}

TvkListaCategoria::TvkListaCategoria(Target<TW9comListaCategorie> PListaCategorie)
    : FOBJListaCategorie(std::move(PListaCategorie)) {}

TvkListaCategoria::TvkListaCategoria(Target<TW9comCategoria> PCategoria)
    : FOBJCategoriaDipendente(std::move(PCategoria)) {}

com::ComPtr<ivklistacategoria> TvkListaCategoria::DaCuiDipende(Target<TW9comCategoria> PCategoria) {
    // The constructor over a category is private, so com::MakeObject cannot call it and the object
    // is created here directly.
    return com::ComPtr<ivklistacategoria>((new TvkListaCategoria(std::move(PCategoria)))->GetInterface());
}

std::int32_t TvkListaCategoria::ItemCount() const {
    // The target that is set decides the source: the stored list, or the dependency list of the
    // category. Both are read afresh, so the count can differ between two calls.
    if (FOBJListaCategorie.Set()) return FOBJListaCategorie.Lock()->Count();
    return static_cast<std::int32_t>(FOBJCategoriaDipendente.Lock()->ListaCategorieDaCuiDipendoCOM().size());
}

com::ComPtr<ivkcategoria> TvkListaCategoria::ItemAt(std::int32_t Pn_idx) const {
    if (FOBJListaCategorie.Set()) {
        const std::shared_ptr<TW9comListaCategorie> lista = FOBJListaCategorie.Lock();
        TW9comCategoria* categoria = lista->GetCategoria(Pn_idx); // the list's index error outside it
        if (categoria == nullptr) return {};
        // A dressing frees its categories and makes new ones when its article changes: the wrapper
        // of a category no longer in the list reports it as freed.
        return com::MakeObject<TvkCategoria>(FOBJListaCategorie.Entry(lista, categoria));
    }
    // This local holds the category, and with it the vector referred to below, until the new
    // wrapper has its target.
    const std::shared_ptr<TW9comCategoria> dipendente = FOBJCategoriaDipendente.Lock();
    const std::vector<TW9comCategoria*>& lista = dipendente->ListaCategorieDaCuiDipendoCOM();
    // Must run before the cast to size_t, which would turn -1 into a huge position. With three
    // entries, positions 0 to 2 pass and 3 gives the index error.
    automation::ControllaIndice(Pn_idx, lista.size());
    TW9comCategoria* categoria = lista[static_cast<std::size_t>(Pn_idx)];
    if (categoria == nullptr) return {};
    // The categories it depends on are the dressing's, freed together with this one.
    return com::MakeObject<TvkCategoria>(FOBJCategoriaDipendente.Inner(dipendente, categoria));
}

const com::HandlerTable<TvkListaCategoria>& TvkListaCategoria::Handlers() {
    namespace M = ivklistacategoria_members;
    static const com::HandlerTable<TvkListaCategoria> table =
        com::HandlerTable<TvkListaCategoria>(com::InterfaceTraits<ivklistacategoria>::Desc())
            .On<M::get_Count>([](TvkListaCategoria& w) { return w.ItemCount(); })
            .On<M::GetCategoria>([](TvkListaCategoria& w, std::int32_t Pn_idx) { return w.ItemAt(Pn_idx); });
    return table;
}
