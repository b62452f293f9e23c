// The price object of an element: owned by its element, made for the element's hub and the
// element itself, and replaced by a new one when the element is reset; the element's price on the
// demo's price lists (worked by hand in automation/PrezziProva.h), its time slots, the mends of a
// price kept after its inputs changed and of a customer's rounding cached before its read, the
// errors of a missing exchange rate, an unknown price list and a failing rounding formula, the
// list rows a price object keeps between prices, the catalogue check of the codes of its sheet,
// the family and model an order row gives, the composition of an element with its children, and
// the one sheet of an element's dressing and its price at the rounding boundaries of a dimension.
#include "automation/TW9comPrezzi.h"
#include "automation/ConfiguratoreProva.h"
#include "automation/PrezziProva.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/KLExcW9.h"
#include "dressing/TW9comVestizione.h"
#include "fixtures/FaultSweep.h"
#include "fixtures/LimitedChild.h"
#include "platform/data/FaultInjection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using prezziprova::MondoPrezzi;

class Prezzi : public ::testing::Test, public configuratoreprova::Mondo {};

TEST_F(Prezzi, EachElementOwnsAPriceObjectOfItsHubAndItself) {
    auto a = hub->NuovoElemento();
    auto b = hub->NuovoElemento();
    for (const auto& e : {a, b}) {
        EXPECT_EQ(e->OBJPrezzi().Elemento(), e.get());
        EXPECT_EQ(e->OBJPrezzi().Gestore(), static_cast<TW9comGestoreBase*>(hub.get()));
    }
    EXPECT_NE(&a->OBJPrezzi(), &b->OBJPrezzi());

    const TW9comPrezzi* prima = &a->OBJPrezzi();
    a->Reset();
    EXPECT_NE(&a->OBJPrezzi(), prima) << "Reset makes a new price object";
    EXPECT_EQ(a->OBJPrezzi().Elemento(), a.get());
    EXPECT_EQ(a->OBJPrezzi().Gestore(), static_cast<TW9comGestoreBase*>(hub.get()));
    EXPECT_EQ(hub->OBJPrezzi()->Elemento(), nullptr) << "the hub's own has no element";
}

TEST(PrezziSlot, TheOrderRowCodesMapToTheSlotsAndBack) {
    const struct {
        int32_t codice;
        TKLtyDeltaPunti slot;
        int32_t usato;
    } casi[] = {{0, dpFuturo, 0},   {1, dpAttuale, 1}, {2, dpPassato1, 2}, {4, dpPassato3, 4},
                {7, dpPassato6, 7}, {8, dpAttuale, 1}, {-2, dpAttuale, 1}, {100, dpAttuale, 1}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.codice);
        EXPECT_EQ(TW9comPrezzi::SlotDaCodice(c.codice), c.slot);
        EXPECT_EQ(TW9comPrezzi::CodiceDaSlot(TW9comPrezzi::SlotDaCodice(c.codice)), c.usato);
    }
}

class PrezziDemo : public ::testing::Test, public MondoPrezzi {};

TEST_F(PrezziDemo, TheDressedCabinetsPriceIsItsPointsTimesTheCoefficientRoundedByTheListsFormula) {
    auto e = Mobile();
    EXPECT_DOUBLE_EQ(Prezzo(*e), 465.6);
    const TW9comPrezzi& p = e->OBJPrezzi();
    EXPECT_EQ(p.n_sovrapprezzo_listino(), 0);
    EXPECT_EQ(p.fg_tipo_delta_punti_usato(), 1) << "the release of the list's date: the current one";
    EXPECT_DOUBLE_EQ(p.n_coefficente_listino(), 1.13);
    EXPECT_EQ(p.n_cambio_listino(), 1) << "a list in the search's own currency";
    EXPECT_EQ(p.c_formula_arrotondamento(), "math.floor(B1 * 10 + 0.5) / 10");
    EXPECT_EQ(p.c_sconto_1(), "*");
    EXPECT_EQ(p.Listino().Scheda(), e->c_scheda()) << "the dressing's sheet is the one priced";
    EXPECT_TRUE(e->prezzo_calcolato());

    Scegli(*e, "FIN_ANTA", "NOCE");
    EXPECT_DOUBLE_EQ(Prezzo(*e), 535.6) << "a new sheet: computed again";

    // The customer's gross prices are rounded up to the euro.
    e->OBJPrezzi().Listino().SetCliente(1001);
    e->OBJPrezzi().Listino().SetMarchio("CD");
    EXPECT_EQ(Prezzo(*e), 536);
    Scegli(*e, "FIN_ANTA", "BIANCO");
    EXPECT_EQ(Prezzo(*e), 466);
}

TEST_F(PrezziDemo, TheTimeSlotComesFromTheReleasesOrFromTheElement) {
    const struct {
        int32_t slot;
        double data; // 0: the element's own (today)
        int32_t usato;
        double prezzo;
    } casi[] = {
        {-1, 0, 1, 465.6},                          // the release of today: current
        {-1, rtl::EncodeDate(2025, 6, 1), 2, 443},  // before the 2026 release: past 1
        {1, rtl::EncodeDate(2025, 6, 1), 1, 465.6}, // the current slot, whatever the date
        {2, 0, 2, 443},                             // past 1
        {0, 0, 0, 0},                               // the future slot has no points in the demo
        {9, 0, 1, 465.6},                           // any other code: current
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.slot) + " " + std::to_string(c.data));
        auto e = Mobile();
        e->Setfg_tipo_delta_punti(c.slot);
        if (c.data != 0) e->Setdt_listino(c.data);
        EXPECT_DOUBLE_EQ(Prezzo(*e), c.prezzo);
        EXPECT_EQ(e->OBJPrezzi().fg_tipo_delta_punti_usato(), c.usato);
    }
}

TEST_F(PrezziDemo, TheWidthReachesTheSheetInTenThousandthsAndPricesTheRange) {
    auto e = Mobile();
    e->Setn_dim_x(800);
    EXPECT_DOUBLE_EQ(Prezzo(*e), 510.8);
    EXPECT_EQ(e->OBJPrezzi().Listino().KLdmSchedaTecnica().GetDim1(), 8000000);
    EXPECT_EQ(e->OBJPrezzi().Listino().KLdmSchedaTecnica().GetDim2(), 0) << "the article's own depth";

    // 612.34567 reaches the sheet as 6123457; (612.34567 - 600) x 0.2 = 2.469134 points more:
    // 414.469134 x 1.13 = 468.35012, 468.4.
    e->Setn_dim_x(612.34567);
    EXPECT_DOUBLE_EQ(Prezzo(*e), 468.4);
    EXPECT_EQ(e->OBJPrezzi().Listino().KLdmSchedaTecnica().GetDim1(), 6123457);

    // Back at the article's own width: no range.
    e->Setn_dim_x(600);
    EXPECT_DOUBLE_EQ(Prezzo(*e), 465.6);
    EXPECT_EQ(e->OBJPrezzi().Listino().KLdmSchedaTecnica().GetDim1(), 0);
}

// The sheet the root object's own price object makes for the standard cabinet at a width and its
// nominal value: the price object judges the width itself.
std::string SchedaDelGestore(TW9comGestore& PGestore, double Pn_dim_x, double Pn_dim_x_originale) {
    TW9comPrezzi& prezzi = *PGestore.OBJPrezzi();
    TKLPrezzoListinoCST& listino = prezzi.Listino();
    prezzi.Init();
    listino.SetListino("PUB2026");
    listino.SetValuta("EUR");
    listino.SetArticolo("BASE60");
    listino.SetArticoloAlias("BASE60");
    listino.SetModello("ALBA");
    listino.SetDataListino(rtl::EncodeDate(2026, 6, 1));
    TKLdmSchedaTecnica& scheda = listino.KLdmSchedaTecnica();
    scheda.SetFamiglia("CUCINA");
    scheda.SetModello("ALBA");
    scheda.SchedaTecnicaCategorie().AddValore("FIN_ANTA", "FINITURA", "BIANCO");
    scheda.SchedaTecnicaCategorie().AddValore("FIN_CASSA", "FINITURA", "BIANCO");
    scheda.SchedaTecnicaCategorie().AddValore("MANIGLIA", "MANIGLIA", "B128");
    prezzi.Setn_dim_x(Pn_dim_x);
    prezzi.Setn_dim_x_originale(Pn_dim_x_originale);
    prezzi.CalcolaPrezzo(tcpvNormale, nullptr, false);
    return listino.Scheda();
}

// At every rounding boundary of a width (the article's is 600) the element's dressing and its
// price object give one sheet, and the root object's price object, given the same width and the
// article's, gives that sheet too: each holds the width in ten-thousandths, halves to the even
// neighbour, 0 where that is the article's own.
TEST_F(PrezziDemo, TheDressingsSheetAndThePriceObjectsSheetAreOneSheetAtTheRoundingBoundaries) {
    const struct {
        double larghezza;
        int64_t x; // the sheet's x
    } casi[] = {
        {600, 0},
        {600.00005, 0}, // half a ten-thousandth above: the even neighbour, the article's own
        {600.0000499999, 0},
        {600.00005000001, 6000001},
        {599.99995, 0}, // half a ten-thousandth below: the even neighbour again
        {599.9999499999, 5999999},
        {600.00015, 6000002}, // a half to the even neighbour above
        {600.0001, 6000001},
        {std::nextafter(600.0, 1000.0), 0}, // floating-point noise
        {std::nextafter(600.0, 0.0), 0},
        {std::nextafter(800.0, 1000.0), 8000000},
        {0.00015, 1}, // 1.4999999999999998 ten-thousandths in binary
        {0, 0},       // differs from the article's, but a sheet's 0 is the article's own
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.larghezza);
        auto e = Mobile();
        e->Setn_dim_x(c.larghezza);
        Prezzo(*e);
        TKLPrezzoListinoCST& listino = e->OBJPrezzi().Listino();
        EXPECT_EQ(listino.Scheda(), e->c_scheda());
        EXPECT_EQ(e->Vestizione().SchedaTecnica().GetDim1(), c.x);
        EXPECT_EQ(listino.KLdmSchedaTecnica().GetDim1(), c.x);
        EXPECT_EQ(SchedaDelGestore(*hub, c.larghezza, 600), e->c_scheda());
    }
    // An element refuses a negative width; the dressing given one and the root object's price
    // object give one sheet all the same.
    const struct {
        double larghezza;
        int64_t x;
    } negative[] = {{-600.00005, -6000000}, {-600.00015, -6000002}, {-0.00015, -1}, {-0.00005, 0}};
    for (const auto& c : negative) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.larghezza);
        auto e = Mobile();
        EXPECT_THROW(e->Setn_dim_x(c.larghezza), KLExcW9);
        EXPECT_EQ(e->n_dim_x(), 600);
        TW9comVestizione& vestizione = e->Vestizione();
        vestizione.CalcolaScheda(c.larghezza, 0, 0, true);
        EXPECT_EQ(vestizione.SchedaTecnica().GetDim1(), c.x);
        EXPECT_EQ(SchedaDelGestore(*hub, c.larghezza, 600), vestizione.c_scheda());
    }
}

// With two of the article's dimensions on one axis, the element's sheet takes the one that changed
// even where the other is the axis' nominal value: its price object prices that sheet, the
// element's own, and the element's price is the price of its sheet.
TEST_F(PrezziDemo, AnElementWithTwoDimensionsOnOneAxisPricesItsOwnSheet) {
    // Width 600 and depth 580 both on x.
    db_.Exec("UPDATE art_gestionali SET fg_coord_spaziale_2 = 0 WHERE c_articolo = 'BASE60'");
    const struct {
        int dimensione;
        double valore;
        int64_t x;
    } casi[] = {
        {1, 580, 5800000}, // the width at the depth's nominal value
        {1, 580.00004, 5800000},
        {2, 600, 6000000}, // the depth at the width's nominal value
        {1, 800, 8000000},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(testing::Message() << c.dimensione << " " << c.valore);
        auto e = Mobile();
        c.dimensione == 1 ? e->Setn_dim_1(c.valore) : e->Setn_dim_2(c.valore);
        Prezzo(*e);
        EXPECT_EQ(e->Vestizione().SchedaTecnica().GetDim1(), c.x);
        EXPECT_EQ(e->OBJPrezzi().Listino().KLdmSchedaTecnica().GetDim1(), c.x);
        EXPECT_EQ(e->OBJPrezzi().Listino().Scheda(), e->c_scheda());
        // What the caller reads of the price object is the element's, as the element gave it.
        double x, y, z;
        e->GetDimensioniXYZOriginali(x, y, z);
        EXPECT_EQ(e->OBJPrezzi().n_dim_x_originale(), x);
    }
}

// A price is computed again whenever one of its inputs changed, wherever the caller changed it:
// on the element or on its price object.
TEST_F(PrezziDemo, AChangeOfAnyPriceInputMarksThePriceNotComputed) {
    const struct {
        const char* cosa;
        std::function<void(TW9comElemento&)> cambia;
        double prezzo;
    } casi[] = {
        {"price list", [](TW9comElemento& e) { e.OBJPrezzi().Listino().SetListino("CH2026"); }, 490.86},
        {"list date", [](TW9comElemento& e) { e.Setdt_listino(rtl::EncodeDate(2025, 6, 1)); }, 443},
        {"time slot", [](TW9comElemento& e) { e.Setfg_tipo_delta_punti(0); }, 0},
        {"customer", [](TW9comElemento& e) { e.OBJPrezzi().Listino().SetCliente(1001); }, 466},
        {"brand", [](TW9comElemento& e) { e.OBJPrezzi().Listino().SetMarchio("MD"); }, 465.6},
        {"quantity", [](TW9comElemento& e) { e.Setn_qta(3); }, 465.6},
        {"element's price list", [](TW9comElemento& e) { e.Setc_listino("CH2026"); }, 465.6},
        {"element's customer", [](TW9comElemento& e) { e.Setc_cliente(1001); }, 465.6},
        // Whether it has children or a parent decides how it is priced.
        {"a child added", [](TW9comElemento& e) { e.AddElementoFiglio(e.Gestore()->NuovoElemento()); },
         465.6},
        {"made a child",
         [](TW9comElemento& e) { e.Gestore()->NuovoElemento()->AddElementoFiglio(e.shared_from_this()); },
         465.6},
        {"exploded", [](TW9comElemento& e) { e.EsplosioneScalare(false); }, 465.6},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cosa);
        auto e = Mobile();
        e->OBJPrezzi().Listino().SetMarchio("CD");
        ASSERT_DOUBLE_EQ(Prezzo(*e), 465.6);
        // Nothing changed: the sheet is looked up again, the price is not computed again.
        e->OBJPrezzi().Setn_prezzo_listino(-1);
        EXPECT_EQ(Prezzo(*e), -1);
        c.cambia(*e);
        EXPECT_FALSE(e->prezzo_calcolato());
        EXPECT_DOUBLE_EQ(Prezzo(*e), c.prezzo);
        EXPECT_GT(Statements(), 0u);
        EXPECT_TRUE(e->prezzo_calcolato());
    }
}

// Every change of an element's children marks its price not computed, also one that leaves it with
// children: added, removed, moved to another parent, replaced by an explosion or completed.
TEST_F(PrezziDemo, EveryChangeOfTheChildrenMarksThePriceNotComputed) {
    auto e = Mobile();
    e->AddElementoFiglio(hub->NuovoElemento());
    const auto secondo = hub->NuovoElemento();
    const struct {
        const char* cosa;
        std::function<void()> cambia;
    } casi[] = {
        {"another child", [&] { e->AddElementoFiglio(secondo); }},
        {"a child removed", [&] { e->DelElementoFiglioDaId(secondo->n_id()); }},
        {"a child moved to another parent",
         [&] { hub->NuovoElemento()->AddElementoFiglio(e->ListaElementiFigli().GetElemento(0)); }},
        {"exploded", [&] { e->EsplosioneScalare(false); }},
        {"exploded again", [&] { e->EsplosioneScalare(true); }},
        {"completed", [&] { e->CompletaEsplosioneScalarePerPrezzi(); }},
        {"children deleted", [&] { e->DeleteFigli(); }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cosa);
        ASSERT_DOUBLE_EQ(Prezzo(*e), 465.6);
        ASSERT_TRUE(e->prezzo_calcolato());
        c.cambia();
        EXPECT_FALSE(e->prezzo_calcolato());
    }
}

// An element that outlives the root object's other elements (one of a warehouse code) loses a child
// ResetOrdine frees: it is priced again alone, with the customer's rounding (465.6 up to 466).
TEST_F(PrezziDemo, AChildFreedWithTheRootObjectsElementsPricesItsParentAgain) {
    db_.Exec(
        "INSERT INTO art_codici_magazzino_scheda (c_articolo, c_scheda, c_codice_magazzino, fg_convalidato) "
        "VALUES ('BASE60', '*', 'CMBASE', 1)");
    const std::shared_ptr<TW9comElemento> e = hub->GetElementoDaCodiceMagazzino("CMBASE");
    ASSERT_NE(e, nullptr);
    e->SetDatiArticolo("BASE60");
    e->Setc_famiglia("CUCINA");
    e->Setc_modello("ALBA");
    e->LeggiVestizione();
    e->OBJPrezzi().Listino().SetListino("PUB2026");
    e->OBJPrezzi().Listino().SetValuta("EUR");
    e->OBJPrezzi().Listino().SetCliente(1001);
    e->OBJPrezzi().Listino().SetMarchio("CD");
    e->AddElementoFiglio(hub->NuovoElemento());
    ASSERT_DOUBLE_EQ(Prezzo(*e), 465.6) << "with a child";
    hub->ResetOrdine();
    ASSERT_EQ(e->ListaElementiFigli().Count(), 0);
    EXPECT_FALSE(e->prezzo_calcolato());
    EXPECT_EQ(Prezzo(*e), 466);
}

TEST_F(PrezziDemo, APriceListInAnotherCurrencyIsConvertedAtTheCompanysRate) {
    // 462 francs at 0.9412 francs for a euro: 462 / 0.9412 = 490.862..., 490.86 euro.
    auto e = Mobile("CH2026", "EUR");
    EXPECT_DOUBLE_EQ(Prezzo(*e), 490.86);
    EXPECT_DOUBLE_EQ(e->OBJPrezzi().n_cambio_listino(), 1 / 0.9412);
    // In francs: no conversion.
    auto chf = Mobile("CH2026", "CHF");
    EXPECT_EQ(Prezzo(*chf), 462);
    EXPECT_EQ(chf->OBJPrezzi().n_cambio_listino(), 1);
}

TEST_F(PrezziDemo, AMissingRateAnUnknownListOrAFailingFormulaIsAnErrorAndTheNextGoodCallPrices) {
    db_.Exec("INSERT INTO tab_valute (c_valuta, ds_valuta, fg_tipo_valuta, fg_divisa_gestita_con_decimali) "
             "VALUES ('USD', 'Dollaro', 1, 2)");
    db_.Exec(
        "INSERT INTO tab_listini (c_listino, ds_listino, c_valuta) VALUES ('US2026', 'Listino USA', 'USD')");
    db_.Exec(
        "INSERT INTO delta_punti_testa (c_listino, c_articolo, c_famiglia, c_modello, n_delta_punti_attuale) "
        "VALUES ('US2026', 'BASE60', 'CUCINA', 'ALBA', 500)");
    const struct {
        const char* cosa;
        std::function<void(TW9comElemento&)> prepara;
        std::string testo;
    } casi[] = {
        {"no rate", [](TW9comElemento& e) { e.OBJPrezzi().Listino().SetListino("US2026"); },
         "CAMBIO DALLA VALUTA <USD> ALLA VALUTA <EUR> NON TROVATO"},
        {"unknown list", [](TW9comElemento& e) { e.OBJPrezzi().Listino().SetListino("NESSUNO"); },
         "LISTINO <NESSUNO> INESISTENTE"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cosa);
        auto e = Mobile();
        c.prepara(*e);
        try {
            e->CalcolaPrezzo("*", "*", nullptr);
            ADD_FAILURE() << "priced";
        } catch (const std::exception& errore) {
            EXPECT_NE(std::string(errore.what()).find(c.testo), std::string::npos) << errore.what();
        }
        EXPECT_FALSE(e->prezzo_calcolato());
        e->OBJPrezzi().Listino().SetListino("PUB2026");
        EXPECT_DOUBLE_EQ(Prezzo(*e), 465.6);
    }

    db_.Exec("UPDATE tab_formule_arrotondamenti SET formula = 'B1 +' WHERE c_formula = 'DECIMO'");
    auto e = Mobile();
    try {
        e->CalcolaPrezzo("*", "*", nullptr);
        ADD_FAILURE() << "priced";
    } catch (const std::exception& errore) {
        EXPECT_NE(std::string(errore.what()).find("ERRORE DI SINTASSI NELLA FORMULA B1 +"), std::string::npos)
            << errore.what();
    }
    db_.Exec("UPDATE tab_formule_arrotondamenti SET formula = 'math.floor(B1 * 10 + 0.5) / 10' "
             "WHERE c_formula = 'DECIMO'");
    EXPECT_DOUBLE_EQ(Prezzo(*e), 465.6);
}

// A failed read of a customer's rounding leaves nothing in the cache: the next request reads it
// (an entry cached before its read would leave the customer's prices unrounded for the hub's life).
TEST(PrezziCliente, AFailedReadOfACustomersRoundingCachesNothing) {
    fixtures::FaultSweep<MondoPrezzi> sweep;
    sweep.database = [](MondoPrezzi& m) { return &m.db_; };
    sweep.afterFailure = [](MondoPrezzi& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.hub->ListaClienti().ContainsKey("CD-1001"));
    };
    const fixtures::FaultSweepResult risultato = fixtures::SweepFaults(sweep, [](MondoPrezzi& m) {
        int32_t tipo = -1, cifre = -1;
        m.hub->GetArrotondamentoCliente("CD", 1001, tipo, cifre);
        return std::make_pair(tipo, cifre);
    });
    EXPECT_EQ(risultato.statements, 1u);
}

TEST_F(PrezziDemo, ACustomersRoundingIsReadOnceAndAMissingCustomerRoundsNothing) {
    int32_t tipo = -1, cifre = -1;
    hub->GetArrotondamentoCliente("CD", 1001, tipo, cifre);
    EXPECT_EQ(std::make_pair(tipo, cifre), std::make_pair(2, 0));
    Statements();
    hub->Reset();
    hub->GetArrotondamentoCliente("CD", 1001, tipo, cifre);
    EXPECT_EQ(std::make_pair(tipo, cifre), std::make_pair(2, 0));
    EXPECT_EQ(Statements(), 0u) << "kept across Reset";
    hub->GetArrotondamentoCliente("MD", 1001, tipo, cifre);
    EXPECT_EQ(std::make_pair(tipo, cifre), std::make_pair(0, 0));
}

// A failure at any statement of a price leaves the price not computed and writes nothing that
// the next computation would not write; the next computation gives the price.
TEST(PrezziGuasti, AFailureAtAnyStatementOfAPriceLeavesItNotComputedAndTheNextOnePrices) {
    // The element's sheet is made before: the statements of the price are swept.
    struct Mondo : MondoPrezzi {
        Mondo() {
            e = Mobile();
            e->CalcolaDati();
            e->OBJPrezzi().Listino().SetCliente(1001);
            e->OBJPrezzi().Listino().SetMarchio("CD");
        }
        std::shared_ptr<TW9comElemento> e;
    };
    fixtures::FaultSweep<Mondo> sweep;
    sweep.database = [](Mondo& m) { return &m.db_; };
    // Company values read are stored with their default (once).
    sweep.unchanged = false;
    sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint&) {
        EXPECT_FALSE(m.e->prezzo_calcolato());
        EXPECT_FALSE(m.hub->ListaClienti().ContainsKey("CD-1001"));
    };
    fixtures::SweepFaults(sweep, [](Mondo& m) { return MondoPrezzi::Prezzo(*m.e); });
}

// The element of a code the company gave a stored sheet (sheet 00000001 holds the cabinet's own
// sizes as numbers), given a door finish and given its own back, is priced on that sheet: a failure
// at any statement of its price writes no sheet, no code and draws no number, and the next price
// is the sheet's.
TEST(PrezziGuasti, APriceOfACodesElementBackOnItsSheetThatFailsAtAnyStatementWritesNoSheet) {
    struct Mondo : MondoPrezzi {
        Mondo() {
            db_.Exec("INSERT INTO art_codici_magazzino_scheda (c_articolo, c_scheda, c_codice_magazzino, "
                     "ds_estesa, ds_aggiuntiva, fg_convalidato) VALUES ('BASE60', '00000001', 'B60R', 'x', "
                     "'y', 1)");
            e = hub->GetElementoDaCodiceMagazzino("B60R");
            e->AddVarianteScheda("FIN_ANTA", "FINITURA", "NOCE");
            e->AddVarianteScheda("FIN_ANTA", "FINITURA", "ROVERE");
            e->OBJPrezzi().Listino().SetListino("PUB2026");
            e->OBJPrezzi().Listino().SetValuta("EUR");
            e->OBJPrezzi().Listino().SetCliente(1001);
            e->OBJPrezzi().Listino().SetMarchio("CD");
            scritto = Scritto();
        }
        // The sheets, the warehouse codes and the numerators, as one text.
        std::string Scritto() {
            return db_
                .Scalar("SELECT (SELECT group_concat(c_scheda) FROM schede_tecniche) || '|' || (SELECT "
                        "group_concat(c_articolo || c_scheda || c_codice_magazzino) FROM "
                        "art_codici_magazzino_scheda) || '|' || (SELECT group_concat(c_numeratore || "
                        "n_ultimo_protocollo) FROM tab_numeratori_anni)")
                .AsString();
        }
        std::shared_ptr<TW9comElemento> e;
        std::string scritto;
    };
    fixtures::FaultSweep<Mondo> sweep;
    sweep.database = [](Mondo& m) { return &m.db_; };
    // What a look-up of the article on its sheet stores (its association and warehouse article, as
    // any element on that sheet has them) and the company values stored with their default.
    sweep.unchanged = false;
    sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint& p) {
        EXPECT_FALSE(m.e->prezzo_calcolato()) << p.Describe();
        EXPECT_EQ(m.Scritto(), m.scritto) << p.Describe();
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](Mondo& m) {
        const double prezzo = MondoPrezzi::Prezzo(*m.e);
        return std::to_string(prezzo) + " " + m.e->c_scheda() + " " + m.e->OBJPrezzi().Listino().Scheda();
    });
    EXPECT_GT(r.failed, 0);
    // The undisturbed price, on the code's sheet, wrote nothing either.
    Mondo m;
    EXPECT_EQ(MondoPrezzi::Prezzo(*m.e), 534);
    EXPECT_EQ(m.e->OBJPrezzi().Listino().Scheda(), "00000001");
    EXPECT_EQ(m.Scritto(), m.scritto);
}

// ---------------------------------------------------------------- the list rows kept

// An element priced again after each change gives what a new element with the same changes gives:
// what its price object keeps between prices (the sheet its dressing found, the list's rows that
// do not depend on the sheet's values) changes no price.
TEST_F(PrezziDemo, AnElementPricedAgainAfterEachChangeGivesWhatANewElementGives) {
    using Passo = std::function<void(TW9comElemento&)>;
    const std::vector<std::pair<const char*, Passo>> passi = {
        {"door in walnut", [](TW9comElemento& e) { Scegli(e, "FIN_ANTA", "NOCE"); }},
        {"graphite carcass", [](TW9comElemento& e) { Scegli(e, "FIN_CASSA", "GRAFITE"); }},
        {"door in graphite", [](TW9comElemento& e) { Scegli(e, "FIN_ANTA", "GRAFITE"); }},
        {"width 800", [](TW9comElemento& e) { e.Setn_dim_x(800); }},
        {"door in oak", [](TW9comElemento& e) { Scegli(e, "FIN_ANTA", "ROVERE"); }},
        {"width 600", [](TW9comElemento& e) { e.Setn_dim_x(600); }},
        {"white carcass", [](TW9comElemento& e) { Scegli(e, "FIN_CASSA", "BIANCO"); }},
    };
    auto e = Mobile();
    EXPECT_DOUBLE_EQ(Prezzo(*e), 465.6);
    for (std::size_t n = 0; n < passi.size(); ++n) {
        SCOPED_TRACE(passi[n].first);
        passi[n].second(*e);
        auto nuovo = Mobile();
        for (std::size_t k = 0; k <= n; ++k)
            passi[k].second(*nuovo);
        const double atteso = Prezzo(*nuovo);
        EXPECT_DOUBLE_EQ(Prezzo(*e), atteso);
        EXPECT_EQ(e->OBJPrezzi().Listino().Scheda(), nuovo->OBJPrezzi().Listino().Scheda());
        EXPECT_EQ(e->OBJPrezzi().n_coefficente_listino(), nuovo->OBJPrezzi().n_coefficente_listino());
        EXPECT_NE(e->OBJPrezzi().Listino().ListinoConservato(), nullptr);
    }
}

// A price after a change of price list, list date or customer reads what the change asks for:
// the coefficient rows kept for the customer before, or the rows of the list before, are never
// served for the new inputs. Customer 1001 has a coefficient of its own in PUB2026 (1.25), and
// the list's coefficients have a release: before 2026 the first past coefficient (1) holds.
TEST_F(PrezziDemo, APriceAfterAChangeOfListDateOrCustomerReadsWhatTheChangeAsksFor) {
    db_.Exec(
        "INSERT INTO listino_coefficenti (n_progressivo, c_listino, c_cliente, c_formula, "
        "n_coefficente_presente, n_coefficente_futuro, n_coefficente_passato_1, n_coefficente_passato_2) "
        "VALUES (2, 'PUB2026', 1001, 'DECIMO', 1.25, 1.25, 1.25, 1.25)");
    db_.Exec("UPDATE listino_coefficenti SET n_coefficente_passato_1 = 1 WHERE n_progressivo = 1");
    db_.Exec("INSERT INTO rilasci_listino (c_listino, fg_tipo_rilascio, c_famiglia, c_modello, "
             "fg_rilascio_completo, dt_rilascio_editoriale, dt_rilascio_listino, dt_rilascio_edt_passato_1, "
             "dt_rilascio_lst_passato_1) VALUES ('PUB2026', 2, '*', '*', 1, '2026-01-01 00:00:00.000', "
             "'2026-01-01 00:00:00.000', '2025-01-01 00:00:00.000', '2025-01-01 00:00:00.000')");
    auto e = Mobile();
    e->OBJPrezzi().Listino().SetMarchio("CD");
    e->Setdt_listino(rtl::EncodeDate(2026, 6, 1));
    const struct {
        const char* cosa;
        std::function<void(TW9comElemento&)> cambia;
        double prezzo;
    } casi[] = {
        {"as it is", [](TW9comElemento&) {}, 465.6},
        // 380 + 12 points at the first past coefficient.
        {"a date before the release", [](TW9comElemento& e) { e.Setdt_listino(rtl::EncodeDate(2025, 6, 1)); },
         392},
        {"the date back", [](TW9comElemento& e) { e.Setdt_listino(rtl::EncodeDate(2026, 6, 1)); }, 465.6},
        // 412 x 1.25 = 515, the customer's rounding up leaves it.
        {"customer 1001", [](TW9comElemento& e) { e.OBJPrezzi().Listino().SetCliente(1001); }, 515},
        // 462 francs / 0.9412, rounded up by the customer.
        {"price list CH2026", [](TW9comElemento& e) { e.OBJPrezzi().Listino().SetListino("CH2026"); }, 491},
        {"PUB2026 again", [](TW9comElemento& e) { e.OBJPrezzi().Listino().SetListino("PUB2026"); }, 515},
        {"no customer", [](TW9comElemento& e) { e.OBJPrezzi().Listino().SetCliente(0); }, 465.6},
        {"a choice", [](TW9comElemento& e) { Scegli(e, "FIN_CASSA", "GRAFITE"); }, 488.2},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cosa);
        c.cambia(*e);
        EXPECT_DOUBLE_EQ(Prezzo(*e), c.prezzo);
    }
}

// A failure at any statement of a price keeps nothing half read: the price object keeps what the
// last good search kept (nothing before the first), the price is not computed, and the next price
// gives what an undisturbed one gives. Swept cold (the first price of an element whose sheet exists), after a
// choice (both sheets priced before) and after a change of price list.
enum class CasoGuasto { Freddo, DopoUnaScelta, DopoUnListino };

// An element of brand CD: cold, its sheet made; or priced with both carcasses, then given the
// graphite one again or price list CH2026.
struct MondoGuasto : MondoPrezzi {
    MondoGuasto() {
        e = Mobile();
        e->OBJPrezzi().Listino().SetMarchio("CD");
        if (caso == CasoGuasto::Freddo) {
            e->CalcolaDati();
        } else {
            for (const char* cassa : {"GRAFITE", "BIANCO"}) {
                Scegli(*e, "FIN_CASSA", cassa);
                Prezzo(*e);
            }
            if (caso == CasoGuasto::DopoUnaScelta)
                Scegli(*e, "FIN_CASSA", "GRAFITE");
            else
                e->OBJPrezzi().Listino().SetListino("CH2026");
        }
        conservato = e->OBJPrezzi().Listino().ListinoConservato();
    }
    std::shared_ptr<TW9comElemento> e;
    const TKLPrezzoListinoCST::Conservato* conservato = nullptr;
    static inline CasoGuasto caso = CasoGuasto::Freddo;
};

TEST(PrezziGuasti, AFailedPriceKeepsNothingItReadAndTheNextOneGivesThePrice) {
    for (const CasoGuasto caso : {CasoGuasto::Freddo, CasoGuasto::DopoUnaScelta, CasoGuasto::DopoUnListino}) {
        SCOPED_TRACE(static_cast<int>(caso));
        MondoGuasto::caso = caso;
        fixtures::FaultSweep<MondoGuasto> sweep;
        sweep.database = [](MondoGuasto& m) { return &m.db_; };
        // Company values read are stored with their default (once).
        sweep.unchanged = caso != CasoGuasto::Freddo;
        sweep.afterFailure = [](MondoGuasto& m, const fixtures::FaultPoint& p) {
            EXPECT_FALSE(m.e->prezzo_calcolato());
            // After the search, the price converts and rounds (currencies, rates, the list's
            // currency, the customer): a failure there leaves what the whole search read.
            bool dopoLaRicerca = false;
            for (const char* tabella :
                 {"FROM tab_valute", "FROM tab_cambi_giornalieri", "FROM tab_listini A", "FROM clienti"})
                dopoLaRicerca = dopoLaRicerca || p.text.find(tabella) != std::string::npos;
            if (!dopoLaRicerca) {
                EXPECT_EQ(m.e->OBJPrezzi().Listino().ListinoConservato(), m.conservato)
                    << "what was kept before";
            }
        };
        const fixtures::FaultSweepResult r =
            fixtures::SweepFaults(sweep, [](MondoGuasto& m) { return MondoPrezzi::Prezzo(*m.e); });
        EXPECT_GT(r.runs, 0);
    }
}

// The price's sheet of the content the dressing has just found is the dressing's: the content is
// looked up once per price.
TEST_F(PrezziDemo, APriceLooksTheContentOfItsSheetUpOnce) {
    auto e = Mobile();
    // Both sheets made before: a new sheet is looked up again when it is written.
    Prezzo(*e);
    Scegli(*e, "FIN_CASSA", "GRAFITE");
    Prezzo(*e);
    for (const char* cassa : {"BIANCO", "GRAFITE", "BIANCO"}) {
        SCOPED_TRACE(cassa);
        Scegli(*e, "FIN_CASSA", cassa);
        data::faults::Arm(data::FaultPlan::Counting());
        Prezzo(*e);
        const data::faults::Report inviate = data::faults::Disarm();
        int ricerche = 0;
        for (const std::string& testo : inviate.texts)
            if (testo.find("FROM schede_tecniche") != std::string::npos &&
                testo.find("varianti = :varianti") != std::string::npos)
                ++ricerche;
        EXPECT_EQ(ricerche, 1);
        EXPECT_EQ(e->OBJPrezzi().Listino().Scheda(), e->c_scheda());
    }
}

// ---------------------------------------------------------------- the codes of the sheet

// The root object's price object takes family, model and values from its caller: a sheet of codes
// the catalogue does not know is refused before a number is drawn or anything is written.
TEST_F(PrezziDemo, TheHubsPriceObjectRefusesASheetOfCodesTheCatalogueDoesNotKnow) {
    TW9comPrezzi& prezzi = *hub->OBJPrezzi();
    TKLPrezzoListinoCST& listino = prezzi.Listino();
    listino.SetListino("PUB2026");
    listino.SetValuta("EUR");
    listino.SetArticolo("BASE60");
    listino.SetArticoloAlias("BASE60");
    listino.SetDataListino(rtl::EncodeDate(2026, 6, 1));
    const struct {
        const char* modello;
        const char* anta;
        const char* testo;
    } casi[] = {
        {"BETA", "BIANCO", "Il modello \"BETA\" non è nel catalogo"},
        {"ALBA", "VIOLA", "Il valore \"VIOLA\" non è nel catalogo per la categoria \"FIN_ANTA\""},
    };
    const fixtures::DatabaseSnapshot prima(db_);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.testo);
        prezzi.Init();
        TKLdmSchedaTecnica& scheda = listino.KLdmSchedaTecnica();
        scheda.SetFamiglia("CUCINA");
        scheda.SetModello(c.modello);
        listino.SetModello(c.modello);
        scheda.SchedaTecnicaCategorie().AddValore("FIN_ANTA", "FINITURA", c.anta);
        scheda.SchedaTecnicaCategorie().AddValore("FIN_CASSA", "FINITURA", "ROVERE");
        scheda.SchedaTecnicaCategorie().AddValore("MANIGLIA", "MANIGLIA", "B128");
        try {
            prezzi.CalcolaPrezzo(tcpvNormale, nullptr, false);
            ADD_FAILURE() << "priced";
        } catch (const std::exception& errore) {
            EXPECT_NE(std::string(errore.what()).find(c.testo), std::string::npos) << errore.what();
        }
        EXPECT_EQ(fixtures::DatabaseSnapshot(db_).Differences(prima), "") << "nothing drawn, nothing written";
    }
    // Codes the catalogue knows: the sheet is made and priced (400 + 12 points, 1.13).
    prezzi.Init();
    TKLdmSchedaTecnica& scheda = listino.KLdmSchedaTecnica();
    scheda.SetFamiglia("CUCINA");
    scheda.SetModello("ALBA");
    listino.SetModello("ALBA");
    scheda.SchedaTecnicaCategorie().AddValore("FIN_ANTA", "FINITURA", "BIANCO");
    scheda.SchedaTecnicaCategorie().AddValore("FIN_CASSA", "FINITURA", "BIANCO");
    scheda.SchedaTecnicaCategorie().AddValore("MANIGLIA", "MANIGLIA", "B128");
    prezzi.CalcolaPrezzo(tcpvNormale, nullptr, false);
    EXPECT_DOUBLE_EQ(prezzi.n_prezzo_listino(), 465.6);
    EXPECT_FALSE(listino.Scheda().empty());
}

// ---------------------------------------------------------------- the order row's family and model

// With an order row, "MODELLO FAMIGLIA CALCOLO PREZZO ESPLOSO" = "0" (the default) lets the row's
// family and model choose the release and the model of the coefficient; "1" the element's own.
// The row is CUCINA/BETA, whose 2027 release puts the list date in the first past slot (380 + 12
// points); the element's own model ALBA has a coefficient of its own (1.2).
TEST(PrezziRiga, TheOrderRowOrTheElementChoosesReleaseAndModelByTheCompanyValue) {
    const struct {
        const char* valore; // nullptr: not set
        double prezzo;
        int32_t slot;
    } casi[] = {
        {nullptr, 443, 2}, // the row's: past slot 1, 392 x 1.13 = 442.96
        {"1", 494.4, 1},   // the element's: current slot, 412 x 1.2
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.valore ? c.valore : "default");
        MondoPrezzi m;
        if (c.valore != nullptr)
            m.db_.Exec(
                std::string("INSERT INTO tab_valori_aziendali (c_gruppo_utenti, c_programma, dato, valore) "
                            "VALUES ('*', '*', 'MODELLO FAMIGLIA CALCOLO PREZZO ESPLOSO', '") +
                c.valore + "')");
        m.db_.Exec(
            "INSERT INTO rilasci_listino (c_listino, fg_tipo_rilascio, c_famiglia, c_modello, "
            "fg_rilascio_completo, dt_rilascio_editoriale, dt_rilascio_listino, dt_rilascio_edt_passato_1, "
            "dt_rilascio_lst_passato_1) VALUES ('PUB2026', 1, 'CUCINA', 'BETA', 0, "
            "'2027-01-01 00:00:00.000', '2027-01-01 00:00:00.000', '2025-01-01 00:00:00.000', "
            "'2025-01-01 00:00:00.000')");
        m.db_.Exec("INSERT INTO listino_coefficenti (n_progressivo, c_listino, c_modello, c_formula, "
                   "n_coefficente_presente, n_coefficente_futuro, n_coefficente_passato_1, "
                   "n_coefficente_passato_2) VALUES (2, 'PUB2026', 'ALBA', 'DECIMO', 1.2, 1.2, 1.2, 1.2)");
        auto e = m.Mobile();
        e->Setdt_listino(rtl::EncodeDate(2026, 6, 1));
        auto riga = m.hub->NuovoElemento();
        riga->Setc_famiglia("CUCINA");
        riga->Setc_modello("BETA");
        e->CalcolaPrezzo("*", "*", riga.get());
        EXPECT_DOUBLE_EQ(e->OBJPrezzi().n_prezzo_listino(), c.prezzo);
        EXPECT_EQ(e->OBJPrezzi().fg_tipo_delta_punti_usato(), c.slot);
        // Without a row the element's own choose, whatever the company value.
        auto solo = m.Mobile();
        solo->Setdt_listino(rtl::EncodeDate(2026, 6, 1));
        EXPECT_DOUBLE_EQ(MondoPrezzi::Prezzo(*solo), 494.4);
    }
}

// Composition: G has the child P, P the child R, R the child C (two of them). Priced with G, each
// element gets its sequence number from 0; priced again from R, the counting starts again at R,
// whose row is the root of the rows: it names itself as parent, not P (whose number, 1, is the
// one C had in the first composition).
TEST_F(PrezziDemo, AnElementComposedWithItsChildrenGetsItsOwnRowAsRoot) {
    auto g = Mobile();
    auto p = Mobile();
    auto r = Mobile();
    auto c = Mobile();
    g->AddElementoFiglio(p);
    p->AddElementoFiglio(r);
    r->AddElementoFiglio(c);
    c->Setn_qta(2);
    for (const auto& e : {g, p, r, c})
        e->Setfg_calcolo_prezzo_vendita(2);
    g->OBJPrezzi().Listino().SetCliente(1001);
    g->OBJPrezzi().Listino().SetMarchio("CD");

    g->CalcolaPrezziComposizione();
    EXPECT_EQ(g->n_sequenza_esploso(), 0);
    EXPECT_EQ(p->n_sequenza_esploso(), 1);
    EXPECT_EQ(r->n_sequenza_esploso(), 2);
    EXPECT_EQ(c->n_sequenza_esploso(), 3);
    // Every element priced in the root's list for its customer, in substitution (it has a
    // composition): no customer rounding.
    for (const auto& e : {g, p, r, c}) {
        EXPECT_EQ(e->OBJPrezzi().Listino().Cliente(), 1001);
        EXPECT_DOUBLE_EQ(e->OBJPrezzi().n_prezzo_listino(), 465.6);
    }
    // G's own price with its descendants', each weighted by its quantity over its parent's:
    // 465.6 x (1 + 1 + 1 + 2) = 2328 (the customer rounds the composed gross prices up).
    EXPECT_EQ(g->n_prezzo_listino_composizione(), 2328);

    r->CalcolaPrezziComposizione();
    EXPECT_EQ(r->n_sequenza_esploso(), 0);
    EXPECT_EQ(c->n_sequenza_esploso(), 1);
    EXPECT_EQ(r->n_prezzo_listino_composizione(), 1397) << "465.6 x 3 = 1396.8, rounded up";
    EXPECT_EQ(r->OBJPrezzi().Listino().Cliente(), 1001) << "R keeps what the first composition gave it";
}

// The composition of an element whose sale-price kind is not 2 uses the element's price as it is
// when computed (the caller's price when priced before), and prices it first, as the caller's
// CalcolaPrezzo does, when it is not (never priced); its children are priced (465.6 each,
// quantities 1 and 2). Kind 2 prices it first as its own order row. With kind 1 the element's row
// is no invoice row: the composed price is not rounded.
TEST_F(PrezziDemo, AnElementOfAnotherKindIsComposedWithThePriceItHas) {
    const struct {
        int32_t tipo;
        bool prezzataPrima;
        double composto;
        bool calcolato;
    } casi[] = {
        {1, false, 1862.4, true}, // 465.6 + 465.6 x 1 + 465.6 x 2
        {1, true, 1862.4, true},
        {0, false, 1862.4, true},
        {2, false, 1862.4, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.tipo) + (c.prezzataPrima ? " priced before" : ""));
        auto g = Mobile();
        auto p = Mobile();
        auto q = Mobile();
        g->AddElementoFiglio(p);
        g->AddElementoFiglio(q);
        q->Setn_qta(2);
        g->Setfg_calcolo_prezzo_vendita(c.tipo);
        if (c.prezzataPrima) {
            EXPECT_DOUBLE_EQ(Prezzo(*g), 465.6);
        }
        g->CalcolaPrezziComposizione();
        EXPECT_DOUBLE_EQ(g->n_prezzo_listino_composizione(), c.composto);
        EXPECT_EQ(g->prezzo_calcolato(), c.calcolato);
        for (const auto& figlio : {p, q}) {
            EXPECT_TRUE(figlio->prezzo_calcolato());
            EXPECT_DOUBLE_EQ(figlio->OBJPrezzi().n_prezzo_listino(), 465.6);
        }
    }
}

// A composition that fails at any of its statements (the prices of the element and its child, the
// customer's rounding, the company's apportionment setting the composition engine reads after the
// children are priced) reaches the caller and leaves no composed price: the element keeps the
// composed prices it had, each element marked priced has its whole price, and the next
// composition composes what an undisturbed one does. The element is of kind 2 (priced as its own
// order row) or of kind 0 and never priced (priced first as the caller would price it).
template <int32_t Tipo> void SweepComposizione() {
    struct Mondo : MondoPrezzi {
        Mondo() {
            radice = Mobile();
            figlio = Mobile();
            radice->AddElementoFiglio(figlio);
            // The sheet of their dressing is made before (a sheet's number, once taken, is not
            // given back): the statements of the price and of the composition are swept.
            radice->CalcolaDati();
            figlio->CalcolaDati();
            figlio->Setn_qta(2);
            radice->Setfg_calcolo_prezzo_vendita(Tipo);
            radice->OBJPrezzi().Listino().SetCliente(1001);
            radice->OBJPrezzi().Listino().SetMarchio("CD");
        }
        std::vector<double> Composti() const {
            return {radice->n_prezzo_listino_composizione(), radice->n_sovrapprezzo_listino_composizione(),
                    radice->n_sovrapprezzo_fuori_misura_composizione()};
        }
        std::shared_ptr<TW9comElemento> radice;
        std::shared_ptr<TW9comElemento> figlio;
    };
    {
        Mondo m;
        m.radice->CalcolaPrezziComposizione();
        EXPECT_EQ(m.Composti(), (std::vector<double>{1397, 0, 0})) << "465.6 x 3 = 1396.8, rounded up";
    }
    fixtures::FaultSweep<Mondo> sweep;
    sweep.database = [](Mondo& m) { return &m.db_; };
    // Company values read are stored with their default (once).
    sweep.unchanged = false;
    sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint&) {
        EXPECT_EQ(m.Composti(), (std::vector<double>{0, 0, 0})) << "nothing composed";
        for (const auto& e : {m.radice, m.figlio})
            if (e->prezzo_calcolato()) {
                EXPECT_DOUBLE_EQ(e->OBJPrezzi().n_prezzo_listino(), 465.6);
            }
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](Mondo& m) {
        m.radice->CalcolaPrezziComposizione();
        return m.Composti();
    });
    // Its last statements: the company's apportionment setting, read after every element is
    // priced (and stored with its default "0").
    ASSERT_GE(r.texts.size(), 2u);
    EXPECT_NE(r.texts[r.texts.size() - 2].find("SELECT valore FROM tab_valori_aziendali"), std::string::npos);
    EXPECT_NE(r.texts.back().find("INSERT INTO tab_valori_aziendali"), std::string::npos);
}

TEST(PrezziGuasti, ACompositionThatFailsAtAnyStatementReportsItAndComposesNothing) {
    SweepComposizione<2>();
}

TEST(PrezziGuasti, ACompositionOfARootNeverPricedThatFailsAtAnyStatementComposesNothing) {
    SweepComposizione<0>();
}

// An element made as an explosion makes its children makes its price-list search and its release
// manager when it is first priced. Its first price gives what an element whose price objects were
// used before gives; a failure at any statement of it leaves the element priced whole or not
// priced, and the next price gives the price.
TEST(PrezziGuasti, AnElementsFirstPriceThatFailsAtAnyStatementLeavesItToTheNextOne) {
    struct Mondo : MondoPrezzi {
        Mondo() {
            for (int i = 0; i < 2; ++i) {
                // Made and dressed as an explosion makes its children: nothing asks for a price.
                auto e = hub->NuovoElemento();
                e->SetDatiArticolo("BASE60");
                e->Setc_famiglia("CUCINA");
                e->Setc_modello("ALBA");
                e->LeggiVestizione();
                // Its sheet is made before: the statements of the price are swept.
                e->CalcolaDati();
                elementi.push_back(e);
            }
            elementi[1]->Setn_qta(2);
        }
        // The first price of each element, given the root's list, currency and customer as a
        // composition gives them.
        std::vector<double> Prezzi() {
            std::vector<double> prezzi;
            for (const auto& e : elementi) {
                TKLPrezzoListinoCST& listino = e->OBJPrezzi().Listino();
                listino.SetListino("PUB2026");
                listino.SetValuta("EUR");
                listino.SetCliente(1001);
                listino.SetMarchio("CD");
                prezzi.push_back(Prezzo(*e));
            }
            return prezzi;
        }
        std::vector<std::shared_ptr<TW9comElemento>> elementi;
    };
    {
        Mondo m;
        auto prima = m.Mobile();
        prima->CalcolaDati();
        prima->OBJPrezzi().Listino().SetCliente(1001);
        prima->OBJPrezzi().Listino().SetMarchio("CD");
        const double atteso = MondoPrezzi::Prezzo(*prima);
        EXPECT_DOUBLE_EQ(atteso, 466) << "465.6, rounded up by the customer";
        EXPECT_EQ(m.Prezzi(), (std::vector<double>{atteso, atteso}));
    }
    fixtures::FaultSweep<Mondo> sweep;
    sweep.database = [](Mondo& m) { return &m.db_; };
    // Company values read are stored with their default (once).
    sweep.unchanged = false;
    sweep.afterFailure = [](Mondo& m, const fixtures::FaultPoint&) {
        for (const auto& e : m.elementi)
            if (e->prezzo_calcolato()) {
                EXPECT_DOUBLE_EQ(e->OBJPrezzi().n_prezzo_listino(), 466);
            }
        EXPECT_FALSE(m.elementi[1]->prezzo_calcolato()) << "priced last";
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](Mondo& m) { return m.Prezzi(); });
    EXPECT_GT(r.runs, 0);
}

// A tree the caller builds may be deeper than a host thread's stack holds frames of a walk: the
// composition walks it without a frame per level. In a child process (a crash ends the child, not
// the test), on a thread of 128 KB (a host's small stack): a chain of 1,100 screws below a cabinet,
// each of kind 2, is priced to its end and its composition refused with the composition's own
// message (deeper than it takes); with the first screw of kind 0, the cabinet composes with it
// alone: 465.6 + 0 (the screw has no price).
TEST_F(PrezziDemo, ADeepChainOfChildrenIsPricedOnASmallStack) {
    std::shared_ptr<TW9comElemento> radice, primo, ultimo;
    const auto catena = [&] {
        radice = Mobile();
        radice->Setfg_calcolo_prezzo_vendita(2);
        ultimo = radice;
        for (int i = 0; i < 1100; ++i) {
            const std::shared_ptr<TW9comElemento> vite = hub->NuovoElemento();
            vite->SetDatiArticolo("VITE");
            vite->Setfg_calcolo_prezzo_vendita(2);
            ultimo->AddElementoFiglio(vite);
            ultimo = vite;
            if (!primo) primo = vite;
        }
    };
    const auto componi = [&] {
        std::string rifiuto = "none";
        try {
            radice->CalcolaPrezziComposizione();
        } catch (const std::exception& e) {
            rifiuto = e.what();
        }
        if (rifiuto != "Order row 1: row 1-1-1001 lies deeper than 1000 levels below its top row")
            throw std::runtime_error("the whole chain composed with the refusal: " + rifiuto);
        if (!ultimo->prezzo_calcolato() || ultimo->OBJPrezzi().Listino().Listino() != "PUB2026")
            throw std::runtime_error("the last screw is not priced with the cabinet's list");
        primo->Setfg_calcolo_prezzo_vendita(0);
        radice->CalcolaPrezziComposizione();
        if (rtl::FloatToStr(radice->n_prezzo_listino_composizione()) != "465.6")
            throw std::runtime_error("the cut chain composed to " +
                                     rtl::FloatToStr(radice->n_prezzo_listino_composizione()));
    };
    fixtures::ChildLimits limiti;
    limiti.stackBytes = 128 * 1024;
    EXPECT_EQ(fixtures::RunInLimitedChild(catena, componi, limiti), "");
}

} // namespace
