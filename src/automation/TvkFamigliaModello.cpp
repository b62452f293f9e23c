#include "automation/TvkFamigliaModello.h"

#include "dressing/TW9comListaFamiglieModelli.h"

using automation::Target;

TvkFamigliaModello::TvkFamigliaModello(Target<TW9comFamigliaModello> PFamigliaModello)
    : FOBJFamigliaModello(std::move(PFamigliaModello)) {}

const com::HandlerTable<TvkFamigliaModello>& TvkFamigliaModello::Handlers() {
    namespace M = ivkfamigliamodello_members;
    using W = TvkFamigliaModello&;
    static const com::HandlerTable<TvkFamigliaModello> table =
        com::HandlerTable<TvkFamigliaModello>(com::InterfaceTraits<ivkfamigliamodello>::Desc())
            .On<M::get_c_famiglia>([](W w) { return w.Pair()->c_famiglia; })
            .On<M::get_ds_famiglia>([](W w) { return w.Pair()->ds_famiglia; })
            .On<M::get_c_modello>([](W w) { return w.Pair()->c_modello; })
            .On<M::get_ds_modello>([](W w) { return w.Pair()->ds_modello; });
    return table;
}

TvkListaFamigliaModello::TvkListaFamigliaModello(Target<TW9comListaFamiglieModelli> PFamiglieModelli)
    : FOBJFamiglieModelli(std::move(PFamiglieModelli)) {}

com::ComPtr<ivkfamigliamodello> TvkListaFamigliaModello::ItemAt(std::int32_t Pn_idx) const {
    const std::shared_ptr<TW9comListaFamiglieModelli> lista = FOBJFamiglieModelli.Lock();
    TW9comFamigliaModello* coppia = lista->GetFamigliaModello(Pn_idx); // the list's index error outside it
    if (coppia == nullptr) return {};
    // The list frees its pairs when it is filled again: a wrapper of a pair no longer in it
    // reports it as freed.
    return com::MakeObject<TvkFamigliaModello>(FOBJFamiglieModelli.Entry(lista, coppia));
}

const com::HandlerTable<TvkListaFamigliaModello>& TvkListaFamigliaModello::Handlers() {
    namespace M = ivklistafamigliamodello_members;
    using W = TvkListaFamigliaModello&;
    static const com::HandlerTable<TvkListaFamigliaModello> table =
        com::HandlerTable<TvkListaFamigliaModello>(com::InterfaceTraits<ivklistafamigliamodello>::Desc())
            .On<M::get_Count>(
                [](W w) { return static_cast<std::int32_t>(w.FOBJFamiglieModelli.Lock()->Count()); })
            .On<M::GetFamigliaModello>([](W w, std::int32_t Pn_idx) { return w.ItemAt(Pn_idx); });
    return table;
}
