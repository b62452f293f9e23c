// The delivery-date calculator of the hub on the test catalogue (family F1, model M1, grid G1 with
// categories COL and MAN) with the delivery-date fixture's calendars and brand chain on plant S1:
// the elements listed and the log of unknown ids and customers, the shipping warehouse computed
// once per customer and brand, the rule items of an element (chosen values, else the sheet's,
// else one neutral item; the sheet's alone when it was given its values one by one) and of its
// children, an element tree left as it was, the resets that empty the list, and failures that
// leave nothing half computed.
#include "automation/TVKKLGestioneDate.h"
#include "automation/DateProva.h"
#include "automation/ErrorLogsProva.h"
#include "automation/TW9comElemento.h"
#include "automation/TW9comGestore.h"
#include "dressing/TW9comVestizione.h"
#include "dressing/TW9comVestizioneBase.h"
#include "fixtures/FaultSweep.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "pricing/ConsegneProva.h"
#include "pricing/TKLCalendari.h"
#include "pricing/TKLGestoreCalendari.h"
#include "pricing/TKLLeadTimeGestore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using consegne::Giorno;

using dateprova::MondoDate;

class GestioneDate : public ::testing::Test, public MondoDate {};

std::string Iso(rtl::TDateTime d) {
    return rtl::DateToIso(d);
}

TEST_F(GestioneDate, AnElementAndItsChildrenMakeOneOrderItem) {
    // BIA: base rule 2 (5 days, no weekday) and MAN's additional rule 3 (2 days): 7 days from
    // Friday 1 March end on Tuesday 12 March.
    std::shared_ptr<TW9comElemento> padre = Elemento("BIA");
    TVKKLGestioneDate& date = Date();
    date.AddElemento(padre->n_id());
    EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-12");
    EXPECT_EQ(date.c_magazzino_spedizione(), "M1");
    EXPECT_NE(date.log_calcolo().find("Lead Time Base: id regola <2>"), std::string::npos)
        << date.log_calcolo();

    // A ROS child adds rule 4 (3 days) to its parent's order item: 10 days, Friday 15 March.
    std::shared_ptr<TW9comElemento> figlio = Elemento("ROS");
    padre->AddElementoFiglio(figlio);
    date.Setlog_calcolo("");
    EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-15");
    EXPECT_NE(date.log_calcolo().find("Lead Time Aggiuntivo: id regola <4>"), std::string::npos);
    EXPECT_NE(date.log_calcolo().find("Valore O. <ROS>"), std::string::npos);

    // The child added by id as well is an order item of its own (base rule 1: 10 + 2 + 3 days
    // end on Friday 22 March, then Wednesday 27 March), and keeps its parent.
    date.AddElemento(figlio->n_id());
    date.Setlog_calcolo("");
    EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-27");
    EXPECT_NE(date.log_calcolo().find("Lead Time Base: id regola <1>"), std::string::npos);
    EXPECT_EQ(figlio->NodoPadre(), padre);
    EXPECT_EQ(padre->ListaElementiFigli().Count(), 1);
    EXPECT_EQ(date.Elementi(), 2);
}

TEST_F(GestioneDate, UnknownIdsAndCustomersAreLoggedAndTheCalculationGoesOn) {
    std::shared_ptr<TW9comElemento> e = Elemento("BIA");
    TVKKLGestioneDate& date = Date();
    date.AddElemento(e->n_id());
    date.AddElemento(e->n_id());
    date.AddElemento(99);
    EXPECT_EQ(date.Elementi(), 1);
    EXPECT_EQ(date.log_calcolo(), "Id <99> non trovato\r\n");
    // Customer 8 has no row for B1: zone "*", which no route serves, so the shipping warehouse
    // is "*", which has no shipping calendar.
    date.Setc_cliente(8);
    EXPECT_THROW(date.Getdt_consegna(), std::exception);
    EXPECT_EQ(date.log_calcolo(), "Id <99> non trovato\r\nCliente <B1> <8> non trovato\r\n");
    EXPECT_TRUE(date.c_magazzino_calcolato());
    EXPECT_EQ(date.c_magazzino_spedizione(), "*");
    // The zone "*" served by M1: the date, with both problem lines before the calculation's log.
    consegne::Zona(db_, "*", "M1");
    date.Setc_cliente(7);
    date.Setc_cliente(8);
    EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-12");
    EXPECT_EQ(date.log_calcolo().rfind("Id <99> non trovato\r\nCliente <B1> <8> non trovato\r\n"
                                       "Cliente <B1> <8> non trovato\r\nMagazzino Spedizione <M1>",
                                       0),
              0u)
        << date.log_calcolo();
}

// How many times a text occurs in another.
size_t Volte(const std::string& PTesto, const std::string& PParte) {
    size_t n = 0;
    for (size_t i = PTesto.find(PParte); i != std::string::npos; i = PTesto.find(PParte, i + 1))
        ++n;
    return n;
}

TEST_F(GestioneDate, EachRequestKeepsTheProblemLinesWithItsOwnCalculationLogOnly) {
    std::shared_ptr<TW9comElemento> padre = Elemento("BIA");
    TVKKLGestioneDate& date = Date();
    date.AddElemento(padre->n_id());
    date.AddElemento(99);
    EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-12");
    const std::string primo = date.log_calcolo();
    EXPECT_EQ(primo.rfind("Id <99> non trovato\r\nMagazzino Spedizione <M1>", 0), 0u) << primo;
    EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-12");
    EXPECT_EQ(date.log_calcolo(), primo) << "the same request again gives the same log";
    // A changed configuration: the new calculation's log replaces the old one.
    padre->AddElementoFiglio(Elemento("ROS"));
    EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-15");
    const std::string secondo = date.log_calcolo();
    EXPECT_EQ(secondo.rfind("Id <99> non trovato\r\nMagazzino Spedizione <M1>", 0), 0u) << secondo;
    EXPECT_EQ(Volte(secondo, "Magazzino Spedizione"), 1u) << secondo;
    EXPECT_NE(secondo.find("Lead Time Aggiuntivo: id regola <4>"), std::string::npos) << secondo;
    // A log the caller wrote stays whole; the calculation's log follows it.
    date.Setlog_calcolo(secondo);
    date.Getdt_consegna();
    const std::string terzo = date.log_calcolo();
    EXPECT_EQ(Volte(terzo, "Magazzino Spedizione"), 2u);
    // A failed request (a departure past the calendars) leaves the log as it was.
    date.Setdt_partenza(Giorno(2025, 1, 1));
    EXPECT_THROW(date.Getdt_consegna(), std::exception);
    EXPECT_EQ(date.log_calcolo(), terzo);
}

TEST_F(GestioneDate, TheShippingWarehouseIsComputedOncePerCustomerAndBrand) {
    TVKKLGestioneDate& date = Date();
    date.CalcolaMagazzinoSpedizione();
    EXPECT_EQ(date.c_magazzino_spedizione(), "M1");
    Statements();
    date.CalcolaMagazzinoSpedizione();
    date.Setc_cliente(7);
    date.Setc_marchio("B1");
    date.CalcolaMagazzinoSpedizione();
    EXPECT_EQ(Statements(), 0u) << "the same customer and brand keep it";
    date.Setc_marchio("B0");
    EXPECT_FALSE(date.c_magazzino_calcolato());
    date.Setc_marchio("B1");
    date.CalcolaMagazzinoSpedizione();
    EXPECT_EQ(Statements(), 2u) << "zone and warehouse read again";
    // Clear keeps it, with customer 0, brand "*", departure today and no log.
    date.Setlog_calcolo("x");
    date.Clear();
    EXPECT_TRUE(date.c_magazzino_calcolato());
    EXPECT_EQ(date.c_cliente(), 0);
    EXPECT_EQ(date.c_marchio(), "*");
    EXPECT_EQ(date.dt_partenza(), vestizioneprova::Oggi());
    EXPECT_EQ(date.log_calcolo(), "");
    EXPECT_EQ(date.Elementi(), 0);
}

TEST_F(GestioneDate, TheItemsOfAnElementAreItsChosenValuesElseItsSheetsElseOneNeutralItem) {
    std::shared_ptr<TW9comElemento> vestito = Elemento("ROS");
    std::vector<TW9comVoceConsegna> voci = vestito->VociConsegna();
    ASSERT_EQ(voci.size(), 2u);
    EXPECT_EQ(voci[0].c_modello + voci[0].c_categoria + voci[0].c_gruppo_categoria + voci[0].c_valore,
              "M1COLGCOLROS");
    EXPECT_EQ(voci[1].c_categoria + voci[1].c_gruppo_categoria + voci[1].c_valore, "MANGMANM01");

    // No dressing read: one neutral item with the element's model (no dressing is made for it).
    std::shared_ptr<TW9comElemento> nudo = hub->NuovoElemento();
    nudo->Setc_modello("M2");
    voci = nudo->VociConsegna();
    ASSERT_EQ(voci.size(), 1u);
    EXPECT_EQ(voci[0].c_modello + voci[0].c_categoria + voci[0].c_gruppo_categoria + voci[0].c_valore +
                  voci[0].c_valore_ns,
              "M2****");

    // Categories without a chosen value: the values written into the sheet.
    std::shared_ptr<TW9comElemento> scheda = hub->NuovoElemento();
    scheda->SetDatiArticolo("ART");
    scheda->Setc_famiglia("F1");
    scheda->Setc_modello("M1");
    scheda->LeggiCategorie();
    scheda->AddVarianteScheda("COL", "GCOL", "ROS");
    scheda->Vestizione().SchedaTecnica().SetModello("M1");
    voci = scheda->VociConsegna();
    ASSERT_EQ(voci.size(), 1u);
    EXPECT_EQ(voci[0].c_modello + voci[0].c_categoria + voci[0].c_gruppo_categoria + voci[0].c_valore,
              "M1COLGCOLROS");

    // Neither: one neutral item with the sheet's model.
    std::shared_ptr<TW9comElemento> vuoto = hub->NuovoElemento();
    vuoto->LeggiCategorie();
    vuoto->Vestizione().SchedaTecnica().SetModello("MS");
    voci = vuoto->VociConsegna();
    ASSERT_EQ(voci.size(), 1u);
    EXPECT_EQ(voci[0].c_modello + voci[0].c_categoria + voci[0].c_valore, "MS**");

    // Each is dated: the neutral items by rule 1 alone (10 days, Wednesday 20 March).
    TVKKLGestioneDate& date = Date();
    date.AddElemento(nudo->n_id());
    EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-20");
}

// An element given its values one by one has its sheet and price from them, whatever its dressing
// shows (white here): it is dated by them too, as the same choices in the dressing are.
TEST_F(GestioneDate, AnElementGivenItsSheetValuesIsDatedByThemNotByItsDressing) {
    std::shared_ptr<TW9comElemento> scelto = Elemento("ROS");
    std::shared_ptr<TW9comElemento> dato = Elemento("BIA");
    dato->AddVarianteScheda("COL", "GCOL", "ROS");
    dato->AddVarianteScheda("MAN", "GMAN", "M01");
    scelto->AggiornaScheda("*", "*");
    dato->AggiornaScheda("*", "*");
    EXPECT_EQ(dato->c_scheda(), scelto->c_scheda());

    // Rule 1 (10 days, Wednesday) with 2 days for the handle and 3 for red: 15 working days, then
    // Wednesday 27 March.
    for (const std::shared_ptr<TW9comElemento>& e : {scelto, dato}) {
        hub->OBJGestioneDate()->Clear();
        TVKKLGestioneDate& date = Date();
        date.AddElemento(e->n_id());
        EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-27") << e->n_id();
        EXPECT_NE(date.log_calcolo().find("Lead Time Base: id regola <1>"), std::string::npos)
            << date.log_calcolo();
    }
}

// An element made from a warehouse code stands for the code's sheet: it gives the items of the
// sheet's model and values, those the element that made the sheet gives by its choices.
TEST_F(GestioneDate, AnElementOfAWarehouseCodeGivesTheItemsOfItsSheet) {
    std::shared_ptr<TW9comElemento> scelto = Elemento("ROS");
    scelto->AggiornaScheda("*", "*");
    db_.Insert("art_codici_magazzino_scheda", {{"c_articolo", "ART"},
                                               {"c_scheda", scelto->c_scheda()},
                                               {"c_codice_magazzino", "CMROS"},
                                               {"fg_convalidato", 1}});
    const std::shared_ptr<TW9comElemento> magazzino = hub->GetElementoDaCodiceMagazzino("CMROS");
    ASSERT_NE(magazzino, nullptr);
    const auto voci = [](TW9comElemento& e) {
        std::string testo;
        for (const TW9comVoceConsegna& v : e.VociConsegna())
            testo += v.c_modello + "/" + v.c_categoria + "/" + v.c_gruppo_categoria + "/" + v.c_valore + " ";
        return testo;
    };
    EXPECT_EQ(voci(*magazzino), "M1/COL/GCOL/ROS M1/MAN/GMAN/M01 ");
    EXPECT_EQ(voci(*magazzino), voci(*scelto));
}

TEST_F(GestioneDate, AChildTakenByAnotherParentIsNoLongerDatedUnderTheFirst) {
    // a has b as child, b is then made c's child, and a becomes b's child. b left a's list when
    // c took it, so the lists form no ring: a is dated by its own rule alone.
    std::shared_ptr<TW9comElemento> a = Elemento("BIA"), b = Elemento("ROS"), c = Elemento();
    a->AddElementoFiglio(b);
    c->AddElementoFiglio(b);
    b->AddElementoFiglio(a);
    EXPECT_EQ(a->ListaElementiFigli().Count(), 0);
    TVKKLGestioneDate& date = Date();
    date.AddElemento(a->n_id());
    // a's order item: rule 2 (BIA) alone: 7 days.
    EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-12");
    EXPECT_EQ(c->ListaElementiFigli().Count(), 1);
    EXPECT_EQ(b->ListaElementiFigli().Count(), 1);
}

TEST_F(GestioneDate, ResetsEmptyTheListAndResetDropsTheRules) {
    TVKKLGestioneDate& date = Date();
    date.AddElemento(Elemento("BIA")->n_id());
    EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-12");
    hub->ResetOrdine();
    EXPECT_EQ(date.Elementi(), 0);
    EXPECT_TRUE(date.GestoreLeadTime().RegoleCaricate());
    // The new order's element 1 is the one dated, not a stale entry of the old element 1.
    std::shared_ptr<TW9comElemento> nuovo = Elemento("ROS");
    ASSERT_EQ(nuovo->n_id(), 1);
    date.AddElemento(1);
    EXPECT_EQ(date.Elementi(), 1);
    EXPECT_EQ(Iso(date.Getdt_consegna()), "2024-03-27");
    hub->Reset();
    EXPECT_EQ(date.Elementi(), 0);
    EXPECT_FALSE(date.GestoreLeadTime().RegoleCaricate());
    date.Setlog_calcolo("");
    EXPECT_EQ(date.Getdt_consegna(), consegne::Partenza) << "no element: the departure";
    EXPECT_EQ(date.log_calcolo(), "");
}

// A failed read of the shipping warehouse leaves it to compute and no line in the log; a failed
// read of the rules leaves none loaded; the next request gives the date.
TEST(GestioneDateGuasti, AFailedRequestLeavesNothingHalfComputed) {
    fixtures::FaultSweep<MondoDate> sweep;
    sweep.database = [](MondoDate& m) { return &m.db_; };
    sweep.afterFailure = [](MondoDate& m, const fixtures::FaultPoint&) {
        TVKKLGestioneDate& date = *m.hub->OBJGestioneDate();
        if (!date.c_magazzino_calcolato()) {
            EXPECT_EQ(date.log_calcolo().find("Cliente"), std::string::npos);
        }
        TKLLeadTimeGestore& leadTime = date.GestoreLeadTime();
        if (!leadTime.RegoleCaricate()) {
            EXPECT_TRUE(leadTime.ListaLeadTime().empty());
        }
        for (const char* codice : {"CP", "CS"})
            if (leadTime.GestoreCalendari().Contiene(codice)) {
                EXPECT_GT(leadTime.GestoreCalendari().GetCalendario(codice).Count(), 0) << codice;
            }
        EXPECT_EQ(date.log_calcolo().find("Magazzino Spedizione"), std::string::npos);
    };
    sweep.make = [] {
        auto m = std::make_unique<MondoDate>();
        TVKKLGestioneDate& date = m->Date();
        date.Setc_cliente(8); // no row for B1: one log line
        consegne::Zona(m->db_, "*", "M1");
        date.AddElemento(m->Elemento("BIA")->n_id());
        return m;
    };
    fixtures::SweepFaults(sweep, [](MondoDate& m) {
        TVKKLGestioneDate& date = *m.hub->OBJGestioneDate();
        const std::string data = Iso(date.Getdt_consegna());
        return data + " " + std::to_string(date.log_calcolo().size());
    });
}

} // namespace
