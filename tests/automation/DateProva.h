#pragma once
// A configurator hub on the test catalogue (family F1, model M1, grid G1 with categories COL and
// MAN) with the delivery-date fixture's calendars and brand chain on plant S1 and warehouse M1,
// and four lead-time rules:
//   1  base, n_ordinamento 5, 10 days, delivery on Wednesday     (any item)
//   2  base, n_ordinamento 7, 5 days, no delivery weekday        (value BIA of group GCOL)
//   3  additional, 2 days                                        (category MAN)
//   4  additional, 3 days                                        (value ROS)
// The clock stands at the catalogue's day; orders leave on Friday 2024-03-01.
#include "automation/ConfiguratoreProva.h"
#include "automation/TVKKLGestioneDate.h"
#include "automation/TW9comElemento.h"
#include "automation/TW9comGestore.h"
#include "dressing/TW9comVestizione.h"
#include "dressing/TW9comVestizioneBase.h"
#include "platform/rtl/Clock.h"
#include "pricing/ConsegneProva.h"

#include <memory>
#include <string>

namespace dateprova {

struct MondoDate : configuratoreprova::MondoVestito {
    MondoDate() {
        consegne::Calendari(db_);
        consegne::Marchio(db_, "S1", "M1");
        db_.Exec(
            "INSERT INTO tab_lead_time_rivenditori (n_pk, n_ordinamento, c_categoria, c_gruppo_categoria, "
            "c_valore, gg_lead_time, fg_tipo, gg_consegna) VALUES "
            "(1, 5, '*', '*', '*', 10, 1, 3), (2, 7, '*', 'GCOL', 'BIA', 5, 1, 0), "
            "(3, 0, 'MAN', '*', '*', 2, 2, 0), (4, 0, '*', '*', 'ROS', 3, 2, 0)");
    }
    // A new element of ART, F1, M1 with its dressing read and COL chosen ("" keeps the default).
    std::shared_ptr<TW9comElemento> Elemento(const std::string& colore = "") {
        std::shared_ptr<TW9comElemento> e = hub->NuovoElemento();
        e->SetDatiArticolo("ART");
        e->Setc_famiglia("F1");
        e->Setc_modello("M1");
        e->LeggiVestizione();
        if (!colore.empty())
            e->Vestizione().ListaCategorie().GetDaCategoria("COL")->SetValoreImpostato(colore);
        return e;
    }
    // The hub's calculator for customer 7 of brand B1, leaving on 2024-03-01.
    TVKKLGestioneDate& Date() {
        TVKKLGestioneDate& date = *hub->OBJGestioneDate();
        date.Setc_cliente(7);
        date.Setc_marchio("B1");
        date.Setdt_partenza(consegne::Partenza);
        return date;
    }
    rtl::ScopedClock clock{vestizioneprova::Oggi()};
};

} // namespace dateprova
