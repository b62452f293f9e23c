#pragma once
// A configurator hub on a fresh copy of the demo database, whose price lists price the kitchen's
// base cabinet BASE60 (family CUCINA, model ALBA; 600 x 580 x 720 on x, y, z). What the demo rows
// give, worked by hand (price list PUB2026, euro, coefficient 1.13, rounding to one decimal):
//   the standard dressing (doors BIANCO, carcass BIANCO, handle B128): 400 + 12 points = 412,
//     412 x 1.13 = 465.56, 465.6 euro; customer 1001 of brand CD rounds up to 466;
//   with the walnut door (15 % of 412 = 61.8, rounded half to even 62): 474 points, 535.62, 535.6;
//   before the 2026 release (past slot 1): 380 + 12 = 392 points, 442.96, 443;
//   a width of 800 mm adds 200 x 0.2 = 40 points: 452 points, 510.76, 510.8;
//   price list CH2026 (francs, no coefficient): 450 + 12 = 462 francs.
#include "automation/TW9comElemento.h"
#include "automation/TW9comGestore.h"
#include "automation/TW9comPrezzi.h"
#include "core/CacheProva.h"
#include "dressing/TW9comVestizione.h"
#include "platform/data/sqlite/SchemaBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace prezziprova {

class MondoPrezzi : public cachetest::CacheWorld {
public:
    MondoPrezzi() {
        data::sqlite::ApplyDataFolder(db_.Connection(), fixtures::SchemaFolder() + "/demo");
        // The company's currencies, as a connect reads them.
        company_.Init();
        hub = std::make_unique<TW9comGestore>(Manager());
    }

    // A new element of the base cabinet, dressed, to be priced in a price list and currency.
    std::shared_ptr<TW9comElemento> Mobile(const std::string& Pc_listino = "PUB2026",
                                           const std::string& Pc_valuta = "EUR") {
        std::shared_ptr<TW9comElemento> e = hub->NuovoElemento();
        e->SetDatiArticolo("BASE60");
        e->Setc_famiglia("CUCINA");
        e->Setc_modello("ALBA");
        e->LeggiVestizione();
        e->OBJPrezzi().Listino().SetListino(Pc_listino);
        e->OBJPrezzi().Listino().SetValuta(Pc_valuta);
        return e;
    }
    // Chooses a value of a category of the element's dressing.
    static void Scegli(TW9comElemento& e, const std::string& Pc_categoria, const std::string& Pc_valore) {
        TW9comListaCategorie& categorie = e.Vestizione().ListaCategorie();
        for (int i = 0; i < categorie.Count(); ++i)
            if (categorie.GetCategoria(i)->c_categoria() == Pc_categoria) {
                categorie.GetCategoria(i)->SetValoreImpostato(Pc_valore);
                return;
            }
        ADD_FAILURE() << "no category " << Pc_categoria;
    }
    // The element's price (CalcolaPrezzo as the automation layer calls it).
    static double Prezzo(TW9comElemento& e) {
        e.CalcolaPrezzo("*", "*", nullptr);
        return e.OBJPrezzi().n_prezzo_listino();
    }

    std::unique_ptr<TW9comGestore> hub;
};

} // namespace prezziprova
