#pragma once
// A configurator hub on a fresh database with a small catalogue: article ART (grid G1 per model,
// dimensions 600 x 720 x 560 on axes 0, 2, 1, unit MM, warehouse M1 of company 1), article ARTB
// (grid G2, neutral), the alias AL of ART with default family F1, the alias AS of ART whose
// family and model are "*", the warehouse code CM1 of ART on sheet S1 (validated; family F1,
// model M1, no value) and CM0 (not validated), positioning scripts P1 and P2, customer 7 of brand
// B1 with warehouse M2.
// MondoVestito adds the dressing catalogue of the dressing tests (family F1, model M1, grid G1
// with categories COL and MAN) and its rules.
#include "automation/TW9comElemento.h"
#include "automation/TW9comGestore.h"
#include "catalogue/RegoleSpecificaProva.h"
#include "catalogue/SchedeTecnicheProva.h"
#include "catalogue/TKLArticoli.h"
#include "core/CacheProva.h"
#include "dressing/VestizioneProva.h"

#include <memory>

namespace configuratoreprova {

// PConVestizione leaves out the grid row of COL under F1/M1, which the dressing catalogue of the
// dressing tests (vestizioneprova::ScriviCatalogo) writes with its own data.
inline void Catalogo(fixtures::TestDatabase& db, bool PConVestizione = false) {
    regoleprova::Magazzini(db);
    // The company parameter the family/model lists read (stored, so that reading it writes nothing).
    db.Insert("tab_valori_aziendali", {{"c_gruppo_utenti", "*"},
                                       {"c_programma", "*"},
                                       {"dato", "CONTROLLO SOLO ALIAS APERTO A LISTINO"},
                                       {"valore", "0"}});
    db.Exec(
        "INSERT INTO tab_griglia_varianti (c_griglia_variante, fg_costruzione_griglia, fg_griglia_neutra) "
        "VALUES ('G1', 0, 0), ('G2', 2, 1)");
    db.Exec("INSERT INTO famiglie (c_famiglia, ds_famiglia) VALUES ('F1', 'Cucine'), ('*', '(NEUTRA)')");
    db.Exec("INSERT INTO modelli (c_modello, ds_modello, annullato, n_ordinamento_mod) VALUES "
            "('M1', 'Moderno', 0, 1), ('M2', 'Classico', 0, 2), ('*', '(NEUTRO)', 0, 0)");
    db.Exec("INSERT INTO griglie_varianti_categoria (c_griglia_varianti, c_famiglia, c_modello, c_categoria) "
            "VALUES ('G1', 'F1', 'M2', 'COL'), ('G2', '*', '*', 'COL')");
    if (!PConVestizione)
        db.Exec(
            "INSERT INTO griglie_varianti_categoria (c_griglia_varianti, c_famiglia, c_modello, c_categoria) "
            "VALUES ('G1', 'F1', 'M1', 'COL')");
    const struct {
        const char* articolo;
        const char* griglia;
        int id;
    } articoli[] = {{"ART", "G1", 7}, {"ARTB", "G2", 17}};
    // The neutral sheet, the one of an element whose dressing computed none yet.
    db.Insert("schede_tecniche",
              {{"c_scheda", "*"}, {"c_famiglia", "*"}, {"c_modello", "*"}, {"n_categorie", 0}});
    db.Insert("schede_tecniche",
              {{"c_scheda", "S1"}, {"c_famiglia", "F1"}, {"c_modello", "M1"}, {"n_categorie", 0}});
    regoleprova::Regola(db, 0);
    regoleprova::Atomo(db, 0, 1);
    for (const auto& a : articoli) {
        db.Insert("art_generali", {{"c_articolo", a.articolo},
                                   {"c_magazzino", "M1"},
                                   {"c_griglia_varianti", a.griglia},
                                   {"c_categoria_preferenziale", "*"},
                                   {"c_categoria_preferenziale_1", "*"},
                                   {"c_tipologia_articolo", "BASI"},
                                   {"c_piano_codifica", "*"},
                                   {"ds_estesa", std::string("Base ") + a.articolo},
                                   {"ds_aggiuntiva", "60 cm"},
                                   {"fg_calcolo_prezzo_vendita", 1},
                                   {"fg_riga_ordine_in_esploso", 1},
                                   {"annullato", 0}});
        regoleprova::Riga(db, "art_gestionali", a.id, a.articolo, 0,
                          {{"c_griglia_magazzino", "*"},
                           {"c_um_tecnica", "PZ"},
                           {"c_um_stoccaggio", "PZ"},
                           {"c_um_dimensioni", "MM"},
                           {"SDim1Gs", "L"},
                           {"SDim2Gs", "A"},
                           {"SDim3Gs", "P"},
                           {"n_dim1", 600.0},
                           {"n_dim2", 720.0},
                           {"n_dim3", 560.0},
                           {"fg_coord_spaziale_1", 0},
                           {"fg_coord_spaziale_2", 2},
                           {"fg_coord_spaziale_3", 1}});
        regoleprova::Riga(db, "art_amministrativi", a.id + 1, a.articolo, 0);
        regoleprova::Riga(db, "art_spedizione", a.id + 2, a.articolo, 0);
    }
    db.Exec("INSERT INTO alias_articolo (c_articolo_alias, c_articolo, c_famiglia, c_modello) VALUES "
            "('AL', 'ART', 'F1', '*'), ('AS', 'ART', '*', '*')");
    db.Exec("INSERT INTO art_codici_magazzino_scheda (c_articolo, c_scheda, c_codice_magazzino, ds_estesa, "
            "ds_aggiuntiva, fg_convalidato) VALUES ('ART', 'S1', 'CM1', 'Base bianca', 'L 600', 1), "
            "('ART', 'S2', 'CM0', 'Base nera', '', 0)");
    db.Exec("INSERT INTO tab_scripting (c_script, script, c_elemento) VALUES ('P1', 'x = 1', 'E1'), "
            "('P2', 'y = 2', 'E2')");
    db.Exec("INSERT INTO clienti (c_nome, c_marchio, c_magazzino_cliente) VALUES (7, 'B1', 'M2')");
}

// The objects of one test (a fault sweep makes one afresh for every run).
class Mondo : public cachetest::CacheWorld {
public:
    explicit Mondo(bool PConVestizione = false) {
        Catalogo(db_, PConVestizione);
        hub = std::make_unique<TW9comGestore>(Manager());
    }
    // A new element of ART, family F1, model M1, dressed (LeggiVestizione) when asked.
    std::shared_ptr<TW9comElemento> ElementoArt(bool PVestito) {
        auto e = hub->NuovoElemento();
        e->SetDatiArticolo("ART");
        e->Setc_famiglia("F1");
        e->Setc_modello("M1");
        if (PVestito) e->LeggiVestizione();
        return e;
    }
    std::unique_ptr<TW9comGestore> hub;
};

// The same with the dressing catalogue and its rules, the sheet numerator and the model
// descriptions of new sheets.
struct MondoVestito : Mondo {
    MondoVestito() : Mondo(true) {
        vestizioneprova::ScriviCatalogo(db_);
        vestizioneprova::ScriviRegole(db_);
        schedeprova::NumeratoreSCT(db_, 0);
        schedeprova::ModelliDescrizione(db_, "@c_famiglia", "", "@c_modello");
        // The article views associate new sheets with their article, as in the library.
        TKLArticoliBase vista(Manager());
    }
};

} // namespace configuratoreprova
