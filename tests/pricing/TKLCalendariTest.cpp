// The calendar cache: a calendar read once per code, the shipping calendar of a warehouse read
// from warehouse data refreshed once per cache, errors of unknown warehouses and brands, and a
// failed load that caches nothing.
#include "pricing/TKLCalendari.h"
#include "ConsegneProva.h"
#include "core/CacheProva.h"
#include "core/MessaggioSollevatoProva.h"
#include "fixtures/FaultSweep.h"
#include "pricing/TKLGestoreCalendari.h"
#include "pricing/TKLGestoreOrari.h"
#include "pricing/TKLMRPListaFornitore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The base constructor sets up the database first and this one fills it with the delivery
// reference data, so every test here starts with calendars CP and CS, warehouse M1 and brand B0 in
// place.
class Calendari : public cachetest::CacheTest {
protected:
    Calendari() { consegne::Anagrafiche(db_); }
};

TEST_F(Calendari, ACalendarIsReadOncePerCode) {
    TKLCalendari calendari(Manager());
    // Each call of Statements returns the count since the previous call, so this one throws away
    // whatever ran before and the 1 and the 0 below belong to one request each.
    Statements();
    TKLGestoreCalendari& cp = calendari.GetCalendario("CP");
    EXPECT_EQ(Statements(), 1u);
    EXPECT_EQ(cp.c_calendario(), "CP");
    EXPECT_EQ(cp.dt_estrazione_massima(), consegne::Giorno(2024, 4, 30));
    // Comparing addresses shows that both accessors hand out the same cached object, not two equal
    // copies.
    EXPECT_EQ(&calendari.GetCalendarioDaCodice("CP"), &cp);
    EXPECT_EQ(Statements(), 0u);
    EXPECT_EQ(calendari.GetCalendario("CS").dt_estrazione_massima(), consegne::Giorno(2024, 5, 31));
    EXPECT_EQ(calendari.Count(), 2);
    // What the cache makes and nothing fills.
    EXPECT_TRUE(calendari.GestoreOrari().FListaOrariCompleta.empty());
    EXPECT_FALSE(calendari.ListaFornitoriAbituali().FCalendariCaricati);
}

TEST_F(Calendari, TheShippingCalendarOfAWarehouseComesFromWarehouseDataReadAfreshOnce) {
    TKLCalendari calendari(Manager());
    // The warehouses must be in the reference cache before the update; only then does the first
    // request have an older copy that it could wrongly use.
    ASSERT_TRUE(buffers_.EsisteMagazzino("M1")) << "the warehouses are in the reference cache";
    db_.Exec("UPDATE tab_stabilimento SET c_calendario_spedizione = 'CP' WHERE c_stabilimento = 'P1'");
    EXPECT_EQ(calendari.GetCalendarioSpedizioneDaMagazzino("M1", false).c_calendario(), "CP")
        << "the first request reads the warehouses again";
    // From here the database says CS while the cached data says CP, so an answer of CP with no
    // statement proves that nothing was read again.
    db_.Exec("UPDATE tab_stabilimento SET c_calendario_spedizione = 'CS' WHERE c_stabilimento = 'P1'");
    Statements();
    EXPECT_EQ(calendari.GetCalendarioSpedizioneDaMagazzino("M1", false).c_calendario(), "CP")
        << "later ones take the reference cache as it is";
    EXPECT_EQ(Statements(), 0u);
    // The refresh belongs to each TKLCalendari, so a second one on the same manager reads the
    // warehouses again and sees CS.
    TKLCalendari altra(Manager());
    EXPECT_EQ(altra.GetCalendarioSpedizioneDaMagazzino("M1", false).c_calendario(), "CS");
}

TEST_F(Calendari, UnknownWarehousesAndBrandsWithoutCompany) {
    TKLCalendari calendari(Manager());
    try {
        calendari.GetCalendarioSpedizioneDaMagazzino("MX", false);
        ADD_FAILURE() << "an unknown warehouse has no calendar";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("MAGAZZINO <MX> INESISTENTE"), std::string::npos) << e.what();
    }
    // A brand without company has the calendar "*", which has no day.
    TKLGestoreCalendari& neutro = calendari.GetCalendarioDaCodice(buffers_.GetCalendarioDaMarchio("B0"));
    EXPECT_EQ(neutro.c_calendario(), "*");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { neutro.GetPrimoLavorativo(consegne::Partenza); }), 106398);
}

// The calendari member is built before the constructor body fills the tables. That order works
// because a calendar is read when it is requested, not when the cache is built.
struct Mondo : cachetest::CacheWorld {
    Mondo() { consegne::Anagrafiche(db_); }
    TKLCalendari calendari{Manager()};
};

TEST(CalendariGuasti, AFailedLoadCachesNothingAndTheNextRequestReadsAgain) {
    fixtures::FaultSweep<Mondo> sweep;
    sweep.database = [](Mondo& m) { return &m.db_; };
    // After a failed load the count must be 0: an entry left behind half filled would be served to
    // the next request as if it were complete.
    sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint& p) {
        EXPECT_EQ(m.calendari.Count(), 0);
        EXPECT_NE(p.error.find("ERRORE IN ESTRAZIONE DATI CALENDARIO: CP"), std::string::npos) << p.error;
    };
    fixtures::SweepFaults(sweep, [](Mondo& m) { return m.calendari.GetCalendario("CP").Count(); });
}

} // namespace
