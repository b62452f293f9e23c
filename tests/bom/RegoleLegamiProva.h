#pragma once
// Rows of the link rules (IEV, IED, IEM, VC, RS) and technical sheets in memory, for the
// tests of the link rule families.
#include "catalogue/TKLdmSchedaTecnica.h"
#include "fixtures/TestDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace legamiprova {

// Values the atoms name (the rule queries join them): significant values, the
// non-significant SCURO and the technical TSCURI covering NER and GRI. Grid G1 of F1 / M1
// maps, for category COL, ANTRACITE and FUMO to SCURO.
inline void Valori(fixtures::TestDatabase& db) {
    db.Exec("INSERT INTO valori (c_gruppo_categoria, c_valore, fg_significativo, fg_tecnico) VALUES "
            "('*', '*', 1, 0), ('COLORI', '*', 1, 0), ('COLORI', 'ROS', 1, 0), ('COLORI', 'NER', 1, 0), "
            "('COLORI', 'BIA', 1, 0), ('COLORI', 'GRI', 1, 0), ('COLORI', 'ANTRACITE', 1, 0), "
            "('COLORI', 'SCURO', 0, 0), ('COLORI', 'TSCURI', 0, 1), ('MANIGLIE', '*', 1, 0), "
            "('MANIGLIE', 'M01', 1, 0), ('MANIGLIE', 'M02', 1, 0), ('LEGNI', 'ROS', 1, 0)");
    db.Exec("INSERT INTO varianti_generali_tecniche (c_gruppo_categoria_tecnico, c_valore_tecnico, "
            "c_gruppo_categoria, c_valore) VALUES ('COLORI', 'TSCURI', 'COLORI', 'NER'), "
            "('COLORI', 'TSCURI', 'COLORI', 'GRI')");
    db.Exec("INSERT INTO griglie_varianti (c_griglia_varianti, c_famiglia, c_modello, c_categoria, c_valore, "
            "c_elenco_varianti) VALUES ('G1', 'F1', 'M1', 'COL', 'SCURO', 5)");
    db.Exec("INSERT INTO varianti_generali (c_elenco_varianti, c_gruppo_categoria, c_valore) VALUES "
            "(5, 'COLORI', 'ANTRACITE'), (5, 'COLORI', 'FUMO')");
}

// An atomic rule of an IEV rule.
struct TestaIEV {
    int n_inc_esc = 0;
    int n_inc_esc_atomica = 0;
    int fg_inclus_esclus = 1;
    int gruppo_inclus_esclus = 0;
    const char* c_famiglia = "*";
    const char* c_modello = "*";
    int fg_stesso_valore = 0;
    int fg_su_altri_modelli = 0;
    int fg_radice = 0;
};

inline void AddTestaIEV(fixtures::TestDatabase& db, const TestaIEV& t) {
    db.Insert("inc_esc_legami_riga", {{"n_inc_esc", t.n_inc_esc},
                                      {"n_inc_esc_atomica", t.n_inc_esc_atomica},
                                      {"gruppo_inclus_esclus", t.gruppo_inclus_esclus}});
    db.Insert("inc_esc_legami_atomi_testa", {{"n_inc_esc_atomica", t.n_inc_esc_atomica},
                                             {"c_famiglia_inclusione", t.c_famiglia},
                                             {"c_modello_inclusione", t.c_modello},
                                             {"fg_inclus_esclus", t.fg_inclus_esclus},
                                             {"fg_stesso_valore", t.fg_stesso_valore},
                                             {"fg_su_altri_modelli", t.fg_su_altri_modelli},
                                             {"fg_radice", t.fg_radice}});
}

inline void AddAtomoIEV(fixtures::TestDatabase& db, int n_atomica, const char* categoria, const char* gruppo,
                        const char* valore, int fg_operatore_not = 0) {
    db.Insert("inc_esc_legami_atomi_riga", {{"n_inc_esc_atomica", n_atomica},
                                            {"c_categoria", categoria},
                                            {"c_gruppo_categoria", gruppo},
                                            {"c_valore", valore},
                                            {"fg_operatore_not", fg_operatore_not}});
}

// A category value of a sheet.
struct Voce {
    const char* categoria;
    const char* gruppo;
    const char* valore;
};

// A sheet in memory of a family and model with these values.
inline std::unique_ptr<TKLdmSchedaTecnica> Scheda(TKLGestoreConnessioni* gestore, const char* famiglia,
                                                  const char* modello, const std::vector<Voce>& voci) {
    auto scheda = std::make_unique<TKLdmSchedaTecnica>(gestore);
    scheda->SetFamiglia(famiglia);
    scheda->SetModello(modello);
    for (const Voce& v : voci)
        scheda->SchedaTecnicaCategorie().AddValore(v.categoria, v.gruppo, v.valore);
    return scheda;
}

} // namespace legamiprova
