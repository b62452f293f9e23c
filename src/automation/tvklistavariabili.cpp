#include "automation/tvklistavariabili.h"

#include "dressing/TVskElementoVariabili.h"

using automation::Target;

tvklistavariabili::tvklistavariabili(Target<TVskElementoVariabili> PVariabili)
    : FVariabili(std::move(PVariabili)) {}

std::int32_t tvklistavariabili::ItemCount() const {
    return FVariabili.Lock()->ListavariabiliOBJ().Count();
}

com::ComPtr<ivkvariabile> tvklistavariabili::ItemAt(std::int32_t Pn_id) const {
    const std::shared_ptr<TVskElementoVariabili> variabili = FVariabili.Lock();
    TVskVariabile* variabile =
        variabili->ListavariabiliOBJ().Items(Pn_id); // the list's range error outside it
    return com::MakeObject<tvkvariabile>(FVariabili.Inner(variabili, variabile));
}

const com::HandlerTable<tvklistavariabili>& tvklistavariabili::Handlers() {
    namespace M = ivklistavariabili_members;
    using W = tvklistavariabili&;
    static const com::HandlerTable<tvklistavariabili> table =
        com::HandlerTable<tvklistavariabili>(com::InterfaceTraits<ivklistavariabili>::Desc())
            .On<M::get_Count>([](W w) { return w.ItemCount(); })
            .On<M::GetDatiVariabile>([](W w, std::int32_t Pn_id) { return w.ItemAt(Pn_id); });
    return table;
}

tvkvariabile::tvkvariabile(Target<TVskVariabile> PVariabile) : FVariabile(std::move(PVariabile)) {}

const com::HandlerTable<tvkvariabile>& tvkvariabile::Handlers() {
    namespace M = ivkvariabile_members;
    using W = tvkvariabile&;
    static const com::HandlerTable<tvkvariabile> table =
        com::HandlerTable<tvkvariabile>(com::InterfaceTraits<ivkvariabile>::Desc())
            .On<M::get_c_variabile>([](W w) { return w.Variabile()->c_variabile(); })
            .On<M::get_fg_tipo>([](W w) { return w.Variabile()->fg_tipo(); })
            .On<M::get_fg_contesto>([](W w) { return w.Variabile()->fg_contesto(); })
            .On<M::get_n_valore>([](W w) { return w.Variabile()->n_valore(); })
            // A plain store: the variable's changed flag stays as it was.
            .On<M::put_n_valore>([](W w, const std::string& v) { w.Variabile()->Setn_valore(v); });
    return table;
}
