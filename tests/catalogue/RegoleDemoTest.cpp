// The demo catalogue's article rules, conversion factor and custom table give what
// their comments in schema/demo say.
#include "catalogue/SchedeTecnicheProva.h"
#include "catalogue/TKLArticoli.h"
#include "catalogue/TKLTabPersTipologiaArticoliBase.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/sqlite/SchemaBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RegoleDemo : public ::testing::Test {
protected:
    RegoleDemo() {
        data::sqlite::ApplyDataFolder(db.Connection(), fixtures::SchemaFolder() + "/demo");
        gestore = std::make_unique<schedeprova::Gestore>(db);
    }
    TKLGestoreConnessioni* Manager() { return gestore->gestore.get(); }

    // A demo sheet as the article sees it.
    std::unique_ptr<TKLdmSchedaTecnica> Scheda(const std::string& articolo, const std::string& codice) {
        auto s = std::make_unique<TKLdmSchedaTecnica>(Manager());
        s->SetScheda(codice);
        EXPECT_TRUE(s->CercaSchedaTecnicaConNonSignificativi(articolo));
        return s;
    }

    // The managed id chosen for a demo article and sheet in a warehouse.
    int Gestionale(TKLArticoliBase& vista, const std::string& articolo, const std::string& codice,
                   const std::string& magazzino) {
        vista.LeggiRegoleSpecificazione(false, articolo, nullptr, "", "", "", true, true);
        int g = -1, a = -1, s = -1;
        EXPECT_TRUE(vista.CercaIdInterni(magazzino, articolo, *Scheda(articolo, codice), true, true, g, a, s))
            << vista.GetMessaggio();
        EXPECT_GT(a, 0);
        EXPECT_GT(s, 0);
        return g;
    }

    cachetest::InterpreterPath interprete;
    fixtures::TestDatabase db;
    std::unique_ptr<schedeprova::Gestore> gestore;
};

TEST_F(RegoleDemo, WoodenDoorsInTheKitchenWarehouseAndWideBasesHaveTheirOwnManagedRows) {
    TKLArticoliBase vista(Manager());
    EXPECT_EQ(Gestionale(vista, "BASE60", "00000001", "MC01"), 101); // ROVERE
    EXPECT_EQ(Gestionale(vista, "BASE60", "00000001", "MP01"), 102);
    EXPECT_EQ(Gestionale(vista, "BASE60", "00000003", "MC01"), 102); // GRAFITE
    EXPECT_EQ(Gestionale(vista, "BASE90", "00000002", "MP01"), 111); // 900 mm
    EXPECT_EQ(Gestionale(vista, "BASE90", "00000001", "MP01"), 112); // a 600 mm sheet
    EXPECT_EQ(Gestionale(vista, "TOP240", "00000006", "MP01"), 151);
}

TEST_F(RegoleDemo, TheWorktopIsStockedByItsArea) {
    TKLArticoliBase vista(Manager());
    EXPECT_EQ(Gestionale(vista, "TOP240", "00000006", "MP01"), 151);
    // The rule pass left the managed row's axes and the sheet's dimensions in the view.
    EXPECT_DOUBLE_EQ(
        FattoreConversioneArticolo(Manager(), "SUPERFICIE", "PZ", "M2", "TOP240", "00000006", &vista),
        2.4 * 0.62);
}

TEST_F(RegoleDemo, KitchenBasesKeyTheirHandleTableByWarehouseAndHandle) {
    TKLTabPersTipologiaArticoliBase tabella(Manager());
    EXPECT_EQ(tabella.CalcolaValoreChiave("MANIGLIE", "MC01", "BASE60", *Scheda("BASE60", "00000001"), 600,
                                          580, 720),
              "MA=MC01GC1=MANIGLIAV1=B128");
}

} // namespace
