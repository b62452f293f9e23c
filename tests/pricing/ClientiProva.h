#pragma once
// The minimal pricing fixture (pricing/ReperimentoProva.h) with the customer modules' data:
//   TEV  custom group GCOL; custom delta points of RED on sheet S1 (with HDL H1, TOP OAK, COL
//        RED: 10, 20, 60 in the current slot, average 30) and one row whose second value the
//        sheet lacks (not counted);
//   DUR  ART1 priced by a fixed price of 777 from 2024-01-01;
//   HOX  ART1 in sales line LV1, customer 7's primary list P1, bands from category HDL (H1)
//        then COL (RED), a price of 555 in EUR from 2024-01-01;
//   WUV  one scheme S10 of 333 for every article, list, customer and brand from 2024-01-01.
// Each module is reached only by its customer code; the search date is 2024-03-01.
#include "core/TKLGesDatiAziendali.h"
#include "pricing/ReperimentoProva.h"

#include <cstdio>
#include <string>

namespace clientiprova {

using reperimentoprova::Parametro;

// A date as the schema stores it.
inline std::string Giorno(int anno, int mese, int giorno) {
    char testo[32];
    std::snprintf(testo, sizeof testo, "%04d-%02d-%02d 00:00:00.000", anno, mese, giorno);
    return testo;
}

inline void DatiTEV(fixtures::TestDatabase& db) {
    Parametro(db, "GRUPPO CATEGORIA CUSTOM", "GCOL");
    const struct {
        const char* categoria1;
        const char* valore1;
        double punti;
    } righe[] = {{"HDL", "H1", 10}, {"TOP", "OAK", 20}, {"COL", "RED", 60}, {"HDL", "H2", 1000}};
    for (const auto& r : righe)
        db.Insert("delta_punti_cst", {{"c_listino", "L1"},
                                      {"c_famiglia", "F1"},
                                      {"c_modello", "MD1"},
                                      {"c_articolo", "ART1"},
                                      {"c_gruppo_categoria", "GCOL"},
                                      {"c_valore", "RED"},
                                      {"c_categoria1", r.categoria1},
                                      {"c_valore1", r.valore1},
                                      {"n_dp_attuale", r.punti}});
}

inline void DatiDUR(fixtures::TestDatabase& db) {
    db.Exec("UPDATE art_generali SET fg_tipo_prezzo_cliente = 1 WHERE c_articolo = 'ART1'");
    db.Insert("vk_prezzi_fissi",
              {{"c_articolo", "ART1"}, {"dt_inizio_validita", Giorno(2024, 1, 1)}, {"prezzo", 777.0}});
}

inline void DatiHOX(fixtures::TestDatabase& db) {
    Parametro(db, "HOX CALCOLO PREZZI ESTERNO", "1");
    db.Insert("HOXart_generali", {{"c_articolo", "ART1"}, {"c_linea_vendita_hox", "LV1"}});
    db.Insert("HOXclienti_listini",
              {{"c_nome_cl", 7}, {"c_linea_vendita_cl", "LV1"}, {"c_listino_cl", "P1"}});
    db.Insert("HOXfasce_prezzo_articolo",
              {{"c_articolo", "ART1"}, {"c_categoria", "COL"}, {"n_ordinamento_esp", 2}});
    db.Insert("HOXfasce_prezzo_articolo",
              {{"c_articolo", "ART1"}, {"c_categoria", "HDL"}, {"n_ordinamento_esp", 1}});
    db.Insert("HOXlistini_ebs", {{"c_articolo_lebs", "ART1"},
                                 {"c_listino_primario_lebs", "P1"},
                                 {"c_fascia_prezzo_1_lebs", "H1"},
                                 {"c_fascia_prezzo_2_lebs", "RED"},
                                 {"dt_inizio_validita_lebs", Giorno(2024, 1, 1)},
                                 {"importo_lebs", 555.0},
                                 {"c_valuta_lebs", "EUR"}});
}

inline void DatiWUV(fixtures::TestDatabase& db) {
    db.Insert("WUVOAALSTWUVO",
              {{"c_schema_prezzi", "S10"}, {"dt_inizio_validita", Giorno(2024, 1, 1)}, {"n_importo", 333.0}});
}

// The fixture with every module's data, customer 7, installation code "STD".
class MondoClienti : public reperimentoprova::MondoListino {
public:
    MondoClienti() {
        DatiTEV(db_);
        DatiDUR(db_);
        DatiHOX(db_);
        DatiWUV(db_);
        prezzo.SetCliente(7);
        Cliente("STD");
        Statements();
    }
    void Cliente(const std::string& codice) {
        Manager()->KLGesDatiAziendali()->ClienteInstallazione = codice;
    }
};

} // namespace clientiprova
