#include "automation/tvklistadatopersonalizzato.h"

#include "automation/TKLListaDatoPersonalizzato.h"

using automation::Target;

tvklistadatopersonalizzato::tvklistadatopersonalizzato(
    Target<TKLListaDatoPersonalizzato> PListaDatoPersonalizzato)
    : FListaDatoPersonalizzato(std::move(PListaDatoPersonalizzato)) {}

std::int32_t tvklistadatopersonalizzato::ItemCount() const {
    return static_cast<std::int32_t>(FListaDatoPersonalizzato.Lock()->ListaDatiPersonalizzati().size());
}

com::ComPtr<ivkdatopersonalizzato>
tvklistadatopersonalizzato::Avvolgi(const std::shared_ptr<TKLListaDatoPersonalizzato>& PLista,
                                    TKLDatoPersonalizzato* PDato) const {
    if (PDato == nullptr) return {};
    return com::MakeObject<tvkdatopersonalizzato>(FListaDatoPersonalizzato.Entry(PLista, PDato));
}

com::ComPtr<ivkdatopersonalizzato> tvklistadatopersonalizzato::ItemAt(std::int32_t Pn_idx) const {
    const std::shared_ptr<TKLListaDatoPersonalizzato> lista = FListaDatoPersonalizzato.Lock();
    const auto& dati = lista->ListaDatiPersonalizzati();
    automation::ControllaIndice(Pn_idx, dati.size());
    return Avvolgi(lista, dati[static_cast<std::size_t>(Pn_idx)].get());
}

com::ComPtr<ivkdatopersonalizzato> tvklistadatopersonalizzato::ItemOf(const std::string& Pc_tabella,
                                                                      const std::string& Pc_campo) const {
    const std::shared_ptr<TKLListaDatoPersonalizzato> lista = FListaDatoPersonalizzato.Lock();
    return Avvolgi(lista, lista->GetDatoPersonalizzato(Pc_tabella, Pc_campo));
}

const com::HandlerTable<tvklistadatopersonalizzato>& tvklistadatopersonalizzato::Handlers() {
    namespace M = ivklistadatopersonalizzato_members;
    using W = tvklistadatopersonalizzato&;
    using S = const std::string&;
    static const com::HandlerTable<tvklistadatopersonalizzato> table =
        com::HandlerTable<tvklistadatopersonalizzato>(
            com::InterfaceTraits<ivklistadatopersonalizzato>::Desc())
            .On<M::get_Count>([](W w) { return w.ItemCount(); })
            .On<M::GetDatoPersonalizzato>([](W w, std::int32_t Pn_idx) { return w.ItemAt(Pn_idx); })
            .On<M::GetDatoPersonalizzatoTabellaCampo>(
                [](W w, S tabella, S campo) { return w.ItemOf(tabella, campo); });
    return table;
}

tvkdatopersonalizzato::tvkdatopersonalizzato(Target<TKLDatoPersonalizzato> PDatoPersonalizzato)
    : FDatoPersonalizzato(std::move(PDatoPersonalizzato)) {}

const com::HandlerTable<tvkdatopersonalizzato>& tvkdatopersonalizzato::Handlers() {
    namespace M = ivkdatopersonalizzato_members;
    using W = tvkdatopersonalizzato&;
    static const com::HandlerTable<tvkdatopersonalizzato> table =
        com::HandlerTable<tvkdatopersonalizzato>(com::InterfaceTraits<ivkdatopersonalizzato>::Desc())
            .On<M::get_c_tabella>([](W w) { return w.Dato()->c_tabella(); })
            .On<M::get_c_campo>([](W w) { return w.Dato()->c_campo(); })
            .On<M::get_fg_tipo>([](W w) { return w.Dato()->fg_tipo(); })
            .On<M::get_valore>([](W w) { return w.Dato()->valore(); })
            .On<M::get_fg_stato>([](W w) { return w.Dato()->fg_stato(); });
    return table;
}
