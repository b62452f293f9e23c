// Prices end to end as a scripting host reaches them: the library loaded with dlopen, every
// object reached and every member called by name (GetIDsOfNames + Invoke) on a fresh copy of the
// demo database. The demo prices the base cabinet BASE60 (family CUCINA, model ALBA) in price list
// PUB2026 (euro): 400 points, 12 for the 128 mm bar handle, walnut doors 15 % of the points before
// them, 0.2 points a millimetre of width above 600 up to 1200, 380 points before the 2026 release;
// coefficient 1.13 and a rounding to one decimal; customer 1001 of brand CD rounds its gross prices
// up to the euro. Price list CH2026 (francs, 0.9412 a euro): 450 points, the handles as PUB2026.
#include "ByNameProva.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <cmath>
#include <functional>
#include <iomanip>
#include <latch>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using bynametest::Date;
using bynametest::I4;
using bynametest::Object;
using bynametest::Outcome;
using bynametest::R8;
using bynametest::Text;

// The installations' own price tables that price the demo's cabinet for the demo's customer. HOX
// (installation HOX): 700 for the band of the white door in the customer's primary list; Wuvo
// (installation WUV): a scheme of 300. Each is then turned by the list's coefficient 1.13 (791,
// 339). `row` gives the priced row from its start to its end (SQL literals: a quoted date, NULL).
struct InstallationPrices {
    const char* installation;
    std::vector<std::string> setup;
    const char* table; // of the priced rows
    std::function<std::string(const std::string& start, const std::string& end)> row;
    double price;
};

std::vector<InstallationPrices> InstallationsPrices() {
    return {
        {"HOX",
         {"INSERT INTO tab_valori_aziendali (c_gruppo_utenti, c_programma, dato, valore, ds_valore) VALUES "
          "('*', '*', 'HOX CALCOLO PREZZI ESTERNO', '1', 'Prezzi esterni')",
          "INSERT INTO HOXart_generali (c_articolo, c_linea_vendita_hox) VALUES ('BASE60', 'LV1')",
          "INSERT INTO HOXclienti_listini (c_nome_cl, c_linea_vendita_cl, c_listino_cl) VALUES (1001, 'LV1', "
          "'P1')",
          "INSERT INTO HOXfasce_prezzo_articolo (c_articolo, c_categoria, n_ordinamento_esp) VALUES "
          "('BASE60', 'FIN_ANTA', 1)"},
         "HOXlistini_ebs",
         [](const std::string& start, const std::string& end) {
             return "INSERT INTO HOXlistini_ebs (c_articolo_lebs, c_listino_primario_lebs, "
                    "c_fascia_prezzo_1_lebs, dt_inizio_validita_lebs, importo_lebs, c_valuta_lebs, "
                    "dt_fine_validita_lebs) VALUES ('BASE60', 'P1', 'BIANCO', " +
                    start + ", 700, 'EUR', " + end + ")";
         },
         791},
        {"WUV",
         {},
         "WUVOAALSTWUVO",
         [](const std::string& start, const std::string& end) {
             return "INSERT INTO WUVOAALSTWUVO (c_schema_prezzi, dt_inizio_validita, n_importo, "
                    "dt_fine_validita) VALUES ('S10', " +
                    start + ", 300, " + end + ")";
         },
         339},
    };
}

// A moment as the SQL literal of a date column.
std::string Moment(double moment) {
    return "'" + rtl::DateTimeToIso(moment) + "'";
}

// The database made an installation of the module, whose rows then price the cabinet.
void Install(fixtures::TestDatabase& db, const InstallationPrices& module) {
    db.Exec(std::string("UPDATE versioni SET cliente = '") + module.installation + "'");
    for (const std::string& sql : module.setup)
        db.Exec(sql);
}

class PriceByName : public bynametest::LibraryByName {
protected:
    // The price wrapper of an element set to price list and currency.
    static Object Price(const Object& element, const std::string& list = "PUB2026",
                        const std::string& currency = "EUR") {
        Object price = element.CallObject("prezzo", DISPATCH_PROPERTYGET);
        EXPECT_EQ(price.Put("c_listino", Text(list)).hr, S_OK);
        EXPECT_EQ(price.Put("c_valuta", Text(currency)).hr, S_OK);
        return price;
    }
    // The element priced (CalcolaPrezzo) and its list price read through its price wrapper.
    static double Priced(const Object& element, const Object& price) {
        element.Call("CalcolaPrezzo");
        return price.GetReal("n_prezzo_listino");
    }
    // A caller's write refused for a text that is no date, with SQL Server's message and the column
    // of the coefficients it was for.
    static void ExpectNoDateFor(const bynametest::TextOutcome& outcome, const std::string& column) {
        EXPECT_EQ(outcome.hr, DISP_E_EXCEPTION);
        EXPECT_NE(
            outcome.description.find("Conversion failed when converting date and/or time from character "
                                     "string"),
            std::string::npos)
            << outcome.description;
        EXPECT_NE(outcome.description.find("column '" + column + "' of table 'listino_coefficenti'"),
                  std::string::npos)
            << outcome.description;
    }
    // The demo's cabinet priced for no customer on 2026-03-31 by a root object of its own (nothing of
    // an earlier price kept).
    static double PricedForNoCustomerOnTheLastOfMarch(fixtures::TestDatabase& db) {
        Object root = RootOn(db);
        Object element = BaseCabinetOf(root);
        Object price = Price(element);
        EXPECT_EQ(price.Put("c_cliente", I4(0)).hr, S_OK);
        EXPECT_EQ(price.Put("c_marchio", Text("*")).hr, S_OK);
        EXPECT_EQ(price.Put("dt_acquisizione", Date(rtl::EncodeDate(2026, 3, 31))).hr, S_OK);
        return Priced(element, price);
    }
    // The demo's cabinet of that list date priced for the demo's customer by a new root object (which
    // reads the installation's code as it connects) with the module's row from `start` to `end`; the
    // row is deleted afterwards.
    static double PricedByTheRow(fixtures::TestDatabase& db, const InstallationPrices& module,
                                 const std::string& start, const std::string& end, double listDate) {
        db.Exec(module.row(start, end));
        const Object root = RootOn(db);
        Object element = BaseCabinetOf(root);
        EXPECT_EQ(element.Put("dt_listino", Date(listDate)).hr, S_OK);
        const double price = PriceForTheDemoCustomer(element);
        db.Exec(std::string("DELETE FROM ") + module.table);
        return price;
    }
    // A call that must fail with the automation failure and a description holding `text`.
    static void ExpectFailure(const Object& object, const std::string& name, WORD flags,
                              const std::string& text, std::vector<VARIANT> args = {}) {
        Outcome o = object.Invoke(name, flags, std::move(args));
        EXPECT_EQ(o.hr, DISP_E_EXCEPTION) << name;
        EXPECT_EQ(o.scode, E_UNEXPECTED) << name;
        EXPECT_NE(o.description.find(text), std::string::npos) << name << ": " << o.description;
        VariantClear(&o.result);
    }
};

TEST_F(PriceByName, TheCabinetsPriceAndItsGroupsBeforeAndAfterTheWalnutDoorAreTheDemoRowsWorkedByHand) {
    Object element = BaseCabinet();
    Object price = Price(element);
    // 412 points x 1.13 = 465.56, 465.6; the head 400 x 1.13 = 452; the handle 12 x 1.13 = 13.56.
    EXPECT_DOUBLE_EQ(Priced(element, price), 465.6);
    EXPECT_EQ(price.GetReal("n_sovrapprezzo_listino"), 0);
    EXPECT_EQ(Groups(price), "1:452 2:13.6[MANIGLIA=B128/B128]");
    EXPECT_EQ(price.GetInteger("fg_tipo_delta_punti_usato"), 1);
    EXPECT_DOUBLE_EQ(price.GetReal("n_coefficente_listino"), 1.13);
    EXPECT_EQ(price.GetText("c_formula_arrotondamento"), "math.floor(B1 * 10 + 0.5) / 10");
    EXPECT_EQ(price.GetReal("n_cambio_listino"), 1);
    EXPECT_EQ(price.GetText("c_scheda"), element.GetText("c_scheda"));

    // Walnut: 15 % of 412 = 61.8, 62 points; 474 x 1.13 = 535.62, 535.6; its group 62 x 1.13 = 70.06.
    ASSERT_EQ(Category(element, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE")).hr, S_OK);
    EXPECT_DOUBLE_EQ(Priced(element, price), 535.6);
    EXPECT_EQ(Groups(price), "1:452 2:13.6[MANIGLIA=B128/B128] 2%:70.1[FIN_ANTA=NOCE/NOCE]");

    // The demo's customer rounds up to the euro.
    EXPECT_EQ(price.Put("c_cliente", I4(1001)).hr, S_OK);
    EXPECT_EQ(price.Put("c_marchio", Text("CD")).hr, S_OK);
    EXPECT_EQ(Priced(element, price), 536);
    EXPECT_EQ(price.GetInteger("c_cliente"), 1001);
    EXPECT_EQ(price.GetText("c_marchio"), "CD");
}

TEST_F(PriceByName, ThePriceFollowsThePriceListTheDateAndTheWidthAcrossItsRange) {
    Object element = BaseCabinet();
    Object price = Price(element);
    ASSERT_DOUBLE_EQ(Priced(element, price), 465.6);

    // 462 francs at 0.9412 a euro: 490.86 euro.
    ASSERT_EQ(price.Put("c_listino", Text("CH2026")).hr, S_OK);
    EXPECT_DOUBLE_EQ(Priced(element, price), 490.86);
    EXPECT_DOUBLE_EQ(price.GetReal("n_cambio_listino"), 1 / 0.9412);
    EXPECT_EQ(Groups(price), "1:450 2:12[MANIGLIA=B128/B128]");
    ASSERT_EQ(price.Put("c_listino", Text("PUB2026")).hr, S_OK);
    EXPECT_DOUBLE_EQ(Priced(element, price), 465.6);

    // Before the 2026 release: 392 points, 442.96, 443.
    ASSERT_EQ(element.Put("dt_listino", Date(rtl::EncodeDate(2025, 6, 1))).hr, S_OK);
    EXPECT_DOUBLE_EQ(Priced(element, price), 443);
    EXPECT_EQ(price.GetInteger("fg_tipo_delta_punti_usato"), 2);
    ASSERT_EQ(element.Put("dt_listino", Date(rtl::EncodeDate(2026, 6, 1))).hr, S_OK);
    EXPECT_DOUBLE_EQ(Priced(element, price), 465.6);

    // The width across the range: 600 is its open lower bound, 1200 its closed upper one.
    const struct {
        double width;
        double price;
        const char* groups;
    } widths[] = {
        {800, 510.8, "1:452 2:13.6[MANIGLIA=B128/B128] 4:45.2"},   // 40 points: 452 x 1.13
        {1200, 601.2, "1:452 2:13.6[MANIGLIA=B128/B128] 4:135.6"}, // 120 points: 532 x 1.13
        {1300, 465.6, "1:452 2:13.6[MANIGLIA=B128/B128]"},         // beyond the range
        {600, 465.6, "1:452 2:13.6[MANIGLIA=B128/B128]"},          // the article's own
    };
    for (const auto& w : widths) {
        SCOPED_TRACE(w.width);
        ASSERT_EQ(element.Put("n_dim_x", R8(w.width)).hr, S_OK);
        EXPECT_DOUBLE_EQ(Priced(element, price), w.price);
        EXPECT_EQ(Groups(price), w.groups);
    }
}

// Whether the cabinet has children decides how it is priced: alone, with the customer's rounding
// of gross prices (465.56 up to 466); with children, in substitution for its composition, without
// it (465.6). Every change of its children prices it again: a price after the change is the one a
// cabinet that had those children from the start is given.
TEST_F(PriceByName, EveryChangeOfTheChildrenPricesTheCabinetAgain) {
    const auto forCustomer = [](const Object& element) {
        Object price = Price(element);
        EXPECT_EQ(price.Put("c_cliente", I4(1001)).hr, S_OK);
        EXPECT_EQ(price.Put("c_marchio", Text("CD")).hr, S_OK);
        return price;
    };
    Object exploded = BaseCabinet();
    Object explodedPrice = forCustomer(exploded);
    exploded.Call("EsplosioneScalare");
    ASSERT_DOUBLE_EQ(Priced(exploded, explodedPrice), 465.6) << "exploded, then priced";

    Object element = BaseCabinet();
    Object price = forCustomer(element);
    ASSERT_EQ(Priced(element, price), 466) << "alone";
    Object added;
    const struct {
        const char* change;
        std::function<void()> make;
        double price;
    } changes[] = {
        {"explosion", [&] { element.Call("EsplosioneScalare"); }, 465.6},
        {"children deleted", [&] { element.Call("DeleteFigli"); }, 466},
        {"completion", [&] { element.Call("CompletaEsplosioneScalare"); }, 465.6},
        {"children deleted again", [&] { element.Call("DeleteFigli"); }, 466},
        {"a child added", [&] { added = element.CallObject("AddElementoFiglio", DISPATCH_METHOD); }, 465.6},
        {"the child removed", [&] { element.Call("DelElementoFiglioDaId", {I4(added.GetInteger("n_id"))}); },
         466},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.make();
        EXPECT_DOUBLE_EQ(Priced(element, price), c.price);
    }

    // A cabinet priced alone, then made a child of another: it is priced again as a child.
    Object child = BaseCabinet();
    Object childPrice = forCustomer(child);
    ASSERT_EQ(Priced(child, childPrice), 466);
    element.CallObject("AddElementoFigliodaId", DISPATCH_METHOD, {I4(child.GetInteger("n_id"))});
    EXPECT_DOUBLE_EQ(Priced(child, childPrice), 465.6);
}

// The element's sheet and its price's sheet are one sheet at every rounding boundary of the width
// (the cabinet's own is 600): the width is held in ten-thousandths, halves to the even neighbour,
// 0 where that is the cabinet's own. The root object's price object, given the width and the
// cabinet's own, prices the same sheet; a negative width is refused and changes nothing.
TEST_F(PriceByName, TheElementsSheetAndItsPricesSheetAreOneSheetAtTheRoundingBoundaries) {
    Object own = RootPrice();
    const auto sheetX = [&](const std::string& sheet) {
        return db_
            .Scalar("SELECT CAST(ROUND(n_dim_1 * 10000) AS INTEGER) FROM schede_tecniche WHERE c_scheda = '" +
                    sheet + "'")
            .AsInt64();
    };
    const struct {
        double width;
        std::int64_t x; // the sheet's, in ten-thousandths
        double price;
    } widths[] = {
        {600.00005, 0, 465.6}, // half a ten-thousandth above: the even neighbour, the cabinet's own
        {600.0000499999, 0, 465.6},
        {600.00005000001, 6000001, 465.6}, // 0.00002 points more: 465.56, 465.6
        {599.99995, 0, 465.6},             // half below: the even neighbour again
        {599.9999499999, 5999999, 465.6},  // below the range
        {600.00015, 6000002, 465.6},
        {std::nextafter(600.0, 1000.0), 0, 465.6}, // floating-point noise
        {std::nextafter(800.0, 1000.0), 8000000, 510.8},
        {0, 0, 465.6},
    };
    Object element = BaseCabinet();
    Object price = Price(element);
    for (const auto& w : widths) {
        SCOPED_TRACE(::testing::Message() << std::setprecision(17) << w.width);
        ASSERT_EQ(element.Put("n_dim_x", R8(w.width)).hr, S_OK);
        EXPECT_DOUBLE_EQ(Priced(element, price), w.price);
        const std::string sheet = element.GetText("c_scheda");
        EXPECT_EQ(price.GetText("c_scheda"), sheet);
        EXPECT_EQ(sheetX(sheet), w.x);

        own.Call("Init");
        for (const auto& [category, group, value] : {std::tuple{"FIN_ANTA", "FINITURA", "BIANCO"},
                                                     {"FIN_CASSA", "FINITURA", "BIANCO"},
                                                     {"MANIGLIA", "MANIGLIA", "B128"}})
            own.Call("AddVariante", {Text(category), Text(group), Text(value)});
        ASSERT_EQ(own.Put("n_dim_x", R8(w.width)).hr, S_OK);
        ASSERT_EQ(own.Put("n_dim_x_originale", R8(600)).hr, S_OK);
        own.Call("CalcolaDataListino");
        own.Call("CalcolaPrezzo");
        EXPECT_EQ(own.GetText("c_scheda"), sheet);
        EXPECT_DOUBLE_EQ(own.GetReal("n_prezzo_listino"), w.price);
    }
    const std::string last = element.GetText("c_scheda");
    for (const double negative : {-600.00005, -0.00015}) {
        SCOPED_TRACE(negative);
        ExpectFailure(element, "n_dim_x", DISPATCH_PROPERTYPUT, "Dimensione x non valida", {R8(negative)});
        EXPECT_EQ(element.GetReal("n_dim_x"), 0);
        EXPECT_DOUBLE_EQ(Priced(element, price), 465.6);
        EXPECT_EQ(element.GetText("c_scheda"), last);
    }
}

// With the cabinet's width and depth on one axis, a width changed to the depth's own value still
// changes the cabinet: its sheet holds that width, and its price is the price of that sheet.
TEST_F(PriceByName, WithTwoDimensionsOnOneAxisThePriceIsThePriceOfTheElementsOwnSheet) {
    db_.Exec("UPDATE art_gestionali SET fg_coord_spaziale_2 = 0 WHERE c_articolo = 'BASE60'");
    Object element = BaseCabinet();
    Object price = Price(element);
    ASSERT_DOUBLE_EQ(Priced(element, price), 465.6);
    const std::string own = element.GetText("c_scheda");
    for (const double width : {580.0, 580.00004}) {
        SCOPED_TRACE(width);
        ASSERT_EQ(element.Put("n_dim_1", R8(width)).hr, S_OK);
        EXPECT_DOUBLE_EQ(Priced(element, price), 465.6);
        const std::string sheet = element.GetText("c_scheda");
        EXPECT_NE(sheet, own);
        EXPECT_EQ(price.GetText("c_scheda"), sheet);
        EXPECT_EQ(db_.Scalar("SELECT CAST(ROUND(n_dim_1 * 10000) AS INTEGER) FROM schede_tecniche WHERE "
                             "c_scheda = '" +
                             sheet + "'")
                      .AsInt64(),
                  5800000);
    }
}

TEST_F(PriceByName, AMissingRateAnUnknownListOrAFailingFormulaGiveTheCatalogueTextAndALaterPriceSucceeds) {
    db_.Exec("INSERT INTO tab_valute (c_valuta, ds_valuta, fg_tipo_valuta, fg_divisa_gestita_con_decimali) "
             "VALUES ('USD', 'Dollaro', 1, 2)");
    db_.Exec(
        "INSERT INTO tab_listini (c_listino, ds_listino, c_valuta) VALUES ('US2026', 'Listino USA', 'USD')");
    Object element = BaseCabinet();
    Object price = Price(element);
    const struct {
        const char* list;
        const char* text;
    } failures[] = {
        {"US2026", "CAMBIO DALLA VALUTA <USD> ALLA VALUTA <EUR> NON TROVATO"},
        {"NESSUNO", "LISTINO <NESSUNO> INESISTENTE"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.list);
        ASSERT_EQ(price.Put("c_listino", Text(f.list)).hr, S_OK);
        ExpectFailure(element, "CalcolaPrezzo", DISPATCH_METHOD, f.text);
        ASSERT_EQ(price.Put("c_listino", Text("PUB2026")).hr, S_OK);
        EXPECT_DOUBLE_EQ(Priced(element, price), 465.6);
    }

    db_.Exec("UPDATE tab_formule_arrotondamenti SET formula = 'B1 +' WHERE c_formula = 'DECIMO'");
    Object other = BaseCabinet();
    Object otherPrice = Price(other);
    ExpectFailure(other, "CalcolaPrezzo", DISPATCH_METHOD, "ERRORE DI SINTASSI NELLA FORMULA B1 +");
    db_.Exec("UPDATE tab_formule_arrotondamenti SET formula = 'math.floor(B1 * 10 + 0.5) / 10' "
             "WHERE c_formula = 'DECIMO'");
    EXPECT_DOUBLE_EQ(Priced(other, otherPrice), 465.6);
}

// A coefficient row valid until a day prices all of that day, whatever the time the price object
// took as its acquisition date; from the next day the list has no coefficient (412 points, 412).
TEST_F(PriceByName, ACoefficientValidUntilADayHoldsAtEveryTimeOfThatDay) {
    db_.Exec("UPDATE listino_coefficenti SET dt_validita_a = '2026-03-31 00:00:00.000' WHERE c_listino = "
             "'PUB2026'");
    Object element = BaseCabinet();
    Object price = Price(element);
    const rtl::TDateTime giorno = rtl::EncodeDate(2026, 3, 31);
    const auto alle = [](rtl::TDateTime day, int hour, int minute, int second) {
        return rtl::ComposeDateTime(day, rtl::EncodeTime(hour, minute, second, 0));
    };
    const struct {
        const char* name;
        rtl::TDateTime acquired;
        double price, coefficient;
    } cases[] = {
        {"midnight", giorno, 465.6, 1.13},
        {"a second after midnight", alle(giorno, 0, 0, 1), 465.6, 1.13},
        {"noon", alle(giorno, 12, 0, 0), 465.6, 1.13},
        {"a second before midnight", alle(giorno, 23, 59, 59), 465.6, 1.13},
        {"the next day", rtl::EncodeDate(2026, 4, 1), 412, 1},
        {"the next day at noon", alle(rtl::EncodeDate(2026, 4, 1), 12, 0, 0), 412, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(price.Put("dt_acquisizione", Date(c.acquired)).hr, S_OK);
        EXPECT_DOUBLE_EQ(Priced(element, price), c.price);
        EXPECT_DOUBLE_EQ(price.GetReal("n_coefficente_listino"), c.coefficient);
    }
}

// A coefficient row holds on the acquisition's day when it holds at that day's first instant: a row
// from 2026-03-31 at 08:00 holds for an acquisition neither that day, at midnight, 07:00 or 19:00,
// nor the day before (412 points, 412), but the next day (465.6); a row until 2026-03-31 at 08:00
// holds that day at 19:00, not the next day.
TEST_F(PriceByName, ACoefficientThatStartsOrEndsAtATimeOfDayIsJudgedAtTheDaysFirstInstant) {
    Object element = BaseCabinet();
    Object price = Price(element);
    const rtl::TDateTime day = rtl::EncodeDate(2026, 3, 31);
    const auto at = [](rtl::TDateTime d, int hour) {
        return rtl::ComposeDateTime(d, rtl::EncodeTime(hour, 0, 0, 0));
    };
    const struct {
        const char* name;
        const char* from;
        const char* to;
        rtl::TDateTime acquired;
        double price, coefficient;
    } cases[] = {
        {"from 08:00, at midnight", "'2026-03-31 08:00:00.000'", "NULL", day, 412, 1},
        {"from 08:00, at 07:00", "'2026-03-31 08:00:00.000'", "NULL", at(day, 7), 412, 1},
        {"from 08:00, at 19:00", "'2026-03-31 08:00:00.000'", "NULL", at(day, 19), 412, 1},
        {"from 08:00, the next day at 07:00", "'2026-03-31 08:00:00.000'", "NULL", at(day + 1, 7), 465.6,
         1.13},
        {"from 08:00, the day before at 23:00", "'2026-03-31 08:00:00.000'", "NULL", at(day - 1, 23), 412, 1},
        {"until 08:00, at 19:00", "NULL", "'2026-03-31 08:00:00.000'", at(day, 19), 465.6, 1.13},
        {"until 08:00, the next day", "NULL", "'2026-03-31 08:00:00.000'", day + 1, 412, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db_.Exec(std::string("UPDATE listino_coefficenti SET dt_validita_da = ") + c.from +
                 ", dt_validita_a = " + c.to + " WHERE c_listino = 'PUB2026'");
        ASSERT_EQ(price.Put("dt_acquisizione", Date(c.acquired)).hr, S_OK);
        EXPECT_DOUBLE_EQ(Priced(element, price), c.price);
        EXPECT_DOUBLE_EQ(price.GetReal("n_coefficente_listino"), c.coefficient);
    }
}

// A date written into a date column through the pass-through in any form of a T-SQL date literal
// is the date CAST(... AS DATETIME) of the same literal writes: the list's coefficients price with
// it as with that date (a coefficient of 2 from the day after the price's day does not hold yet,
// the demo's coefficient up to that day holds all of it) and read back as it; a text that is no
// date is refused naming the column, and the row keeps what it held.
TEST_F(PriceByName, ADateLiteralWrittenIntoTheCoefficientsPricesAsTheDateItWrites) {
    const auto sql = [&](const std::string& text) {
        return bynametest::WithText(root_.Invoke("GetSQLResult", DISPATCH_METHOD, {Text(text)}));
    };
    const auto priced = [&] { return PricedForNoCustomerOnTheLastOfMarch(db_); };
    const struct {
        const char* name;
        const char* write; // the statement, "%" standing for the date
        const char* undo;
        const char* read;
        std::vector<const char*> literals; // forms of one date and time
    } cases[] = {
        {"a coefficient of 2 from the next day",
         "INSERT INTO listino_coefficenti (n_progressivo, n_ordinamento, c_listino, c_formula, "
         "n_coefficente_presente, dt_validita_da) VALUES (2, 1, 'PUB2026', 'DECIMO', 2, %)",
         "DELETE FROM listino_coefficenti WHERE n_progressivo = 2",
         "SELECT dt_validita_da AS v FROM listino_coefficenti WHERE n_progressivo = 2",
         {"'20260401'", "'20260401 00:00'", "'2026-04-01'", "'2026-04-01T00:00:00'",
          "' 2026-04-01 00:00:00.0 '"}},
        {"the demo's coefficient up to the day",
         "UPDATE listino_coefficenti SET dt_validita_a = % WHERE n_progressivo = 1",
         "UPDATE listino_coefficenti SET dt_validita_a = NULL WHERE n_progressivo = 1",
         "SELECT dt_validita_a AS v FROM listino_coefficenti WHERE n_progressivo = 1",
         {"'20260331'", "'20260331 00:00:00.000'", "'2026-03-31'", "'2026-03-31 00:00'",
          "'2026-03-31T00:00:00.000'"}},
    };
    const auto with = [](std::string statement, const std::string& date) {
        return statement.replace(statement.find('%'), 1, date);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sql(with(c.write, std::string("CAST(") + c.literals.front() + " AS DATETIME)")).hr, S_OK);
        const double expected = priced();
        const std::string stored = sql(c.read).text;
        // The demo's 412 points at its coefficient 1.13: the coefficient of 2 does not hold yet, the
        // demo's holds.
        EXPECT_DOUBLE_EQ(expected, 465.6);
        ASSERT_EQ(sql(c.undo).hr, S_OK);
        for (const char* literal : c.literals) {
            SCOPED_TRACE(literal);
            const bynametest::TextOutcome written = sql(with(c.write, literal));
            ASSERT_EQ(written.hr, S_OK) << written.description;
            EXPECT_DOUBLE_EQ(priced(), expected);
            EXPECT_EQ(sql(c.read).text, stored);
            ASSERT_EQ(sql(c.undo).hr, S_OK);
        }
    }
    // A text that is no date, or a day that does not exist, is refused naming the column; the
    // demo's coefficient is left without an end.
    for (const char* notADate :
         {"'domani'", "'20260230'", "'2026-13-01'", "'2026-03-31 24:00'", "'31/03/2026'"}) {
        SCOPED_TRACE(notADate);
        ExpectNoDateFor(
            sql(with("UPDATE listino_coefficenti SET dt_validita_a = % WHERE n_progressivo = 1", notADate)),
            "dt_validita_a");
    }
    EXPECT_NE(sql("SELECT COUNT(*) AS n FROM listino_coefficenti WHERE dt_validita_a IS NULL")
                  .text.find("<ROW n=\"1\"/>"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(priced(), 465.6);
}

// A caller's text is read into a date as SQL Server reads a text, and a number as a number, whatever
// the date column's storage would make of either: the demo's coefficient made valid from a day
// prices on 2026-03-31 with the coefficient (465.6) when that day is reached, without it (412
// points) when it is not, and the day is stored as written. Six digits are 'yymmdd' (2026-03-31,
// where the column's affinity made a number of days of the year 2612 of '260331'); four digits
// written as a text are a year, as a number days from 1900-01-01 (2026 is 1905-07-20). Texts SQL
// Server refuses are refused naming the column, and the coefficient keeps its day.
TEST_F(PriceByName, ADateACallerWritesIntoTheCoefficientsIsTheDaySqlServerReadsInIt) {
    const auto sql = [&](const std::string& text) {
        return bynametest::WithText(root_.Invoke("GetSQLResult", DISPATCH_METHOD, {Text(text)}));
    };
    const auto priced = [&] { return PricedForNoCustomerOnTheLastOfMarch(db_); };
    const auto from = [&](const std::string& value) {
        return sql("UPDATE listino_coefficenti SET dt_validita_da = " + value + " WHERE n_progressivo = 1");
    };
    const std::string stored = "SELECT YEAR(dt_validita_da) * 10000 + MONTH(dt_validita_da) * 100 + "
                               "DAY(dt_validita_da) AS v FROM listino_coefficenti WHERE n_progressivo = 1";
    const struct {
        const char* value;
        const char* day; // yyyymmdd
        double price;
    } cases[] = {
        {"'260331'", "20260331", 465.6},
        {"'260401'", "20260401", 412},
        {"' 260331 00:00 '", "20260331", 465.6},
        {"'2026'", "20260101", 465.6},
        {"'2027'", "20270101", 412},
        {"46110", "20260331", 465.6},
        {"46111", "20260401", 412},
        {"2026", "19050720", 465.6},
        {"'20260401'", "20260401", 412},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const bynametest::TextOutcome written = from(c.value);
        ASSERT_EQ(written.hr, S_OK) << written.description;
        EXPECT_NE(sql(stored).text.find(std::string("<ROW v=\"") + c.day + "\"/>"), std::string::npos)
            << sql(stored).text;
        EXPECT_DOUBLE_EQ(priced(), c.price);
    }
    ASSERT_EQ(from("'20260331'").hr, S_OK);
    for (const char* refused : {"'46371'", "'1.5'", "'+20261217'", "'2026033'"}) {
        SCOPED_TRACE(refused);
        ExpectNoDateFor(from(refused), "dt_validita_da");
        EXPECT_NE(sql(stored).text.find("<ROW v=\"20260331\"/>"), std::string::npos) << sql(stored).text;
    }
    EXPECT_DOUBLE_EQ(priced(), 465.6);
}

// A value a caller writes into a column is stored as SQL Server stores it in the column's type, or
// the statement is refused as SQL Server refuses it, naming the column, with nothing of it written:
// a fraction into a whole-number column is cut towards zero (7 / 2.0 into an int is 3, which twice
// is 6), a text of a varchar(5) loses the blanks past its length, a datetime keeps three-hundredths
// of a second (23:59:59.999 is the next day's midnight); a text that is no number of the
// column's type, a number beyond it, a text longer than its column are refused. The cases write a
// coefficient row of a list of its own; the cabinet's 400 points written as '400,5' are refused,
// the cabinet priced afterwards as the demo prices it, and '400.5' prices it at 412.5 points.
TEST_F(PriceByName, AValueACallerWritesIsStoredInTheColumnsTypeOrRefusedNamingTheColumn) {
    const auto sql = [&](const std::string& text) {
        return bynametest::WithText(root_.Invoke("GetSQLResult", DISPATCH_METHOD, {Text(text)}));
    };
    const auto value = [&](const std::string& expression, const std::string& where) {
        return sql("SELECT " + expression + " AS v FROM " + where).text;
    };
    const std::string row = "listino_coefficenti WHERE n_progressivo = 5";
    ASSERT_EQ(sql("INSERT INTO listino_coefficenti (n_progressivo, c_listino) VALUES (5, 'ZZ')").hr, S_OK);
    const struct {
        const char* column;
        const char* written;
        const char* read;   // an expression of the column
        const char* stored; // what it reads, nullptr: refused with `error`, the row as it was
        const char* error;
    } cases[] = {
        {"n_ordinamento", "7 / 2.0", "n_ordinamento * 2", "6", nullptr},
        {"n_ordinamento", "-3.7", "n_ordinamento", "-3", nullptr},
        {"fg_applica_coefficente", "1.9", "fg_applica_coefficente", "1", nullptr},
        {"c_valuta", "'EUR   '", "c_valuta + '|'", "EUR  |", nullptr},
        {"dt_validita_a", "'2026-12-31 23:59:59.999'", "CONVERT(VARCHAR(23), dt_validita_a, 121)",
         "2027-01-01 00:00:00.000", nullptr},
        {"dt_validita_a", "'2026-12-31 10:00:00.001'", "CONVERT(VARCHAR(23), dt_validita_a, 121)",
         "2026-12-31 10:00:00.000", nullptr},
        {"dt_validita_a", "'20261231 10:00:00.005'", "CONVERT(VARCHAR(23), dt_validita_a, 121)",
         "2026-12-31 10:00:00.007", nullptr},
        {"n_ordinamento", "'abc'", "n_ordinamento", nullptr,
         "Conversion failed when converting the varchar value 'abc' to data type int for column "
         "'n_ordinamento' of table 'listino_coefficenti'."},
        {"n_ordinamento", "'12.0'", "n_ordinamento", nullptr,
         "Conversion failed when converting the varchar value '12.0' to data type int for column "
         "'n_ordinamento'"},
        {"n_ordinamento", "2147483648", "n_ordinamento", nullptr,
         "Arithmetic overflow error converting expression to data type int for column 'n_ordinamento'"},
        {"fg_applica_coefficente", "40000", "fg_applica_coefficente", nullptr,
         "Arithmetic overflow error for data type smallint, value = 40000 for column "
         "'fg_applica_coefficente'"},
        {"n_coefficente_futuro", "'1,25'", "n_coefficente_futuro", nullptr,
         "Error converting data type varchar to float for column 'n_coefficente_futuro'"},
        {"c_valuta", "'abcdefgh'", "c_valuta", nullptr,
         "String or binary data would be truncated in table 'listino_coefficenti', column 'c_valuta'. "
         "Truncated value: 'abcde'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.written);
        const std::string before = value(c.read, row);
        const bynametest::TextOutcome written =
            sql(std::string("UPDATE listino_coefficenti SET ") + c.column + " = " + c.written +
                " WHERE n_progressivo = 5");
        if (c.stored != nullptr) {
            ASSERT_EQ(written.hr, S_OK) << written.description;
            EXPECT_NE(
                value(c.read, row).find(std::string("<ROWDATA><ROW v=\"") + c.stored + "\"/></ROWDATA>"),
                std::string::npos)
                << value(c.read, row);
        } else {
            EXPECT_EQ(written.hr, DISP_E_EXCEPTION);
            EXPECT_NE(written.description.find(c.error), std::string::npos) << written.description;
            EXPECT_EQ(value(c.read, row), before);
        }
    }
    // The rows of INSERT ... SELECT are stored so too; a row refused leaves none of the statement's.
    ASSERT_EQ(sql("INSERT INTO listino_coefficenti (n_progressivo, c_listino, n_ordinamento) SELECT 6, 'ZZ', "
                  "7 / 2.0")
                  .hr,
              S_OK);
    EXPECT_NE(value("n_ordinamento", "listino_coefficenti WHERE n_progressivo = 6").find("<ROW v=\"3\"/>"),
              std::string::npos);
    EXPECT_EQ(sql("INSERT INTO listino_coefficenti (n_progressivo, c_listino, c_valuta) VALUES (7, 'ZZ', "
                  "'EUR'), (8, 'ZZ', 'abcdefgh')")
                  .hr,
              DISP_E_EXCEPTION);
    EXPECT_NE(value("COUNT(*)", "listino_coefficenti WHERE n_progressivo > 6").find("<ROW v=\"0\"/>"),
              std::string::npos);

    // The cabinet's points: refused as no float, then priced as the demo prices them.
    const std::string points = "delta_punti_testa WHERE c_listino = 'PUB2026' AND c_articolo = 'BASE60'";
    const auto setPoints = [&](const std::string& written) {
        return sql("UPDATE delta_punti_testa SET n_delta_punti_attuale = " + written +
                   " WHERE c_listino = 'PUB2026' AND c_articolo = 'BASE60'");
    };
    const bynametest::TextOutcome comma = setPoints("'400,5'");
    EXPECT_EQ(comma.hr, DISP_E_EXCEPTION);
    EXPECT_NE(comma.description.find("Error converting data type varchar to float for column "
                                     "'n_delta_punti_attuale' of table 'delta_punti_testa'"),
              std::string::npos)
        << comma.description;
    EXPECT_NE(value("n_delta_punti_attuale", points).find("<ROWDATA><ROW v=\"400\"/></ROWDATA>"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(PricedForNoCustomerOnTheLastOfMarch(db_), 465.6);
    ASSERT_EQ(setPoints("'400.5'").hr, S_OK);
    // 412.5 points x 1.13 = 466.125, 466.1.
    EXPECT_DOUBLE_EQ(PricedForNoCustomerOnTheLastOfMarch(db_), 466.1);
}

// A float holds no infinity: the cabinet's points written as a number past a float's range (a
// product, a power, a text) fail with SQL Server's arithmetic overflow, nothing written, and the
// cabinet is priced afterwards as the demo prices it.
TEST_F(PriceByName, PointsPastAFloatsRangeAreRefusedAndTheCabinetIsStillPriced) {
    const auto sql = [&](const std::string& text) {
        return bynametest::WithText(root_.Invoke("GetSQLResult", DISPATCH_METHOD, {Text(text)}));
    };
    const std::string row = " WHERE c_listino = 'PUB2026' AND c_articolo = 'BASE60'";
    const std::pair<const char*, const char*> cases[] = {
        {"1e308 * 10", "Arithmetic overflow error"},
        {"POWER(CAST(10 AS FLOAT), 400)", "Arithmetic overflow error"},
        {"-1e308 - 1e308", "Arithmetic overflow error"},
        {"'1e309'", "Error converting data type varchar to float"},
    };
    for (const auto& [written, error] : cases) {
        SCOPED_TRACE(written);
        const bynametest::TextOutcome refused =
            sql(std::string("UPDATE delta_punti_testa SET n_delta_punti_attuale = ") + written + row);
        EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
        EXPECT_NE(refused.description.find(error), std::string::npos) << refused.description;
        EXPECT_NE(sql("SELECT n_delta_punti_attuale AS v FROM delta_punti_testa" + row)
                      .text.find("<ROW v=\"400\"/>"),
                  std::string::npos);
    }
    EXPECT_DOUBLE_EQ(PricedForNoCustomerOnTheLastOfMarch(db_), 465.6);
}

// A database made before a caller's dates were stored in one form may hold the number a caller
// wrote into a date column (days from 1900-01-01). The price reads it as the day the pass-through's
// functions read in it: the 2026 release of PUB2026 stored as 46110 (2026-03-31) holds from that
// day, the 380 points of the release before holding the day before it.
TEST_F(PriceByName, AReleaseDayStoredAsANumberInAnOlderDatabaseIsTheDayThePassThroughReads) {
    // Written by the database's own connection, which stores the number as it is.
    db_.Exec("UPDATE rilasci_listino SET dt_rilascio_editoriale = 46110 WHERE c_listino = 'PUB2026'");
    ASSERT_EQ(
        db_.Count("rilasci_listino", "c_listino = 'PUB2026' AND typeof(dt_rilascio_editoriale) = 'integer'"),
        1);
    db_.Disconnect();
    const Object root = RootOn(db_);
    const bynametest::TextOutcome read = bynametest::WithText(root.Invoke(
        "GetSQLResult", DISPATCH_METHOD,
        {Text(
            "SELECT CONVERT(varchar(8), CAST(dt_rilascio_editoriale AS DATETIME), 112) AS giorno, "
            "DAY(dt_rilascio_editoriale) AS d, CONVERT(varchar(8), DATEADD(day, 1, dt_rilascio_editoriale), "
            "112) AS dopo FROM rilasci_listino WHERE c_listino = 'PUB2026'")}));
    EXPECT_NE(read.text.find("<ROW giorno=\"20260331\" d=\"31\" dopo=\"20260401\"/>"), std::string::npos)
        << read.text;
    const struct {
        int day; // of March 2026
        double price;
        int slot; // fg_tipo_delta_punti_usato: 1 the release, 2 the one before
    } cases[] = {{29, 443, 2}, {30, 443, 2}, {31, 465.6, 1}, {32, 465.6, 1}};
    Object element = BaseCabinetOf(root);
    Object price = Price(element);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        ASSERT_EQ(element.Put("dt_listino", Date(rtl::EncodeDate(2026, 3, 1) + c.day - 1)).hr, S_OK);
        EXPECT_DOUBLE_EQ(Priced(element, price), c.price);
        EXPECT_EQ(price.GetInteger("fg_tipo_delta_punti_usato"), c.slot);
    }
}

// A combination group whose head has no condition row never matches. Beside it (priority 9, 99
// points) the list has a group on the 128 mm handle (priority 1, 60 points). Under kind 1 the
// empty group does not keep the handle's group from being priced; under kind 0 it is no
// candidate, so the head prices a cabinet with the handle-less opening, whose values the list
// does not price.
TEST_F(PriceByName, ACombinationGroupWithoutConditionsPricesNothing) {
    db_.Exec("INSERT INTO delta_punti_comb_testa (c_listino, c_articolo, c_famiglia, c_modello, n_gruppo, "
             "n_priorita, n_delta_punti_attuale) VALUES ('PUB2026', 'BASE60', 'CUCINA', 'ALBA', 9, 9, 99), "
             "('PUB2026', 'BASE60', 'CUCINA', 'ALBA', 1, 1, 60)");
    db_.Exec("INSERT INTO delta_punti_comb_righe (c_listino, c_articolo, c_famiglia, c_modello, n_gruppo, "
             "c_categoria, c_gruppo_categoria, c_valore, fg_in_or) VALUES ('PUB2026', 'BASE60', 'CUCINA', "
             "'ALBA', 1, 'MANIGLIA', 'MANIGLIA', 'B128', 0)");
    const struct {
        int kind;
        const char* handle;
        double price;
        const char* groups;
    } cases[] = {
        // 400 + 60 points: 519.8; the group prices the handle, whose own 12 points are not added.
        {1, "B128", 519.8, "1:452 3:67.8[MANIGLIA=B128/B128]"},
        {1, "GOLA", 452, "1:452"},
        // The single handle, as specific as the group and offered after it, replaces it; no head.
        {0, "B128", 13.6, "2:13.6[MANIGLIA=B128/B128]"},
        {0, "GOLA", 452, "1:452"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", handle " + c.handle);
        db_.Exec("UPDATE delta_punti_testa SET fg_tipo_calcolo_prezzo = " + std::to_string(c.kind) +
                 " WHERE c_listino = 'PUB2026'");
        Object element = BaseCabinet();
        Object price = Price(element);
        ASSERT_EQ(Category(element, "MANIGLIA").Put("c_valore_impostato", Text(c.handle)).hr, S_OK);
        EXPECT_DOUBLE_EQ(Priced(element, price), c.price);
        EXPECT_EQ(Groups(price), c.groups);
    }
}

// An article-neutral row counts only for a value the article's own rows do not price, under the
// kinds that read such rows alike: the neutral 6 points of the 128 mm handle leave the article's
// 12, the neutral 7 points of the white carcass, which the article does not price, are added.
// 419 points: 473.47, 473.5.
TEST_F(PriceByName, AnArticleNeutralRowNeverDisplacesTheArticlesOwnPrice) {
    db_.Exec(
        "INSERT INTO delta_punti_testa (c_listino, c_articolo, c_famiglia, c_modello, "
        "n_delta_punti_attuale, fg_tipo_calcolo_prezzo) VALUES ('PUB2026', '*', 'CUCINA', 'ALBA', 0, 1)");
    db_.Exec("INSERT INTO delta_punti (c_listino, c_articolo, c_famiglia, c_modello, c_categoria, "
             "c_gruppo_categoria, c_valore, n_delta_punti_attuale) VALUES "
             "('PUB2026', '*', 'CUCINA', 'ALBA', 'MANIGLIA', 'MANIGLIA', 'B128', 6), "
             "('PUB2026', '*', 'CUCINA', 'ALBA', 'FIN_CASSA', 'FINITURA', 'BIANCO', 7)");
    for (const int kind : {1, 2, 3}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        db_.Exec("UPDATE delta_punti_testa SET fg_tipo_calcolo_prezzo = " + std::to_string(kind) +
                 " WHERE c_listino = 'PUB2026' AND c_articolo = 'BASE60'");
        Object element = BaseCabinet();
        Object price = Price(element);
        EXPECT_DOUBLE_EQ(Priced(element, price), 473.5);
        EXPECT_EQ(Groups(price), "1:452 2:13.6[MANIGLIA=B128/B128] 2:7.9[FIN_CASSA=BIANCO/BIANCO]");
    }
}

// Two root objects on two threads price their cabinets on one database file at the same moment,
// each priced again after every change of door or price list, so that each price object reads the
// list's rows it keeps between prices while the other thread does the same. Every price is the
// demo's: white doors 465.6, walnut doors 535.6, white doors in francs 490.86 euro. The
// ThreadSanitizer run of the threaded tests (scripts/test-threads.sh) checks that nothing races.
TEST_F(PriceByName, TwoRootObjectsOnTwoThreadsPriceWithTheRowsTheyKeep) {
    constexpr int kThreads = 2;
    constexpr int kPrices = 30;
    std::latch start(kThreads);
    std::vector<std::string> failures(kThreads);
    const auto work = [&](int t) {
        std::string& failure = failures[static_cast<std::size_t>(t)];
        const Object root = RootOnThread(start, failure);
        if (!root) return;
        Object element = BaseCabinetOf(root);
        Object price = element.CallObject("prezzo", DISPATCH_PROPERTYGET);
        const struct {
            const char* door;
            const char* list;
            const char* currency;
            double price;
        } steps[] = {{"BIANCO", "PUB2026", "EUR", 465.6},
                     {"NOCE", "PUB2026", "EUR", 535.6},
                     {"BIANCO", "CH2026", "EUR", 490.86}};
        for (int i = 0; i < kPrices && failure.empty(); ++i) {
            const auto& step = steps[(i + t) % 3];
            const Outcome door = Category(element, "FIN_ANTA").Put("c_valore_impostato", Text(step.door));
            const Outcome list = price.Put("c_listino", Text(step.list));
            const Outcome currency = price.Put("c_valuta", Text(step.currency));
            Outcome priced = element.Invoke("CalcolaPrezzo", DISPATCH_METHOD);
            VariantClear(&priced.result);
            if (door.hr != S_OK || list.hr != S_OK || currency.hr != S_OK || priced.hr != S_OK) {
                failure = "price " + std::to_string(i) + ": " + door.description + list.description +
                          currency.description + priced.description;
                break;
            }
            const double got = price.GetReal("n_prezzo_listino");
            if (std::abs(got - step.price) > 1e-9)
                failure = "price " + std::to_string(i) + " (" + step.door + ", " + step.list +
                          "): " + std::to_string(got);
        }
    };
    {
        std::jthread first(work, 0), second(work, 1); // both joined here
    }
    EXPECT_EQ(failures[0], "") << "first thread";
    EXPECT_EQ(failures[1], "") << "second thread";
}

// The root object's own price object prices what the caller sets on it: article, family, model,
// values and the list's date (from the list's header date).
TEST_F(PriceByName, TheRootsOwnPriceObjectPricesWhatTheCallerSets) {
    Object price = RootPrice();
    for (const auto& [category, group, value] : {std::tuple{"FIN_ANTA", "FINITURA", "NOCE"},
                                                 {"FIN_CASSA", "FINITURA", "BIANCO"},
                                                 {"MANIGLIA", "MANIGLIA", "B128"}})
        price.Call("AddVariante", {Text(category), Text(group), Text(value)});
    price.Call("CalcolaDataListino");
    EXPECT_GT(price.GetDate("dt_listino"), rtl::EncodeDate(2026, 1, 1)) << "the header's date: today";
    price.Call("CalcolaPrezzo");
    EXPECT_DOUBLE_EQ(price.GetReal("n_prezzo_listino"), 535.6);
    EXPECT_EQ(price.GetText("c_famiglia"), "CUCINA");
    EXPECT_EQ(price.GetText("c_modello"), "ALBA");

    // Init forgets the values and dimensions; the keys stay.
    price.Call("Init");
    price.Call("AddVariante", {Text("MANIGLIA"), Text("MANIGLIA"), Text("B128")});
    price.Call("CalcolaPrezzo");
    EXPECT_DOUBLE_EQ(price.GetReal("n_prezzo_listino"), 465.6);
    EXPECT_EQ(price.GetText("c_listino"), "PUB2026");
}

// Every price wrapper reports its object freed once the object went; a new price frees only the
// groups (and their values) of the price before.
TEST_F(PriceByName, PriceWrappersKeptAfterTheirObjectsWentReportThemFreed) {
    // A root object connected again to the fixture's database after one was released.
    const auto connect = [this] {
        void* instance = nullptr;
        ASSERT_EQ(getInstance_("ivkkelo", &instance), S_OK);
        root_ = Object(static_cast<IDispatch*>(instance));
        root_.Call("ConnettiLocalDB", {Text(""), Text(db_.Path())});
    };
    const struct {
        const char* what;
        std::function<void(const Object& element)> release;
        bool priceFreed; // the price object and its list of groups, not only the groups
    } releases[] = {
        {"element Reset", [](const Object& e) { e.Call("Reset"); }, true},
        {"Reset", [this](const Object&) { root_.Call("Reset"); }, true},
        {"ResetOrdine", [this](const Object&) { root_.Call("ResetOrdine"); }, true},
        {"a new price",
         [](const Object& e) {
             ASSERT_EQ(Category(e, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE")).hr, S_OK);
             e.Call("CalcolaPrezzo");
         },
         false},
        {"root release", [this](const Object&) { root_ = Object(); }, true},
    };
    for (const auto& r : releases) {
        SCOPED_TRACE(r.what);
        if (!root_) connect();
        Object element = BaseCabinet();
        Object price = Price(element);
        element.Call("CalcolaPrezzo");
        Object groups = price.CallObject("ListaGruppiCheFannoPrezzo", DISPATCH_PROPERTYGET);
        Object group = groups.CallObject("GetGruppo", DISPATCH_METHOD, {I4(1)});
        Object variants = group.CallObject("ListaVarianti", DISPATCH_PROPERTYGET);
        Object variant = variants.CallObject("GetVariante", DISPATCH_METHOD, {I4(0)});
        r.release(element);
        const std::string freed = "Oggetto liberato";
        ExpectFailure(group, "n_prezzo_listino", DISPATCH_PROPERTYGET, freed);
        ExpectFailure(group, "ListaVarianti", DISPATCH_PROPERTYGET, freed);
        ExpectFailure(variants, "Count", DISPATCH_PROPERTYGET, freed);
        ExpectFailure(variant, "c_valore", DISPATCH_PROPERTYGET, freed);
        if (r.priceFreed) {
            ExpectFailure(price, "n_prezzo_listino", DISPATCH_PROPERTYGET, freed);
            ExpectFailure(price, "c_listino", DISPATCH_PROPERTYPUT, freed, {Text("PUB2026")});
            ExpectFailure(price, "CalcolaPrezzo", DISPATCH_METHOD, freed);
            ExpectFailure(groups, "Count", DISPATCH_PROPERTYGET, freed);
            ExpectFailure(groups, "GetGruppo", DISPATCH_METHOD, freed, {I4(0)});
        } else {
            EXPECT_EQ(groups.GetInteger("Count"), 3) << "the list shows the new price's groups";
            EXPECT_DOUBLE_EQ(price.GetReal("n_prezzo_listino"), 535.6);
        }
    }
    // The root object's own price wrapper goes with the root object.
    if (!root_) connect();
    Object own = root_.CallObject("prezzi", DISPATCH_PROPERTYGET);
    root_ = Object();
    ExpectFailure(own, "n_prezzo_listino", DISPATCH_PROPERTYGET, "Oggetto liberato");
}

// A price group's wrapper lasts until a price is computed anew: the element's CalcolaPrezzo with
// its inputs unchanged and a composition of an element whose price is computed keep it, and so does
// a change of the width until the next price, which ends it; a calculation of the price object
// itself ends it too.
TEST_F(PriceByName, APriceGroupLastsUntilAPriceIsComputedAnew) {
    Object element = BaseCabinet();
    Object price = Price(element);
    const auto handleGroup = [&] {
        return price.CallObject("ListaGruppiCheFannoPrezzo", DISPATCH_PROPERTYGET)
            .CallObject("GetGruppo", DISPATCH_METHOD, {I4(1)});
    };
    element.Call("CalcolaPrezzo");
    Object group = handleGroup();
    element.Call("CalcolaPrezzo");
    element.Call("CalcolaPrezziComposizione");
    ASSERT_EQ(element.Put("n_dim_1", R8(800)).hr, S_OK);
    EXPECT_DOUBLE_EQ(group.GetReal("n_prezzo_listino"), 13.6) << "the group of the price before";
    element.Call("CalcolaPrezzo");
    ExpectFailure(group, "n_prezzo_listino", DISPATCH_PROPERTYGET, "Oggetto liberato");
    group = handleGroup();
    EXPECT_DOUBLE_EQ(group.GetReal("n_prezzo_listino"), 13.6);
    price.Call("CalcolaPrezzo");
    ExpectFailure(group, "n_prezzo_listino", DISPATCH_PROPERTYGET, "Oggetto liberato");
}

TEST_F(PriceByName, AGroupOrValueOutsideItsListIsAnIndexError) {
    Object element = BaseCabinet();
    Object price = Price(element);
    element.Call("CalcolaPrezzo");
    Object groups = price.CallObject("ListaGruppiCheFannoPrezzo", DISPATCH_PROPERTYGET);
    ExpectFailure(groups, "GetGruppo", DISPATCH_METHOD, "List index out of bounds (2)", {I4(2)});
    ExpectFailure(groups, "GetGruppo", DISPATCH_METHOD, "List index out of bounds (-1)", {I4(-1)});
    Object variants = groups.CallObject("GetGruppo", DISPATCH_METHOD, {I4(0)})
                          .CallObject("ListaVarianti", DISPATCH_PROPERTYGET);
    EXPECT_EQ(variants.GetInteger("Count"), 0) << "the head row prices no value";
    ExpectFailure(variants, "GetVariante", DISPATCH_METHOD, "List index out of bounds (0)", {I4(0)});
}

// A price refused because the element has no article (its SetArticolo refused an unknown code)
// writes nothing, as the element's sheet computed on its own (CalcolaDati) writes nothing: no sheet
// and no sheet number drawn. The next sheet is the one a database without the refusals makes.
TEST_F(PriceByName, APriceRefusedForAnElementWithoutAnArticleWritesNoSheet) {
    const auto sheets = [this] {
        return db_
            .Scalar("SELECT group_concat(r, ' ') FROM (SELECT c_scheda || ':' || IFNULL(c_famiglia, '') || "
                    "'/' || IFNULL(c_modello, '') AS r FROM schede_tecniche ORDER BY c_scheda)")
            .AsString();
    };
    const auto numbers = [this] {
        return db_
            .Scalar("SELECT group_concat(r, ' ') FROM (SELECT c_numeratore || ':' || n_ultimo_protocollo "
                    "AS r FROM tab_numeratori_anni ORDER BY c_numeratore, n_anno)")
            .AsString();
    };
    const std::string sheetsBefore = sheets();
    const std::string numbersBefore = numbers();
    Object element = root_.CallObject("NuovoElemento", DISPATCH_METHOD);
    ExpectFailure(element, "SetArticolo", DISPATCH_METHOD, "ARTICOLO-SCHEDA NON TROVATO: NOPE-*",
                  {Text("NOPE")});
    EXPECT_EQ(element.GetText("c_articolo"), "*");
    ASSERT_EQ(element.Put("c_famiglia", Text("CUCINA")).hr, S_OK);
    ASSERT_EQ(element.Put("c_modello", Text("ALBA")).hr, S_OK);
    element.Call("LeggiVestizione");
    Object price = Price(element);
    for (const char* member : {"CalcolaPrezzo", "CalcolaDati", "CalcolaPrezzo"}) {
        SCOPED_TRACE(member);
        ExpectFailure(element, member, DISPATCH_METHOD, "ARTICOLO-SCHEDA NON TROVATO: *-");
        EXPECT_EQ(sheets(), sheetsBefore);
        EXPECT_EQ(numbers(), numbersBefore);
    }

    // The cabinet priced after the refusals takes the number the demo gives first (it holds six
    // numbered sheets), in the family and model it was given.
    element.Call("SetArticolo", {Text("BASE60")});
    element.Call("LeggiVestizione");
    EXPECT_DOUBLE_EQ(Priced(element, price), 465.6);
    EXPECT_EQ(element.GetText("c_scheda"), "00000007");
    EXPECT_EQ(sheets(), sheetsBefore.substr(0, sheetsBefore.rfind(' ')) + " 00000007:CUCINA/ALBA" +
                            sheetsBefore.substr(sheetsBefore.rfind(' ')));
}

// The element a warehouse code gives stands for the code's sheet: it holds the sheet's family,
// model and values with the article's own sizes, keeps the sheet, and is priced and dated as the
// element that made the code. A code whose sheet is gone gives a clear error, not an element priced 0.
TEST_F(PriceByName, AnElementOfAWarehouseCodeStandsForItsSheet) {
    Object chosen = BaseCabinet();
    ASSERT_EQ(Category(chosen, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE")).hr, S_OK);
    chosen.Call("CalcolaDati");
    const std::string sheet = chosen.GetText("c_scheda");
    const std::string code = chosen.GetText("c_codice_magazzino");
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(PriceForTheDemoCustomer(chosen), 536);

    Object byCode = root_.CallObject("GetElementoDaCodiceMagazzino", DISPATCH_METHOD, {Text(code)});
    EXPECT_EQ(byCode.GetText("c_articolo") + " " + byCode.GetText("c_famiglia") + " " +
                  byCode.GetText("c_modello"),
              "BASE60 CUCINA ALBA");
    EXPECT_EQ(byCode.GetReal("n_dim_1"), 600);
    EXPECT_EQ(SheetValues(byCode), "FIN_ANTA=NOCE FIN_CASSA=BIANCO MANIGLIA=B128");
    EXPECT_EQ(PriceForTheDemoCustomer(byCode), 536);
    EXPECT_EQ(byCode.GetText("c_scheda"), sheet);
    // Dated by its id, as the element that made the code (it is in no registry of ids).
    EXPECT_EQ(Delivery(byCode), Delivery(chosen));
    byCode.Call("CalcolaDati");
    EXPECT_EQ(byCode.GetText("c_scheda"), sheet);

    db_.Exec("INSERT INTO art_codici_magazzino_scheda (c_articolo, c_scheda, c_codice_magazzino, "
             "fg_convalidato) VALUES ('BASE60', '99999999', 'BASE60-GONE', 1)");
    ExpectFailure(root_, "GetElementoDaCodiceMagazzino", DISPATCH_METHOD, "99999999", {Text("BASE60-GONE")});
}

// A code the company gave a stored sheet of the demo, whose dimensions are the article's own sizes
// as numbers (the sheets this library makes hold 0 for them, so a search by content misses it):
// the element of the code is priced, dated and computed on that sheet, writing nothing, and a value
// or a dimension given and taken back brings it back to that sheet and code. The rosewood cabinet
// of sheet 00000001 prices 534 as a fresh element of its configuration does, which is priced and
// dated alike on the sheet of its content, found or made as before (the demo prices no BASE90).
TEST_F(PriceByName, AnElementOfACodeOfAStoredSheetIsPricedDatedAndComputedOnItWritingNothing) {
    struct Row {
        const char* code;
        const char* article;
        const char* sheet;
        const char* door;  // the sheet's door finish
        const char* other; // another door finish, given and taken back
        double width;
        double price; // 0: the demo has no price for the article
    };
    for (const Row& row : {Row{"B60R", "BASE60", "00000001", "ROVERE", "NOCE", 600, 534},
                           Row{"B90", "BASE90", "00000002", "NOCE", "GRAFITE", 900, 0}}) {
        SCOPED_TRACE(row.code);
        db_.Exec(std::string("INSERT INTO art_codici_magazzino_scheda (c_articolo, c_scheda, "
                             "c_codice_magazzino, ds_estesa, ds_aggiuntiva, fg_convalidato) VALUES ('") +
                 row.article + "', '" + row.sheet + "', '" + row.code + "', 'x', 'y', 1)");
        Object byCode = root_.CallObject("GetElementoDaCodiceMagazzino", DISPATCH_METHOD, {Text(row.code)});
        EXPECT_EQ(byCode.GetText("c_articolo") + " " + byCode.GetText("c_famiglia") + " " +
                      byCode.GetText("c_modello") + " " + byCode.GetText("c_scheda"),
                  std::string(row.article) + " CUCINA ALBA " + row.sheet);
        EXPECT_EQ(byCode.GetReal("n_dim_1"), row.width);
        const auto onItsSheet = [&] {
            EXPECT_EQ(byCode.GetText("c_scheda"), row.sheet);
            EXPECT_EQ(byCode.GetText("c_codice_magazzino"), row.code);
        };

        // Priced, dated and computed on its sheet: nothing written.
        const std::string written = SheetsCodesAndNumbers();
        const double price = PriceForTheDemoCustomer(byCode);
        if (row.price != 0) {
            EXPECT_EQ(price, row.price);
        }
        EXPECT_EQ(Price(byCode).GetText("c_scheda"), row.sheet);
        onItsSheet();
        const double date = Delivery(byCode).first;
        // Priced, dated and computed as the first time, on its sheet, writing nothing more than what
        // the database holds.
        const auto asTheFirstTime = [&](const std::string& rows) {
            EXPECT_EQ(PriceForTheDemoCustomer(byCode), price);
            onItsSheet();
            EXPECT_EQ(Delivery(byCode).first, date);
            byCode.Call("CalcolaDati");
            onItsSheet();
            EXPECT_EQ(SheetsCodesAndNumbers(), rows);
        };
        asTheFirstTime(written);

        // A door finish given and taken back: on its sheet, nothing written.
        for (const char* door : {row.other, row.door})
            byCode.Call("AddVarianteScheda", {Text("FIN_ANTA"), Text("FINITURA"), Text(door)});
        asTheFirstTime(written);

        // Computed in between, each change is on the sheet of its configuration; taken back, on
        // the code's sheet again with nothing more written.
        byCode.Call("AddVarianteScheda", {Text("FIN_ANTA"), Text("FINITURA"), Text(row.other)});
        byCode.Call("CalcolaDati");
        EXPECT_NE(byCode.GetText("c_scheda"), row.sheet);
        byCode.Call("AddVarianteScheda", {Text("FIN_ANTA"), Text("FINITURA"), Text(row.door)});
        ASSERT_EQ(byCode.Put("n_dim_1", R8(row.width + 100)).hr, S_OK);
        const double wider = PriceForTheDemoCustomer(byCode);
        if (row.price != 0) {
            EXPECT_GT(wider, price);
        }
        EXPECT_NE(byCode.GetText("c_scheda"), row.sheet);
        const std::string changed = SheetsCodesAndNumbers();
        EXPECT_NE(changed, written);
        ASSERT_EQ(byCode.Put("n_dim_1", R8(row.width)).hr, S_OK);
        asTheFirstTime(changed);
    }

    // A fresh element of the rosewood configuration (the dressing's white carcass and 128 mm bar):
    // the price and date of the code's element, on the sheet of its content, made as before.
    Object byCode = root_.CallObject("GetElementoDaCodiceMagazzino", DISPATCH_METHOD, {Text("B60R")});
    Object fresh = BaseCabinet();
    ASSERT_EQ(Category(fresh, "FIN_ANTA").Put("c_valore_impostato", Text("ROVERE")).hr, S_OK);
    const std::string before = SheetsCodesAndNumbers();
    EXPECT_EQ(PriceForTheDemoCustomer(fresh), 534);
    EXPECT_EQ(SheetValues(fresh), SheetValues(byCode));
    EXPECT_EQ(Delivery(fresh).first, Delivery(byCode).first);
    const std::string sheet = fresh.GetText("c_scheda");
    EXPECT_NE(sheet, "00000001");
    EXPECT_EQ(StoredSheet(sheet), "CUCINA ALBA 0x0x0 FIN_ANTA=ROVERE/FINITURA FIN_CASSA=BIANCO/FINITURA "
                                  "MANIGLIA=B128/MANIGLIA");
    EXPECT_NE(SheetsCodesAndNumbers(), before);
}

// After ResetOrdine the elements of warehouse codes stay, reachable by their ids (a delivery date
// is asked by id): the new order's elements take ids past theirs, so that each id names one
// element, whether the code was found since the last connect or before it.
TEST_F(PriceByName, AfterResetOrdineTheElementsOfWarehouseCodesKeepIdsOfTheirOwn) {
    db_.Exec(
        "INSERT INTO tab_lead_time_rivenditori (n_pk, n_ordinamento, c_articolo, c_modello, c_categoria, "
        "c_gruppo_categoria, c_valore, gg_lead_time, fg_tipo, gg_consegna) VALUES (5, 9, '*', 'ALBA', "
        "'FIN_ANTA', '*', 'NOCE', 20, 1, 4)");
    Object walnut = BaseCabinet();
    ASSERT_EQ(Category(walnut, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE")).hr, S_OK);
    walnut.Call("CalcolaDati");
    const double walnutDate = Delivery(walnut).first;
    Object byCode = root_.CallObject("GetElementoDaCodiceMagazzino", DISPATCH_METHOD,
                                     {Text(walnut.GetText("c_codice_magazzino"))});
    const std::int32_t id = byCode.GetInteger("n_id");
    EXPECT_EQ(id, 2);
    EXPECT_EQ(Delivery(byCode).first, walnutDate);

    for (const bool connect : {false, true}) {
        SCOPED_TRACE(connect ? "kept across a connect" : "found since the last connect");
        if (connect) root_.Call("ConnettiLocalDB", {Text(""), Text(db_.Path())});
        root_.Call("ResetOrdine");
        Object first = root_.CallObject("NuovoElemento", DISPATCH_METHOD);
        Object white = BaseCabinet();
        EXPECT_GT(first.GetInteger("n_id"), id);
        EXPECT_GT(white.GetInteger("n_id"), id);
        EXPECT_NE(Delivery(white).first, walnutDate);
        // The code's element is the one its id dates; the look-up hands it out until a connect.
        EXPECT_EQ(Delivery(byCode).first, walnutDate);
        if (!connect) {
            EXPECT_EQ(root_
                          .CallObject("GetElementoDaCodiceMagazzino", DISPATCH_METHOD,
                                      {Text(byCode.GetText("c_codice_magazzino"))})
                          .GetInteger("n_id"),
                      id);
        }
    }

    // Reset frees them: the ids restart at 1.
    root_.Call("Reset");
    EXPECT_EQ(root_.CallObject("NuovoElemento", DISPATCH_METHOD).GetInteger("n_id"), 1);
}

// A customer who rounds gross prices up keeps a price that already has the decimals asked for: at
// one decimal the cabinet's 465.6 (412 points x 1.13 rounded by the list's formula) and the walnut
// cabinet's 535.6; at two decimals, the list's formula taken away, 465.56 and 535.62. A price with
// more decimals still goes up: 465.56 and 535.62 at one decimal, the demo's 465.6 and 535.6 to the
// euro.
TEST_F(PriceByName, RoundingUpKeepsAPriceThatHasTheDecimalsAskedFor) {
    const struct {
        int digits;
        const char* formula;
        double white, walnut;
    } cases[] = {
        {1, "DECIMO", 465.6, 535.6},
        {2, "*", 465.56, 535.62},
        {1, "*", 465.6, 535.7},
        {0, "DECIMO", 466, 536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.digits) + " decimals, formula " + c.formula);
        db_.Exec("UPDATE clienti SET n_cifre_prezzo_lordo = " + std::to_string(c.digits) +
                 " WHERE c_nome = 1001 AND c_marchio = 'CD'");
        db_.Exec(std::string("UPDATE listino_coefficenti SET c_formula = '") + c.formula +
                 "' WHERE c_listino = 'PUB2026'");
        const Object root = RootOn(db_); // the customer's rounding read anew
        Object element = BaseCabinetOf(root);
        EXPECT_DOUBLE_EQ(PriceForTheDemoCustomer(element), c.white);
        ASSERT_EQ(Category(element, "FIN_ANTA").Put("c_valore_impostato", Text("NOCE")).hr, S_OK);
        EXPECT_DOUBLE_EQ(PriceForTheDemoCustomer(element), c.walnut);
    }
}

// Rounding up gives an amount below 0.0001 the decimals asked for, counted from its value whatever
// the form of its shortest text ("1E-5"): the cabinet priced 0.00001 euro (points 0.00001, no
// handle points, coefficient 1 without rounding formula, the euro with five decimals) is 0.1 for
// the demo's customer rounding up at one decimal, 0.01 at two, 0.001 at three, 0.0001 at four, and
// stays 0.00001 at five; at none it is 1.
TEST_F(PriceByName, RoundingUpGivesAnAmountBelowATenThousandthTheDecimalsAskedFor) {
    db_.Exec("UPDATE tab_valute SET fg_divisa_gestita_con_decimali = 5 WHERE c_valuta = 'EUR'");
    db_.Exec("UPDATE delta_punti_testa SET n_delta_punti_attuale = 0.00001 WHERE c_listino = 'PUB2026'");
    db_.Exec("DELETE FROM delta_punti WHERE c_listino = 'PUB2026'");
    db_.Exec("UPDATE listino_coefficenti SET c_formula = '*', n_coefficente_presente = 1 WHERE c_listino = "
             "'PUB2026'");
    const struct {
        int digits;
        double price;
    } cases[] = {{0, 1}, {1, 0.1}, {2, 0.01}, {3, 0.001}, {4, 0.0001}, {5, 0.00001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.digits) + " decimals");
        db_.Exec("UPDATE clienti SET n_cifre_prezzo_lordo = " + std::to_string(c.digits) +
                 " WHERE c_nome = 1001 AND c_marchio = 'CD'");
        const Object root = RootOn(db_); // the customer's rounding and the currencies read anew
        Object element = BaseCabinetOf(root);
        EXPECT_EQ(PriceForNoCustomer(element), 0.00001);
        EXPECT_EQ(PriceForTheDemoCustomer(element), c.price);
    }
}

// A row of the installation's own price tables valid until a day applies through that day: the
// cabinet whose list date is that day at 19:00 is priced by it as by a row ending the next day, and
// so is a cabinet made today (its list date the time of its making) by a row ending today; a row
// that ended the day before prices nothing (0, as without a row).
TEST_F(PriceByName, AnInstallationsPriceRowValidUntilADayAppliesThroughThatDay) {
    const std::string start = Moment(rtl::EncodeDate(2026, 1, 1));
    const double listDay = rtl::EncodeDate(2026, 12, 16);
    for (const auto& m : InstallationsPrices()) {
        SCOPED_TRACE(m.installation);
        Install(db_, m);
        const struct {
            double end;   // the row's last day
            double price; // at the list date, that day at 19:00
        } ends[] = {{listDay - 1, 0}, {listDay, m.price}, {listDay + 1, m.price}};
        for (const auto& e : ends) {
            SCOPED_TRACE("valid until " + rtl::DateToIso(e.end));
            EXPECT_DOUBLE_EQ(PricedByTheRow(db_, m, start, Moment(e.end), listDay + 19.0 / 24), e.price);
        }
        // Made today, priced by a row ending today (asked again when the day turned meanwhile).
        for (int attempt = 0; attempt < 2; ++attempt) {
            const double today = rtl::Today();
            db_.Exec(m.row(start, Moment(today)));
            const Object root = RootOn(db_);
            Object element = BaseCabinetOf(root);
            const double price = PriceForTheDemoCustomer(element);
            db_.Exec(std::string("DELETE FROM ") + m.table);
            if (rtl::Today() != today) continue;
            EXPECT_DOUBLE_EQ(price, m.price) << "made today";
            break;
        }
    }
}

// A row of the installation's own price tables applies on the list date's day when it applies at
// that day's first instant, whatever the list date's time: a row from 2026-12-16 at 08:00 prices
// the cabinet of a list date the next morning, not one of that day at 19:00, 07:00 or midnight nor
// of the day before; a row until 2026-12-16 at 08:00 prices that day at 19:00, not the next day; a
// row from 08:00 until 08:00 of one day prices no day.
TEST_F(PriceByName, AnInstallationsPriceRowThatStartsAtATimeOfDayAppliesFromTheNextDay) {
    const double day = rtl::EncodeDate(2026, 12, 16);
    const auto at = [](double d, int hour, int minute) { return d + (hour * 60 + minute) / (24.0 * 60); };
    for (const auto& m : InstallationsPrices()) {
        SCOPED_TRACE(m.installation);
        Install(db_, m);
        const struct {
            const char* name;
            std::string start, end;
            double listDate;
            double price;
        } cases[] = {
            {"from 08:00, listed at 19:00", Moment(at(day, 8, 0)), "NULL", at(day, 19, 0), 0},
            {"from 08:00, listed at 07:00", Moment(at(day, 8, 0)), "NULL", at(day, 7, 0), 0},
            {"from 08:00, listed at midnight", Moment(at(day, 8, 0)), "NULL", day, 0},
            {"from 08:00, listed the next morning", Moment(at(day, 8, 0)), "NULL", at(day + 1, 8, 0),
             m.price},
            {"from 08:00, listed the day before", Moment(at(day, 8, 0)), "NULL", at(day - 1, 23, 59), 0},
            {"until 08:00, listed at 19:00", Moment(day - 30), Moment(at(day, 8, 0)), at(day, 19, 0),
             m.price},
            {"until 08:00, listed the next day", Moment(day - 30), Moment(at(day, 8, 0)), day + 1, 0},
            {"from 08:00 until 08:00, listed at 19:00", Moment(at(day, 8, 0)), Moment(at(day, 8, 0)),
             at(day, 19, 0), 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_DOUBLE_EQ(PricedByTheRow(db_, m, c.start, c.end, c.listDate), c.price);
        }
    }
}

// A converted price is rounded at the decimals of the currency it is given in: with the yen (no
// decimals, 161.5 a euro), PUB2026's 465.6 euro asked in yen is 75194 yen (75194.4), and a list in
// yen holding CH2026's 462 points is 2.86 euro asked in euro (2.8607); each list in its own
// currency, and the francs' list in euro, keep their prices.
TEST_F(PriceByName, AConvertedPriceIsRoundedAtTheDecimalsOfTheCurrencyItIsGivenIn) {
    db_.Exec("INSERT INTO tab_valute (c_valuta, ds_valuta, fg_tipo_valuta, fg_divisa_gestita_con_decimali) "
             "VALUES ('JPY', 'Yen', 1, 0)");
    db_.Exec("INSERT INTO tab_cambi_tra_valute (c_valuta1, c_valuta2) VALUES ('EUR', 'JPY')");
    db_.Exec("INSERT INTO tab_cambi_giornalieri (c_valuta, c_valuta_riferimento, dt_cambio, "
             "im_cambio_del_giorno) VALUES ('JPY', 'EUR', '2026-01-15 00:00:00.000', 161.5)");
    db_.Exec("INSERT INTO tab_listini (c_listino, ds_listino, c_valuta, c_listino_master) VALUES "
             "('JP2026', 'Listino Giappone 2026', 'JPY', 'PUB2026')");
    db_.Exec(
        "INSERT INTO delta_punti_testa (c_listino, c_articolo, c_famiglia, c_modello, n_delta_punti_attuale, "
        "n_delta_punti_passato_1, fg_tipo_calcolo_prezzo) SELECT 'JP2026', c_articolo, c_famiglia, "
        "c_modello, n_delta_punti_attuale, n_delta_punti_passato_1, fg_tipo_calcolo_prezzo FROM "
        "delta_punti_testa WHERE c_listino = 'CH2026'");
    db_.Exec("INSERT INTO delta_punti (c_listino, c_articolo, c_famiglia, c_modello, c_categoria, "
             "c_gruppo_categoria, c_valore, fg_delta_punti_percentuale, n_delta_punti_attuale, "
             "n_delta_punti_passato_1) SELECT 'JP2026', c_articolo, c_famiglia, c_modello, c_categoria, "
             "c_gruppo_categoria, c_valore, fg_delta_punti_percentuale, n_delta_punti_attuale, "
             "n_delta_punti_passato_1 FROM delta_punti WHERE c_listino = 'CH2026'");
    const Object root = RootOn(db_); // a connect reads the currencies
    Object element = BaseCabinetOf(root);
    const struct {
        const char* list;
        const char* currency;
        double price, exchange;
    } cases[] = {
        {"PUB2026", "JPY", 75194, 161.5}, {"JP2026", "EUR", 2.86, 1 / 161.5},    {"JP2026", "JPY", 462, 1},
        {"PUB2026", "EUR", 465.6, 1},     {"CH2026", "EUR", 490.86, 1 / 0.9412},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " in " + c.currency);
        Object price = Price(element, c.list, c.currency);
        EXPECT_DOUBLE_EQ(Priced(element, price), c.price);
        EXPECT_DOUBLE_EQ(price.GetReal("n_cambio_listino"), c.exchange);
    }
}

// A number of the database that makes a price, a surcharge, a coefficient or an exchange rate
// that is no number, and a rounding formula that gives no number: the cabinet priced for the
// demo's customer (in euro, in the price list of the case) is refused with a description holding
// `refused`, and the price object keeps no number that is not one. The same cabinet priced by a
// root object of its own before the change is the demo's (466 euro in PUB2026: 465.6 rounded up).
struct NoPriceCase {
    const char* name;
    const char* list;
    const char* change;
    const char* refused;
};

class NoPriceByName : public PriceByName, public ::testing::WithParamInterface<NoPriceCase> {};

TEST_P(NoPriceByName, IsRefusedNamingWhatItIsAndKeepsNoNumberThatIsNone) {
    const NoPriceCase& c = GetParam();
    const auto priced = [&](const Object& root) {
        Object element = BaseCabinetOf(root);
        Object price = Price(element, c.list);
        EXPECT_EQ(price.Put("c_cliente", I4(1001)).hr, S_OK);
        EXPECT_EQ(price.Put("c_marchio", Text("CD")).hr, S_OK);
        return std::pair{std::move(element), std::move(price)};
    };
    {
        const Object other = RootOn(db_);
        const auto [element, price] = priced(other);
        EXPECT_DOUBLE_EQ(Priced(element, price), std::string(c.list) == "PUB2026" ? 466 : 491);
    }

    // Priced by a root object connected after the change (a connect reads the currencies).
    db_.Exec(c.change);
    const Object changed = RootOn(db_);
    const auto [element, price] = priced(changed);
    ExpectFailure(element, "CalcolaPrezzo", DISPATCH_METHOD, c.refused);
    for (const char* number :
         {"n_prezzo_listino", "n_sovrapprezzo_listino", "n_cambio_listino", "n_coefficente_listino"})
        EXPECT_TRUE(std::isfinite(price.GetReal(number))) << number;
}

// clang-format off
const NoPriceCase kNoPriceCases[] = {
    // Decimals of the currency or digits of the customer's rounding far out of range.
    {"CurrencyDecimals400", "PUB2026", "UPDATE tab_valute SET fg_divisa_gestita_con_decimali = 400 WHERE "
     "c_valuta = 'EUR'", "IL PREZZO DI LISTINO NON E' UN NUMERO FINITO (NAN)"},
    {"CurrencyDecimals32767", "PUB2026", "UPDATE tab_valute SET fg_divisa_gestita_con_decimali = 32767 WHERE "
     "c_valuta = 'EUR'", "IL PREZZO DI LISTINO NON E' UN NUMERO FINITO (NAN)"},
    {"CustomersDigitsMinus400", "PUB2026", "UPDATE clienti SET n_cifre_prezzo_lordo = -400 WHERE c_nome = 1001 AND "
     "c_marchio = 'CD'", "IL PREZZO DI LISTINO NON E' UN NUMERO FINITO (INF)"},
    // A rate of the day so near 0 that the exchange factor is infinite.
    {"RateOfTheDayNear0", "CH2026", "UPDATE tab_cambi_giornalieri SET im_cambio_del_giorno = 1e-320 WHERE "
     "c_valuta = 'CHF'", "IL CAMBIO DALLA VALUTA <CHF> ALLA VALUTA <EUR> NON E' UN NUMERO FINITO (INF)"},
    // A coefficient that is infinite.
    {"InfiniteCoefficient", "PUB2026", "UPDATE listino_coefficenti SET n_coefficente_presente = 9e999 WHERE "
     "c_listino = 'PUB2026'", "IL COEFFICIENTE DEL LISTINO PUB2026 PER LA DATA"},
    // Rounding formulas that give no value, or a truth value, in place of a number.
    {"RoundingFormulaNil", "PUB2026", "UPDATE tab_formule_arrotondamenti SET formula = 'nil' WHERE "
     "c_formula = 'DECIMO'", "ERRORE DI SINTASSI NELLA FORMULA nil"},
    {"RoundingFormulaTrue", "PUB2026", "UPDATE tab_formule_arrotondamenti SET formula = 'true' WHERE "
     "c_formula = 'DECIMO'", "ERRORE DI SINTASSI NELLA FORMULA true"},
    {"RoundingFormulaForgettingACase", "PUB2026", "UPDATE tab_formule_arrotondamenti SET formula = "
     "'B1 > 1000000 and B1 or nil' WHERE c_formula = 'DECIMO'",
     "ERRORE DI SINTASSI NELLA FORMULA B1 > 1000000 and B1 or nil"},
    {"RoundingScriptAssigningATruthValue", "PUB2026", "UPDATE tab_formule_arrotondamenti SET formula = "
     "'ret = B1 > 0' WHERE c_formula = 'DECIMO'", "ERRORE DI SINTASSI NELLA FORMULA ret = B1 > 0"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, NoPriceByName, ::testing::ValuesIn(kNoPriceCases),
                         [](const ::testing::TestParamInfo<NoPriceCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
