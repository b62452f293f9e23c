/*
 * Writes the rows of a rule into the test database and fills the sheet list that rules are tried
 * against. A rule is a link row and a head row, both taken from one Testa, while its conditions
 * are rows of their own that know the head by n_inc_esc_atomica alone. A test therefore has to
 * repeat that number in the head and in its atoms. Value rules and dimension rules go to separate
 * tables, although the same Testa describes both.
 */
#pragma once
// Rows of numbered value and dimension rules for the tests of the rule managers.
#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "fixtures/TestDatabase.h"

#include <string>
#include <vector>

namespace regoletest {

// A head of a value rule (inc_esc_varianti_*) or of a dimension rule (inc_esc_dim_*), and
// its link to rule n_inc_esc. A null date is an open one.
struct Testa {
    // Goes to the link row only; the head and its atoms are tied together by n_inc_esc_atomica.
    int n_inc_esc = 0;
    int n_inc_esc_atomica = 0;
    int fg_inclus_esclus = 1;
    int gruppo_inclus_esclus = 0; // value rules only
    const char* c_famiglia = "*";
    const char* c_modello = "*";
    const char* c_articolo = "*";
    const char* c_griglia_varianti = "*";
    const char* c_listino = "*"; // value rules only
    const char* dt_inizio_validita = nullptr;
    const char* dt_fine_validita = nullptr;
};

// The pointer is tested first, so an open date is stored as an empty Variant. An empty string is
// not null and would go in as text.
inline rtl::Variant DataOppureNull(const char* data) {
    return data == nullptr ? rtl::Variant() : rtl::Variant(data);
}

// gruppo_inclus_esclus belongs to the link row, not to the head. The conditions are left to
// AddAtomoValori, called with the same n_inc_esc_atomica.
inline void AddTestaValori(fixtures::TestDatabase& db, const Testa& t) {
    db.Insert("inc_esc_varianti_riga_val", {{"n_inc_esc", t.n_inc_esc},
                                            {"n_inc_esc_atomica", t.n_inc_esc_atomica},
                                            {"gruppo_inclus_esclus", t.gruppo_inclus_esclus}});
    // Family and model carry the suffix _inclusione in this table, unlike the dimension heads
    // below.
    db.Insert("inc_esc_varianti_atomi_testa_val",
              {{"n_inc_esc_atomica", t.n_inc_esc_atomica},
               {"c_famiglia_inclusione", t.c_famiglia},
               {"c_modello_inclusione", t.c_modello},
               {"fg_inclus_esclus", t.fg_inclus_esclus},
               {"c_listino", t.c_listino},
               {"c_articolo", t.c_articolo},
               {"c_griglia_varianti", t.c_griglia_varianti},
               {"dt_inizio_validita", DataOppureNull(t.dt_inizio_validita)},
               {"dt_fine_validita", DataOppureNull(t.dt_fine_validita)}});
}

// One call writes one condition; a head with several needs a call for each, all with its number.
inline void AddAtomoValori(fixtures::TestDatabase& db, int n_inc_esc_atomica, const char* c_categoria,
                           const char* c_gruppo_categoria, const char* c_valore, int fg_operatore_not = 0) {
    db.Insert("inc_esc_varianti_atomi_riga_val", {{"n_inc_esc_atomica", n_inc_esc_atomica},
                                                  {"c_categoria", c_categoria},
                                                  {"c_gruppo_categoria", c_gruppo_categoria},
                                                  {"c_valore", c_valore},
                                                  {"fg_operatore_not", fg_operatore_not}});
}

// gruppo_inclus_esclus and c_listino are not written here, so setting them on a Testa changes
// nothing for a dimension rule.
inline void AddTestaDimensioni(fixtures::TestDatabase& db, const Testa& t) {
    db.Insert("inc_esc_dim_riga_val",
              {{"n_inc_esc", t.n_inc_esc}, {"n_inc_esc_atomica", t.n_inc_esc_atomica}});
    db.Insert("inc_esc_dim_atomi_testa_val", {{"n_inc_esc_atomica", t.n_inc_esc_atomica},
                                              {"c_famiglia", t.c_famiglia},
                                              {"c_modello", t.c_modello},
                                              {"fg_inclus_esclus", t.fg_inclus_esclus},
                                              {"c_articolo", t.c_articolo},
                                              {"c_griglia_varianti", t.c_griglia_varianti},
                                              {"dt_inizio_validita", DataOppureNull(t.dt_inizio_validita)},
                                              {"dt_fine_validita", DataOppureNull(t.dt_fine_validita)}});
}

// The caller numbers the rows of a head through n_progressivo; nothing is counted here.
inline void AddAtomoDimensioni(fixtures::TestDatabase& db, int n_inc_esc_atomica, int n_progressivo,
                               int fg_tipo_dimensione, int fg_tipo_operatore, double n_dim) {
    db.Insert("inc_esc_dim_atomi_riga_val", {{"n_inc_esc_atomica", n_inc_esc_atomica},
                                             {"n_progressivo", n_progressivo},
                                             {"fg_tipo_dimensione", fg_tipo_dimensione},
                                             {"fg_tipo_operatore", fg_tipo_operatore},
                                             {"n_dim", n_dim}});
}

// A sheet value: category, group, value, its non-significant value and further
// non-significant values packed as the sheet readers give them (10 characters each).
struct Voce {
    const char* c_categoria;
    const char* c_gruppo_categoria;
    const char* c_valore;
    const char* ns = "";
    const char* lista_ns = "";
};

// LiberaOggetti comes before the first AddValore, so one list can be refilled from case to case.
inline void RiempiScheda(TKLListaSchedaTecnicaCategorie& lista, const std::vector<Voce>& voci) {
    lista.LiberaOggetti();
    for (const Voce& v : voci) {
        TKLSchedaTecnicaCategorie* voce = lista.AddValore(v.c_categoria, v.c_gruppo_categoria, v.c_valore);
        voce->ValoreNS = v.ns;
        // Two further values make a text of 20 characters, ten for each; the default is an empty
        // text, which is passed on as well.
        voce->CaricaListaNS(v.lista_ns);
    }
}

} // namespace regoletest
