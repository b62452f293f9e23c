#include "automation/TvkVarianteScheda.h"

#include "catalogue/TKLListaSchedaTecnicaCategorie.h"

using automation::Target;

TvkVarianteScheda::TvkVarianteScheda(Target<TKLSchedaTecnicaCategorie> PVariante)
    : FVariante(std::move(PVariante)) {}

const com::HandlerTable<TvkVarianteScheda>& TvkVarianteScheda::Handlers() {
    namespace M = ivkvariantescheda_members;
    using W = TvkVarianteScheda&;
    static const com::HandlerTable<TvkVarianteScheda> table =
        com::HandlerTable<TvkVarianteScheda>(com::InterfaceTraits<ivkvariantescheda>::Desc())
            .On<M::get_c_categoria>([](W w) { return w.Entry()->Categoria(); })
            .On<M::get_c_gruppo_categoria>([](W w) { return w.Entry()->GruppoCategoria(); })
            .On<M::get_c_valore>([](W w) { return w.Entry()->Valore(); });
    return table;
}

TvkListaVarianteScheda::TvkListaVarianteScheda(Target<TKLListaSchedaTecnicaCategorie> PListaVarianti)
    : FOBJListaVarianti(std::move(PListaVarianti)) {}

com::ComPtr<ivkvariantescheda> TvkListaVarianteScheda::ItemAt(std::int32_t Pn_idx) const {
    const std::shared_ptr<TKLListaSchedaTecnicaCategorie> lista = FOBJListaVarianti.Lock();
    TKLSchedaTecnicaCategorie* voce = lista->GetDaIdx(Pn_idx); // the list's index error outside it
    if (voce == nullptr) return {};
    // The sheet frees its entries when it is filled again: a wrapper of an entry no longer in the
    // list reports it as freed.
    return com::MakeObject<TvkVarianteScheda>(FOBJListaVarianti.Entry(lista, voce));
}

const com::HandlerTable<TvkListaVarianteScheda>& TvkListaVarianteScheda::Handlers() {
    namespace M = ivklistavariantescheda_members;
    using W = TvkListaVarianteScheda&;
    static const com::HandlerTable<TvkListaVarianteScheda> table =
        com::HandlerTable<TvkListaVarianteScheda>(com::InterfaceTraits<ivklistavariantescheda>::Desc())
            .On<M::get_Count>(
                [](W w) { return static_cast<std::int32_t>(w.FOBJListaVarianti.Lock()->Count()); })
            .On<M::GetVarianteScheda>([](W w, std::int32_t Pn_idx) { return w.ItemAt(Pn_idx); });
    return table;
}
