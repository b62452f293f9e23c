#pragma once
// Rows of the article-rule tests: rules, atoms, conditions and the managed,
// administrative and shipping rows of articles.
#include "fixtures/TestDatabase.h"
#include "platform/rtl/Variant.h"

#include <string>
#include <utility>
#include <vector>

namespace regoleprova {

using Colonne = std::vector<std::pair<std::string, rtl::Variant>>;

// A rule with its priority.
inline void Regola(fixtures::TestDatabase& db, int n, int priorita = 0) {
    db.Insert(
        "art_regola_testa",
        {{"n_regola", n}, {"ds_regola", "Regola " + std::to_string(n)}, {"n_priorita_regola", priorita}});
}

// An atom of rule n: every key column "*", limits 0 (any dimension), plus the given columns.
inline void Atomo(fixtures::TestDatabase& db, int n, int atomo, const Colonne& colonne = {}) {
    Colonne riga{{"n_regola", n}, {"n_regola_atomica", atomo}};
    riga.insert(riga.end(), colonne.begin(), colonne.end());
    db.Insert("art_regola_atomi_testa", riga);
}

// A condition of an atom on one category value.
inline void Condizione(fixtures::TestDatabase& db, int n, int atomo, const std::string& categoria,
                       const std::string& valore, int fg_operatore_not = 0) {
    db.Insert("art_regola_atomi_riga", {{"n_regola", n},
                                        {"n_regola_atomica", atomo},
                                        {"c_categoria", categoria},
                                        {"c_valore", valore},
                                        {"fg_operatore_not", fg_operatore_not}});
}

// A row of art_gestionali, art_amministrativi or art_spedizione of article c_articolo.
inline void Riga(fixtures::TestDatabase& db, const std::string& tabella, int id,
                 const std::string& c_articolo, int n_regola, const Colonne& colonne = {}) {
    Colonne riga{{"n_id_interno", id}, {"c_articolo", c_articolo}, {"n_regola", n_regola}};
    riga.insert(riga.end(), colonne.begin(), colonne.end());
    db.Insert(tabella, riga);
}

// An article of general data with a variant grid.
inline void Articolo(fixtures::TestDatabase& db, const std::string& c_articolo,
                     const std::string& griglia = "G1") {
    db.Insert("art_generali", {{"c_articolo", c_articolo},
                               {"c_griglia_varianti", griglia},
                               {"c_categoria_preferenziale", "*"},
                               {"c_categoria_preferenziale_1", "*"},
                               {"c_tipologia_articolo", "*"}});
}

// Warehouse M1 of company 1 and M2 of company 2.
inline void Magazzini(fixtures::TestDatabase& db) {
    db.Exec(
        "INSERT INTO tab_stabilimento (c_stabilimento, c_ditta_appartenenza) VALUES ('S1', 1), ('S2', 2)");
    db.Exec("INSERT INTO tab_magazzini (c_magazzino, c_stabilimento) VALUES ('M1', 'S1'), ('M2', 'S2')");
}

} // namespace regoleprova
