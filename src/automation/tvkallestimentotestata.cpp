/*
 * Exposes a set-up header to automation callers by forwarding calls through a table of small
 * handlers. The wrapper stores only a weak target, so each handler locks it first and holds the
 * header just for that call; once the header is freed, the lock throws E_UNEXPECTED. The two list
 * getters go further: they build new wrappers around objects inside the header, tied to the
 * header's own lifetime.
 */
#include "automation/tvkallestimentotestata.h"

#include "automation/TW9comAllestimento.h"
#include "automation/TvkCategoria.h"
#include "automation/tvklistavariabili.h"
#include "dressing/TW9comVestizione.h"

using automation::Target;

// Nothing is locked here, so an empty or already freed target is accepted and the error appears
// only at the first call that needs the header.
tvkallestimentotestata::tvkallestimentotestata(Target<TW9comAllestimento> PAllestimento)
    : FOBJAllestimento(std::move(PAllestimento)) {}

com::ComPtr<ivklistacategoria> tvkallestimentotestata::ListaCategorieVestizione() const {
    // The lock must come first and stay in a named local: it keeps the header alive while the
    // reference to its list is taken, and Inner aliases this same pointer. The resulting target is
    // weak again, so a list wrapper held by a caller does not prolong the header's life.
    const std::shared_ptr<TW9comAllestimento> allestimento = Allestimento();
    // The header keeps its dressing for its whole life.
    return com::MakeObject<TvkListaCategoria>(
        FOBJAllestimento.Inner(allestimento, &allestimento->Vestizione().ListaCategorie()));
}

const com::HandlerTable<tvkallestimentotestata>& tvkallestimentotestata::Handlers() {
    namespace M = ivkallestimentotestata_members;
    using W = tvkallestimentotestata&;
    using S = const std::string&;
    using I = std::int32_t;
    // Built once, on the first call, and shared by all wrappers; this works because the handlers
    // capture nothing and receive their wrapper as an argument. They are written inside this
    // member function because they use the private Allestimento() and FOBJAllestimento.
    static const com::HandlerTable<tvkallestimentotestata> table =
        com::HandlerTable<tvkallestimentotestata>(com::InterfaceTraits<ivkallestimentotestata>::Desc())
            .On<M::get_c_listino>([](W w) { return w.Allestimento()->c_listino(); })
            .On<M::put_c_listino>([](W w, S v) { w.Allestimento()->Setc_listino(v); })
            .On<M::get_dt_listino>([](W w) { return w.Allestimento()->dt_listino(); })
            .On<M::put_dt_listino>([](W w, double v) { w.Allestimento()->Setdt_listino(v); })
            .On<M::get_c_famiglia>([](W w) { return w.Allestimento()->c_famiglia(); })
            .On<M::put_c_famiglia>([](W w, S v) { w.Allestimento()->Setc_famiglia(v); })
            .On<M::get_c_modello>([](W w) { return w.Allestimento()->c_modello(); })
            .On<M::put_c_modello>([](W w, S v) { w.Allestimento()->Setc_modello(v); })
            .On<M::SetGriglia>([](W w, S griglia) { w.Allestimento()->SetGriglia(griglia); })
            .On<M::LeggiVestizione>([](W w) { w.Allestimento()->LeggiVestizione(); })
            .On<M::get_ListaCategorieVestizione>([](W w) { return w.ListaCategorieVestizione(); })
            .On<M::get_fg_a_catalogo>([](W w) { return w.Allestimento()->fg_a_catalogo(); })
            .On<M::put_fg_a_catalogo>([](W w, I v) { w.Allestimento()->Setfg_a_catalogo(v); })
            .On<M::get_fg_sconsigliati>([](W w) { return w.Allestimento()->fg_sconsigliati(); })
            .On<M::put_fg_sconsigliati>([](W w, I v) { w.Allestimento()->Setfg_sconsigliati(v); })
            .On<M::get_fg_non_producibili>([](W w) { return w.Allestimento()->fg_non_producibili(); })
            .On<M::put_fg_non_producibili>([](W w, I v) { w.Allestimento()->Setfg_non_producibili(v); })
            .On<M::get_fg_fuori_produzione>([](W w) { return w.Allestimento()->fg_fuori_produzione(); })
            .On<M::put_fg_fuori_produzione>([](W w, I v) { w.Allestimento()->Setfg_fuori_produzione(v); })
            .On<M::get_c_griglia_varianti>([](W w) { return w.Allestimento()->c_griglia_varianti(); })
            .On<M::SetVariabile>(
                [](W w, S variabile, S valore) { w.Allestimento()->SetVariabile(variabile, valore); })
            // The header's variables (made on first read), kept for the header's life.
            .On<M::get_ListaVariabili>([](W w) {
                const std::shared_ptr<TW9comAllestimento> allestimento = w.Allestimento();
                // Each read makes a new wrapper over the same list. No extra test is passed to
                // Inner, so validity rests on the header's alone; a list that could be replaced
                // while the header lives would need one.
                return com::MakeObject<tvklistavariabili>(
                    w.FOBJAllestimento.Inner(allestimento, &allestimento->variabili()));
            })
            .On<M::get_c_marchio>([](W w) { return w.Allestimento()->c_marchio(); })
            .On<M::put_c_marchio>([](W w, S v) { w.Allestimento()->Setc_marchio(v); });
    return table;
}
