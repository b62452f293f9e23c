/*
 * Serves a category group to automation, mostly by copying fields out of the cached record. The
 * titles of the nine value tables take a longer path: the text is read from the group and then
 * passed through the hub, which returns it in the user's language. Titles therefore need both the
 * group and the hub alive, while the other gets need the group alone. The numbered members share
 * two helpers that turn the table's number into an array position.
 */
#include "automation/tvkgruppocategoria.h"

#include "automation/TW9comGestore.h"
#include "core/CacheRecords.h"

using automation::Target;

// The hub is kept as a second target only for translating titles.
tvkgruppocategoria::tvkgruppocategoria(Target<TKLBFGruppoCategoria> PGruppoCategoria,
                                       Target<TW9comGestore> PGestore)
    : FOBJGruppoCategoria(std::move(PGruppoCategoria)), FOBJGestore(std::move(PGestore)) {}

// N counts from 1 as in the member names, while the array counts from 0: title 1 is element 0 and
// title 9 is element 8. N is used without a range check, so callers must stay within 1 to 9, as
// the constants in the table do.
std::string tvkgruppocategoria::ds_tab_valori(int N) const {
    // Held in a local so that the group, and the title inside it, stay alive while the hub
    // translates.
    const std::shared_ptr<TKLBFGruppoCategoria> gruppo = Gruppo();
    return FOBJGestore.Lock()->getds_valore_lingua(gruppo->ds_tab_valori[N - 1]);
}

// Uses the same shift from N to N - 1, but returns the stored number without asking the hub. The
// flag doesn't affect the title: ds_tab_valori answers for a table that is marked as not visible
// too.
std::int32_t tvkgruppocategoria::fg_tab_valori_visibile(int N) const {
    return Gruppo()->fg_tab_valori_visibile[N - 1];
}

// ds_gruppo_categoria is returned as the record has it; only the value table titles go through the
// hub.
const com::HandlerTable<tvkgruppocategoria>& tvkgruppocategoria::Handlers() {
    namespace M = ivkgruppocategoria_members;
    using W = tvkgruppocategoria&;
    // The entries for table 9 stand apart from those for 1 to 8, so a change to the numbered
    // members has to be made in both places.
    static const com::HandlerTable<tvkgruppocategoria> table =
        com::HandlerTable<tvkgruppocategoria>(com::InterfaceTraits<ivkgruppocategoria>::Desc())
            .On<M::get_c_gruppo_categoria>([](W w) { return w.Gruppo()->c_gruppo_categoria; })
            .On<M::get_ds_gruppo_categoria>([](W w) { return w.Gruppo()->ds_gruppo_categoria; })
            .On<M::get_fg_tipo_ricerca>([](W w) { return w.Gruppo()->fg_tipo_ricerca; })
            .On<M::get_fg_non_significativo_visibile>(
                [](W w) { return w.Gruppo()->fg_non_significativo_visibile; })
            .On<M::get_fg_fornitore_acquisto_visibile>(
                [](W w) { return w.Gruppo()->fg_fornitore_acquisto_visibile; })
            .On<M::get_fg_articolo_produttore_visibile>(
                [](W w) { return w.Gruppo()->fg_articolo_produttore_visibile; })
            .On<M::get_fg_tab_valori_1_visibile>([](W w) { return w.fg_tab_valori_visibile(1); })
            .On<M::get_fg_tab_valori_2_visibile>([](W w) { return w.fg_tab_valori_visibile(2); })
            .On<M::get_fg_tab_valori_3_visibile>([](W w) { return w.fg_tab_valori_visibile(3); })
            .On<M::get_fg_tab_valori_4_visibile>([](W w) { return w.fg_tab_valori_visibile(4); })
            .On<M::get_fg_tab_valori_5_visibile>([](W w) { return w.fg_tab_valori_visibile(5); })
            .On<M::get_fg_tab_valori_6_visibile>([](W w) { return w.fg_tab_valori_visibile(6); })
            .On<M::get_fg_tab_valori_7_visibile>([](W w) { return w.fg_tab_valori_visibile(7); })
            .On<M::get_fg_tab_valori_8_visibile>([](W w) { return w.fg_tab_valori_visibile(8); })
            .On<M::get_ds_tab_valori_1>([](W w) { return w.ds_tab_valori(1); })
            .On<M::get_ds_tab_valori_2>([](W w) { return w.ds_tab_valori(2); })
            .On<M::get_ds_tab_valori_3>([](W w) { return w.ds_tab_valori(3); })
            .On<M::get_ds_tab_valori_4>([](W w) { return w.ds_tab_valori(4); })
            .On<M::get_ds_tab_valori_5>([](W w) { return w.ds_tab_valori(5); })
            .On<M::get_ds_tab_valori_6>([](W w) { return w.ds_tab_valori(6); })
            .On<M::get_ds_tab_valori_7>([](W w) { return w.ds_tab_valori(7); })
            .On<M::get_ds_tab_valori_8>([](W w) { return w.ds_tab_valori(8); })
            .On<M::get_fg_colore_visibile>([](W w) { return w.Gruppo()->fg_colore_visibile; })
            .On<M::get_fg_immagine_visibile>([](W w) { return w.Gruppo()->fg_immagine_visibile; })
            .On<M::get_fg_tab_valori_9_visibile>([](W w) { return w.fg_tab_valori_visibile(9); })
            .On<M::get_ds_tab_valori_9>([](W w) { return w.ds_tab_valori(9); })
            .On<M::get_fg_valore_visibile>([](W w) { return w.Gruppo()->fg_valore_visibile; })
            .On<M::get_fg_articolo_commerciale_visibile>(
                [](W w) { return w.Gruppo()->fg_articolo_commerciale_visibile; });
    return table;
}
