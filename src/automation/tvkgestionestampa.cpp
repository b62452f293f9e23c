/*
 * Opens the hub's print manager to automation: callers set what is being printed, then ask which
 * categories, variants and articles to print. Settings and added variants go straight into the
 * manager and none stay in the wrapper, so two wrappers over one manager see each other's changes.
 * An answer about a variant comes back as a shared object and passes through Avvolgi, which puts
 * it into a tvkvariantedastampare whose gets read the print style. Answers about categories and
 * articles are returned directly.
 */
#include "automation/tvkgestionestampa.h"

#include "automation/TKLGestioneStampa.h"

using automation::Target;

tvkgestionestampa::tvkgestionestampa(Target<TKLGestioneStampa> PGestioneStampa)
    : FOBJGestioneStampa(std::move(PGestioneStampa)) {}

// A get and its put are two entries over one property of the manager. The put's parameter type has
// to suit the setter: c_documento and fg_gestione take a 32-bit number, fg_allestimento a bool,
// the others text.
const com::HandlerTable<tvkgestionestampa>& tvkgestionestampa::Handlers() {
    namespace M = ivkgestionestampa_members;
    using W = tvkgestionestampa&;
    using S = const std::string&;
    using I = std::int32_t;
    // An answer in a new wrapper.
    constexpr auto avvolgi = &tvkvariantedastampare::Avvolgi;
    // The lambdas use avvolgi without capturing it, which works because it is constexpr: a call
    // through a constant pointer needs no copy of the local. As an ordinary local variable it
    // would have to be captured by each lambda that wraps an answer.
    static const com::HandlerTable<tvkgestionestampa> table =
        com::HandlerTable<tvkgestionestampa>(com::InterfaceTraits<ivkgestionestampa>::Desc())
            .On<M::get_c_articolo>([](W w) { return w.Gestione()->c_articolo(); })
            .On<M::put_c_articolo>([](W w, S v) { w.Gestione()->Setc_articolo(v); })
            .On<M::get_c_articolo_alias>([](W w) { return w.Gestione()->c_articolo_alias(); })
            .On<M::put_c_articolo_alias>([](W w, S v) { w.Gestione()->Setc_articolo_alias(v); })
            .On<M::get_c_famiglia>([](W w) { return w.Gestione()->c_famiglia(); })
            .On<M::put_c_famiglia>([](W w, S v) { w.Gestione()->Setc_famiglia(v); })
            .On<M::get_c_modello>([](W w) { return w.Gestione()->c_modello(); })
            .On<M::put_c_modello>([](W w, S v) { w.Gestione()->Setc_modello(v); })
            .On<M::get_c_documento>([](W w) { return w.Gestione()->c_documento(); })
            .On<M::put_c_documento>([](W w, I v) { w.Gestione()->Setc_documento(v); })
            .On<M::get_nome_report>([](W w) { return w.Gestione()->nome_report(); })
            .On<M::put_nome_report>([](W w, S v) { w.Gestione()->Setnome_report(v); })
            .On<M::get_fg_gestione>([](W w) { return w.Gestione()->fg_gestione(); })
            .On<M::put_fg_gestione>([](W w, I v) { w.Gestione()->Setfg_gestione(v); })
            .On<M::CategoriaDaStampare>(
                [](W w, S categoria) { return w.Gestione()->CategoriaDaStampare(categoria); })
            .On<M::VarianteDaStampare>([](W w, S categoria, S gruppo, S valore) {
                // If the manager has no answer, the caller receives null instead of a wrapper and
                // has to test for that before reading a style.
                return avvolgi(w.Gestione()->VarianteDaStampare(categoria, gruppo, valore));
            })
            .On<M::get_fg_allestimento>([](W w) { return w.Gestione()->fg_allestimento(); })
            .On<M::put_fg_allestimento>([](W w, bool v) { w.Gestione()->Setfg_allestimento(v); })
            .On<M::AddVarianteAllestimento>([](W w, S famiglia, S modello, S categoria, S gruppo, S valore) {
                // Five strings in a row: the compiler can't notice two of them swapped, so keep
                // the order famiglia, modello, categoria, gruppo, valore. The variant queries take
                // only the last three.
                w.Gestione()->AddVarianteAllestimento(famiglia, modello, categoria, gruppo, valore);
            })
            .On<M::VarianteDaStampareEstesa>(
                [](W w, bool manuale, bool sovrapprezzo, S categoria, S gruppo, S valore) {
                    // manuale is a bool here but a 32-bit number in the two Nuova forms below. The
                    // two types convert silently, so a call moved between the forms still compiles
                    // but can lose its value: 2 passed as a bool becomes true, which reads back as
                    // 1.
                    return avvolgi(w.Gestione()->VarianteDaStampareEstesa(manuale, sovrapprezzo, categoria,
                                                                          gruppo, valore));
                })
            .On<M::ResetAllestimento>([](W w) { w.Gestione()->ResetAllestimento(); })
            .On<M::VarianteDaStampareEstesaNuova>(
                [](W w, I manuale, bool sovrapprezzo, S categoria, S gruppo, S valore) {
                    return avvolgi(w.Gestione()->VarianteDaStampareEstesaNuova(manuale, sovrapprezzo,
                                                                               categoria, gruppo, valore));
                })
            .On<M::AddVarianteDaStampareTopLevel>([](W w, S categoria, S gruppo, S valore) {
                w.Gestione()->AddVarianteDaStampareTopLevel(categoria, gruppo, valore);
            })
            .On<M::VarianteDaStampareEstesaNuova_1>([](W w, I manuale, bool sovrapprezzo, bool vostroDisegno,
                                                       I livello, S categoria, S gruppo, S valore) {
                // vostroDisegno and livello stand between sovrapprezzo and the three strings, so
                // arguments written for the shorter form don't line up by position.
                return avvolgi(w.Gestione()->VarianteDaStampareEstesaNuova_1(
                    manuale, sovrapprezzo, vostroDisegno, livello, categoria, gruppo, valore));
            })
            .On<M::ArticoloDaStampareEstesaNuova_1>(
                [](W w, I stato, bool conVarianti, bool vostroDisegno, I livello) {
                    // Asks about the article as a whole and so takes no category, group or value.
                    // The result is no variant answer and goes out without avvolgi.
                    return w.Gestione()->ArticoloDaStampareEstesaNuova_1(stato, conVarianti, vostroDisegno,
                                                                         livello);
                })
            .On<M::ResetVarianteDaStampareTopLevel>(
                [](W w) { w.Gestione()->ResetVarianteDaStampareTopLevel(); });
    return table;
}

tvkvariantedastampare::tvkvariantedastampare(Target<TKLVarianteDaStampare> PVarianteDaStampare)
    : FOBJVarianteDaStampare(std::move(PVarianteDaStampare)) {}

// Static, so that the manager's handlers can call it without having an answer wrapper at hand. Two
// queries that yield the same answer still give two separate objects, so comparing wrappers says
// nothing about the answers behind them.
com::ComPtr<ivkvariantedastampare>
tvkvariantedastampare::Avvolgi(const std::shared_ptr<TKLVarianteDaStampare>& PVariante) {
    // Without this test a missing answer would reach the caller as a wrapper that looks usable but
    // has nothing behind it.
    if (!PVariante) return {};
    // The target doesn't keep the answer alive: once the shared_ptr of the query is gone, the
    // wrapper depends on the manager still holding it.
    return com::MakeObject<tvkvariantedastampare>(Target<TKLVarianteDaStampare>(PVariante));
}

// get_n_punti_testo reads n_pti_testo(), the one entry where the two names differ. A colour takes
// three separate reads, for r, g and b.
const com::HandlerTable<tvkvariantedastampare>& tvkvariantedastampare::Handlers() {
    namespace M = ivkvariantedastampare_members;
    using W = tvkvariantedastampare&;
    // The style gets answer whatever fg_da_stampare says, so the caller has to check that flag
    // itself before printing.
    static const com::HandlerTable<tvkvariantedastampare> table =
        com::HandlerTable<tvkvariantedastampare>(com::InterfaceTraits<ivkvariantedastampare>::Desc())
            .On<M::get_fg_da_stampare>([](W w) { return w.Variante()->fg_da_stampare(); })
            .On<M::get_fg_grassetto>([](W w) { return w.Variante()->fg_grassetto(); })
            .On<M::get_fg_corsivo>([](W w) { return w.Variante()->fg_corsivo(); })
            .On<M::get_fg_riquadro>([](W w) { return w.Variante()->fg_riquadro(); })
            .On<M::get_n_punti_testo>([](W w) { return w.Variante()->n_pti_testo(); })
            .On<M::get_fg_oggetto_grafico>([](W w) { return w.Variante()->fg_oggetto_grafico(); })
            .On<M::get_colore_sfondo_r>([](W w) { return w.Variante()->colore_sfondo_r(); })
            .On<M::get_colore_sfondo_g>([](W w) { return w.Variante()->colore_sfondo_g(); })
            .On<M::get_colore_sfondo_b>([](W w) { return w.Variante()->colore_sfondo_b(); })
            .On<M::get_colore_testo_r>([](W w) { return w.Variante()->colore_testo_r(); })
            .On<M::get_colore_testo_g>([](W w) { return w.Variante()->colore_testo_g(); })
            .On<M::get_colore_testo_b>([](W w) { return w.Variante()->colore_testo_b(); })
            .On<M::get_fg_sottolineato>([](W w) { return w.Variante()->fg_sottolineato(); })
            .On<M::get_fg_ombreggiatura>([](W w) { return w.Variante()->fg_ombreggiatura(); })
            .On<M::get_fg_testo_valore>([](W w) { return w.Variante()->fg_testo_valore(); });
    return table;
}
