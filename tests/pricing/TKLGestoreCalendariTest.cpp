// Working-day calendars: loading (gaps, duplicates, no working day, the table read once), the
// first working day, moving by working days, the weekly and monthly release-day searches and their
// checks, all as one table of cases on the fixture's production calendar, and a failed load.
#include "pricing/TKLGestoreCalendari.h"
#include "ConsegneProva.h"
#include "core/CacheProva.h"
#include "core/KLExcW9.h"
#include "core/MessaggioSollevatoProva.h"
#include "platform/data/FaultInjection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using consegne::Giorno;
using Calendario = TKLGestoreCalendari;
using G = TKLGestoreCalendari::GiornoLavorativo;

// Each test gets a fresh fixture, so a change made to db_ by one test does not reach the next.
class GestoreCalendari : public cachetest::CacheTest {
protected:
    // The tables are filled in the constructor, before a test body builds its calendar from
    // Manager(), so CaricaCalendario finds the codes CP and CS.
    GestoreCalendari() { consegne::Anagrafiche(db_); }
};

// What a call gives: a date, or the catalogue message it raises with its text.
struct Esito {
    // Stays 0 when the call raises, because the assignment in Prova is skipped; 0 is also what an
    // unknown cadence or kind returns, so messaggio must be looked at first.
    rtl::TDateTime data = 0;
    // 0 means that no KLExcW9 was raised.
    int messaggio = 0;
    std::string testo;
    std::string interno;
};

// Turns a raised message into plain values, so that cases ending in a date and cases ending in an
// error go through the same checks. An exception that is not a KLExcW9 is not caught here and
// fails the test through the framework.
Esito Prova(const std::function<rtl::TDateTime()>& chiamata) {
    Esito esito;
    try {
        esito.data = chiamata();
    } catch (const KLExcW9& e) {
        esito.messaggio = e.Messaggio();
        esito.testo = e.what();
        // The text of the error wrapped by the message, checked apart from the outer text.
        esito.interno = e.MessaggioExc();
    }
    return esito;
}

// CaricaGiorni takes rows of day, standard hours and overtime hours, and each call replaces the
// days of the call before.
TEST_F(GestoreCalendari, LoadingFillsTheDaysBetweenTheFirstAndTheLastWorkingDay) {
    Calendario c(Manager());
    c.CaricaGiorni({{Giorno(2024, 3, 2), 8, 1}, {Giorno(2024, 3, 5), 7, 0}});
    // Count is the index of the last day, not the number of days: 2 to 5 March are four days with
    // indexes 0 to 3. Loops over the days must therefore run up to and including Count().
    ASSERT_EQ(c.Count(), 3);
    const bool lavorativo[] = {true, false, false, true};
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(c.Giorno(i), Giorno(2024, 3, 2 + i)) << i;
        EXPECT_EQ(c.Lavorativo(i), lavorativo[i]) << i;
    }
    EXPECT_EQ(c.OreStandard(0), 8);
    EXPECT_EQ(c.OreStraordinario(0), 1);
    // The days filled in on 3 and 4 March carry no hours of either sort.
    EXPECT_EQ(c.OreStandard(1) + c.OreStraordinario(2), 0);
    EXPECT_EQ(c.OreStandard(3), 7);
    EXPECT_EQ(c.dt_estrazione_minima(), Giorno(2024, 3, 2));
    EXPECT_EQ(c.dt_estrazione_massima(), Giorno(2024, 3, 5));

    // A day read twice (the same day at two times, with other hours) takes its last row.
    c.CaricaGiorni(
        {{Giorno(2024, 3, 2), 8, 1}, {Giorno(2024, 3, 2) + 0.25, 4, 0}, {Giorno(2024, 3, 4), 8, 0}});
    // The last index is now 2 (2 to 4 March), so nothing is left of the earlier days up to 5
    // March.
    EXPECT_EQ(c.Count(), 2);
    // The last row replaces the day's stored date too, with its time: 0.25 of a day is 06:00.
    EXPECT_EQ(c.Giorno(0), Giorno(2024, 3, 2) + 0.25);
    EXPECT_EQ(c.OreStandard(0), 4);
    // The search matches on the whole day but returns the stored value, so asking for plain 2
    // March gives 2 March at 06:00.
    EXPECT_EQ(c.GetPrimoLavorativo(Giorno(2024, 3, 2)), Giorno(2024, 3, 2) + 0.25);

    // No working day: one non-working day 0, so every real date is past the calendar.
    c.CaricaGiorni({});
    // A count of 0 still leaves a day at index 0, which is why Lavorativo(0) can be asked without
    // an error.
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(c.Lavorativo(0));
    EXPECT_EQ(kltest::MessaggioSollevato([&] { c.GetPrimoLavorativo(45352); }), 106398);
    // A move by 0 days also needs its start inside the calendar: the range error 106398 comes
    // before any test of whether the day works.
    EXPECT_EQ(kltest::MessaggioSollevato([&] { c.Avanza(45352, 0); }), 106398);
}

TEST_F(GestoreCalendari, TheTableIsReadOnceWithTheWorkingDaysOnly) {
    Calendario c(Manager());
    // Statements() gives the count since its previous call, so this call drops the statements of
    // the setup.
    Statements();
    c.CaricaCalendario("CP");
    EXPECT_EQ(Statements(), 1u);
    EXPECT_EQ(c.c_calendario(), "CP");
    // 1 March to 30 April are 31 + 30 = 61 days, so the last index is 60.
    ASSERT_EQ(c.Count(), 60);
    EXPECT_EQ(c.dt_estrazione_minima(), Giorno(2024, 3, 1));
    EXPECT_EQ(c.dt_estrazione_massima(), Giorno(2024, 4, 30));
    EXPECT_TRUE(c.Lavorativo(0));
    EXPECT_FALSE(c.Lavorativo(1)) << "Saturday, stored as not working";
    // Indexes 0 to 30 are the 31 days of March, so 31 is 1 April.
    EXPECT_FALSE(c.Lavorativo(31)) << "Easter Monday";
    EXPECT_EQ(c.Giorno(31), Giorno(2024, 4, 1));
    EXPECT_EQ(c.OreStandard(0), 8);
    EXPECT_EQ(c.OreStraordinario(0), 2);
    EXPECT_EQ(c.OreStandard(1), 0);
    // Loading a calendar leaves the list of deliveries empty.
    EXPECT_TRUE(c.ListaConsegne().empty());

    // A code with no working day.
    c.CaricaCalendario("NESSUNO");
    // A code without working days ends in the same state as CaricaGiorni with an empty list: index
    // 0 alone, on date 0.
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.dt_estrazione_minima(), 0);
}

TEST_F(GestoreCalendari, AFailedLoadRaises106393WithTheFailureInsideAndKeepsTheDaysItHad) {
    Calendario c(Manager());
    // CS is loaded first so that there are days to lose; its last day, 31 May, differs from the 30
    // April of CP and shows which of the two calendars is held afterwards.
    c.CaricaCalendario("CS");
    data::FaultPlan plan;
    plan.pattern = "calendari";
    // The first statement that matches the pattern fails, which is the single read of the load.
    plan.nth = 1;
    data::faults::Arm(plan);
    std::string interno;
    EXPECT_EQ(kltest::MessaggioSollevato([&] { c.CaricaCalendario("CP"); }, &interno), 106393);
    // Disarmed before the checks, so that the fault cannot hit a later statement.
    data::faults::Disarm();
    EXPECT_FALSE(interno.empty());
    EXPECT_EQ(c.dt_estrazione_massima(), Giorno(2024, 5, 31)) << "the days of CS are still there";
    try {
        // The plan has to be armed again, since Disarm ended the first one.
        data::faults::Arm(plan);
        c.CaricaCalendario("CP");
    } catch (const KLExcW9& e) {
        // rfind with position 0 can match at the very start alone, so this checks that the text
        // begins with the message and the calendar code.
        EXPECT_EQ(std::string(e.what()).rfind("ERRORE IN ESTRAZIONE DATI CALENDARIO: CP", 0), 0u) << e.what();
    }
    // Placed after the handler so that it runs whether or not the load raised; a fault left armed
    // would reach the tests that follow.
    data::faults::Disarm();
}

// The weekly searches compare release days with these weekday numbers. Day 0 is a Saturday and
// 45352 = 7 * 6478 + 6, so 45352 falls six weekdays after Saturday, on Friday, number 5. The
// fraction of the day has no influence.
TEST_F(GestoreCalendari, WeekdaysAreWholeDayNumbers) {
    EXPECT_EQ(Giorno(2024, 3, 1), 45352);
    EXPECT_EQ(rtl::DayOfTheWeek(45352), 5) << "Friday";
    EXPECT_EQ(rtl::DayOfTheWeek(45352.99), 5);
    EXPECT_EQ(rtl::DayOfTheWeek(0), 6) << "1899-12-30 was a Saturday";
}

// The cases on the production calendar CP: Monday to Friday from Friday 2024-03-01 to Tuesday
// 2024-04-30, without Monday 2024-04-01 and Thursday 2024-04-25.
struct Caso {
    const char* nome;
    // The calendar is passed as const: a search must not change the days loaded.
    std::function<rtl::TDateTime(const Calendario&)> chiamata;
    rtl::TDateTime data;           // the date expected (when no message)
    int messaggio;                 // the message expected (0: none)
    // Null skips the check of the text, which suits cases where the number alone identifies the
    // error.
    const char* testo = nullptr;   // a part of its text
    const char* interno = nullptr; // a part of the text of the error inside
};

constexpr auto Settimanale = Calendario::CadenzaSettimanale;
constexpr auto Mensile = Calendario::CadenzaMensile;
constexpr auto Primo = Calendario::RicercaPrimoGiorno;
constexpr auto Avanti = Calendario::RicercaAvanti;
constexpr auto Indietro = Calendario::RicercaIndietro;

// 10.5 / 24 = 0.4375 of a day. It stands above Casi because the table adds it to expected dates
// while it is being built.
const rtl::TDateTime Ore1030 = rtl::EncodeTime(10, 30, 0, 0);

// The table is a local static, built on the first call and returned by reference.
const std::vector<Caso>& Casi() {
    // Avanza counts working days and leaves out the start: 27 March plus 5 passes 28 and 29 March,
    // then 2, 3 and 4 April. When it runs out of calendar the message reports the days still to
    // go: from 26 April by 3 it reaches 29 and 30 April with 1 left, hence GIORNI 1. Dates before
    // the first day give 106397 and dates after the last one 106398.
    static const std::vector<Caso> casi = {
        // The first working day.
        {"PrimoLavorativoOnASaturday",
         [](const Calendario& c) { return c.GetPrimoLavorativo(Giorno(2024, 3, 2)); }, Giorno(2024, 3, 4), 0},
        {"PrimoLavorativoOverAHoliday",
         [](const Calendario& c) { return c.GetPrimoLavorativo(Giorno(2024, 3, 30)); }, Giorno(2024, 4, 2),
         0},
        {"PrimoLavorativoOnTheLastDay",
         [](const Calendario& c) { return c.GetPrimoLavorativo(Giorno(2024, 4, 30)); }, Giorno(2024, 4, 30),
         0},
        {"PrimoLavorativoWithATimeGivesTheDay",
         [](const Calendario& c) { return c.GetPrimoLavorativo(Giorno(2024, 3, 4) + Ore1030); },
         Giorno(2024, 3, 4), 0},
        {"PrimoLavorativoAfterTheLastDay",
         [](const Calendario& c) { return c.GetPrimoLavorativo(Giorno(2024, 5, 1)); }, 0, 106398,
         "IL CALENDARIO CP E' INCOMPLETO. NON ESISTE CALENDARIO DOPO IL 2024-05-01"},
        {"PrimoLavorativoBeforeTheFirstDay",
         [](const Calendario& c) { return c.GetPrimoLavorativo(Giorno(2024, 2, 29)); }, 0, 106397,
         "NON REPERITA ULTIMA DATA LAVORATIVA MINORE O UGUALE A 2024-02-29"},
        {"PrimoLavorativoOfAFarDate", [](const Calendario& c) { return c.GetPrimoLavorativo(1e300); }, 0,
         106398},
        // Moving by working days.
        {"AvanzaByZeroKeepsTheTime",
         [](const Calendario& c) { return c.Avanza(Giorno(2024, 3, 4) + Ore1030, 0); },
         Giorno(2024, 3, 4) + Ore1030, 0},
        {"AvanzaGivesTheStoredDay",
         [](const Calendario& c) { return c.Avanza(Giorno(2024, 3, 4) + Ore1030, 1); }, Giorno(2024, 3, 5),
         0},
        {"AvanzaOverAWeekendAndAHoliday",
         [](const Calendario& c) { return c.Avanza(Giorno(2024, 3, 27), 5); }, Giorno(2024, 4, 4), 0},
        {"AvanzaBackwards", [](const Calendario& c) { return c.Avanza(Giorno(2024, 4, 2), -3); },
         Giorno(2024, 3, 27), 0},
        {"AvanzaToTheLastDay", [](const Calendario& c) { return c.Avanza(Giorno(2024, 4, 26), 2); },
         Giorno(2024, 4, 30), 0},
        {"AvanzaFromANonWorkingDay", [](const Calendario& c) { return c.Avanza(Giorno(2024, 3, 2), 1); }, 0,
         106394, "ATTENZIONE! 2024-03-02 E' UN GIORNO NON LAVORATIVO."},
        {"AvanzaFromANonWorkingDayByZero",
         [](const Calendario& c) { return c.Avanza(Giorno(2024, 4, 1), 0); }, 0, 106394},
        {"AvanzaOffTheEnd", [](const Calendario& c) { return c.Avanza(Giorno(2024, 4, 26), 3); }, 0, 106395,
         "IL CALENDARIO CP E' INCOMPLETO.\nGENERARE CALENDARIO PER DATE SUCCESSIVE A 2024-04-30.\n"
         "DATA PARTENZA 2024-04-26 GIORNI 1"},
        {"AvanzaOffTheStart", [](const Calendario& c) { return c.Avanza(Giorno(2024, 3, 1), -1); }, 0, 106396,
         "IL CALENDARIO CP E' INCOMPLETO.\nGENERARE CALENDARIO PER DATE PRECEDENTI A 2024-03-01.\n"
         "DATA PARTENZA 2024-03-01 GIORNI -1"},
        {"AvanzaFromOutside", [](const Calendario& c) { return c.Avanza(Giorno(2024, 2, 28), 1); }, 0,
         106397},
        // Weekly release days (1 Monday .. 7 Sunday).
        {"WeeklyFirstWorkingReleaseDay",
         [](const Calendario& c) {
             // 6 March is a Wednesday, so the next Monday is the 11th.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 1, 0, 0, Settimanale, Primo);
         },
         Giorno(2024, 3, 11), 0},
        {"WeeklyFirstOfThreeReleaseDays",
         [](const Calendario& c) {
             // With Tuesday and Thursday asked for, the nearest one from Wednesday wins whatever
             // its place among the arguments; 0 leaves the third day unset.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 2, 4, 0, Settimanale, Primo);
         },
         Giorno(2024, 3, 7), 0},
        {"WeeklyReleaseDayOnTheStart",
         [](const Calendario& c) {
             // The start date itself is a candidate: day 3 is Wednesday, so the search stops at
             // once.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 2, 4, 3, Settimanale, Primo);
         },
         Giorno(2024, 3, 6), 0},
        {"WeeklyFirstSkipsAHolidayReleaseDay",
         [](const Calendario& c) {
             // RicercaPrimoGiorno wants a release day that is also a working day. Monday 1 April
             // is a holiday, so the search goes on to the Monday after it.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 29), 1, 0, 0, Settimanale, Primo);
         },
         Giorno(2024, 4, 8), 0},
        {"WeeklyForwardToAHolidayThenToWork",
         [](const Calendario& c) {
             // RicercaAvanti stops at the release day even if it is a holiday, here 1 April, and
             // then moves to the first working day, the 2nd. The same arguments with
             // RicercaPrimoGiorno give the 8th.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 29), 1, 0, 0, Settimanale, Avanti);
         },
         Giorno(2024, 4, 2), 0},
        {"WeeklyBackToTheMondayOfTheWeek",
         [](const Calendario& c) {
             return c.GetLavorativoDataFine(Giorno(2024, 3, 13), 1, 0, 0, Settimanale, Indietro);
         },
         Giorno(2024, 3, 11), 0},
        {"WeeklyBackToAHolidayThenToWork",
         [](const Calendario& c) {
             // Backwards the move to a working day goes back as well: from the holiday on 1 April
             // over Sunday and Saturday to Friday 29 March.
             return c.GetLavorativoDataFine(Giorno(2024, 4, 3), 1, 0, 0, Settimanale, Indietro);
         },
         Giorno(2024, 3, 29), 0},
        {"WeeklyFirstOffTheEnd",
         [](const Calendario& c) {
             // The Friday after 29 April is 3 May, past the end of CP. This search wraps the range
             // error in 115109, which lists the three days by name, and keeps the original text
             // inside.
             return c.GetLavorativoDataFine(Giorno(2024, 4, 29), 5, 0, 0, Settimanale, Primo);
         },
         0, 115109,
         "Errore nel calcolo data per il giorno di rilascio settimanale con salta cadenza:\n"
         "1° giorno \"Venerdì\", 2° giorno \"Non Impostato\", 3° giorno \"Non Impostato\"\n"
         "dalla data 2024-04-29 per il calendario CP",
         "NON ESISTE CALENDARIO DOPO IL 2024-04-29"},
        {"WeeklyForwardOffTheEndKeepsItsMessage",
         [](const Calendario& c) {
             // The same dates searched with RicercaAvanti let 106398 through unwrapped, so callers
             // can meet two different numbers for one cause.
             return c.GetLavorativoDataFine(Giorno(2024, 4, 29), 5, 0, 0, Settimanale, Avanti);
         },
         0, 106398},
        // Monthly release days.
        {"MonthlyFirstWorkingReleaseDay",
         [](const Calendario& c) {
             return c.GetLavorativoDataFine(Giorno(2024, 3, 1), 15, 0, 0, Mensile, Primo);
         },
         Giorno(2024, 3, 15), 0},
        {"MonthlyFirstOnANonWorkingDayGoesToTheNextMonth",
         [](const Calendario& c) {
             // 16 March is a Saturday. The monthly search does not slide to a nearby day but waits
             // for the next 16th that works, Tuesday 16 April.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 1), 16, 0, 0, Mensile, Primo);
         },
         Giorno(2024, 4, 16), 0},
        {"MonthlyThirtyFirstAcrossTheMonth",
         [](const Calendario& c) {
             // 31 March is a Sunday and 1 April a holiday, so the move forward to a working day
             // ends on 2 April.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 1), 31, 0, 0, Mensile, Avanti);
         },
         Giorno(2024, 4, 2), 0},
        {"MonthlyThirtyFirstStopsOnlyAtTheEnd",
         [](const Calendario& c) {
             // April has no 31st, and the search does not settle for the 30th: it runs on to the
             // end of the calendar and raises.
             return c.GetLavorativoDataFine(Giorno(2024, 4, 2), 31, 0, 0, Mensile, Avanti);
         },
         0, 106398},
        {"MonthlyBackToTheTwentyNinth",
         [](const Calendario& c) {
             return c.GetLavorativoDataFine(Giorno(2024, 4, 10), 29, 0, 0, Mensile, Indietro);
         },
         Giorno(2024, 3, 29), 0},
        {"MonthlyBackToASaturdayThenToWork",
         [](const Calendario& c) {
             // 30 March is a Saturday, and moving back to a working day gives Friday 29 March.
             return c.GetLavorativoDataFine(Giorno(2024, 4, 10), 30, 0, 0, Mensile, Indietro);
         },
         Giorno(2024, 3, 29), 0},
        {"MonthlyFirstOffTheEndKeepsItsMessage",
         [](const Calendario& c) {
             // The next 15th is in May, past the calendar. Unlike the weekly search of the same
             // kind, the monthly one does not wrap the range error.
             return c.GetLavorativoDataFine(Giorno(2024, 4, 16), 15, 0, 0, Mensile, Primo);
         },
         0, 106398},
        // Checks of the release days, cadences and kinds.
        {"FirstDayNoneWithASecond",
         [](const Calendario& c) {
             // A first day of 0 means none, and is refused once a later day is set.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 0, 2, 0, Settimanale, Avanti);
         },
         0, 109234, "Il Giorno di rilascio settimanale @1 deve essere compreso tra 0 e 7"},
        {"FirstDayNoneWithAThirdAlsoMonthly",
         [](const Calendario& c) {
             // The missing first day is reported with the weekly number even for the monthly
             // cadence, instead of the monthly 109233.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 0, 0, 5, Mensile, Avanti);
         },
         0, 109234},
        {"WeeklyDayEight",
         [](const Calendario& c) {
             return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 8, 0, 0, Settimanale, Avanti);
         },
         0, 109234, "Il Giorno di rilascio settimanale 8 deve essere compreso tra 0 e 7"},
        {"WeeklyThirdDayNegative",
         [](const Calendario& c) {
             // The range holds for the third day as well, and the text names the value at fault.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 1, 0, -1, Settimanale, Avanti);
         },
         0, 109234, "settimanale -1 deve"},
        {"MonthlyFirstDayZero",
         [](const Calendario& c) {
             // Monthly days start from 1, so a first day of 0 is refused here even with no other
             // day set.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 0, 0, 0, Mensile, Avanti);
         },
         0, 109233, "Il Giorno di rilascio mensile 0 deve essere compreso tra 1 e 31"},
        {"MonthlySecondDay32",
         [](const Calendario& c) {
             // The first day, 5, is valid, so the error comes from the second.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 5, 32, 0, Mensile, Avanti);
         },
         0, 109233, "mensile 32 deve"},
        {"AnotherCadence",
         [](const Calendario& c) { return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 1, 0, 0, 3, Avanti); },
         0, 0},
        {"AnotherWeeklyKind",
         [](const Calendario& c) {
             // An unknown kind, like an unknown cadence, raises nothing and gives date 0; a caller
             // has to tell that apart from a real date.
             return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 1, 0, 0, Settimanale, 4);
         },
         0, 0},
        {"AnotherMonthlyKind",
         [](const Calendario& c) { return c.GetLavorativoDataFine(Giorno(2024, 3, 6), 1, 0, 0, Mensile, 0); },
         0, 0},
    };
    return casi;
}

// Joins the filled database of the fixture with the parameter, so that each row of the table runs
// as a test of its own.
class CasiCalendario : public GestoreCalendari, public ::testing::WithParamInterface<Caso> {};

TEST_P(CasiCalendario, OnTheProductionCalendar) {
    Calendario c(Manager());
    // The searches need the days loaded first; a new calendar for each case keeps the cases
    // independent.
    c.CaricaCalendario("CP");
    const Caso& caso = GetParam();
    const Esito esito = Prova([&] { return caso.chiamata(c); });
    EXPECT_EQ(esito.messaggio, caso.messaggio) << esito.testo;
    if (caso.messaggio == 0) {
        // Compared as ISO text, so a failure prints readable dates instead of day numbers. When a
        // message is expected the date is not compared.
        EXPECT_EQ(rtl::DateTimeToIso(esito.data), rtl::DateTimeToIso(caso.data));
    }
    if (caso.testo) {
        EXPECT_NE(esito.testo.find(caso.testo), std::string::npos) << esito.testo;
    }
    if (caso.interno) {
        EXPECT_NE(esito.interno.find(caso.interno), std::string::npos) << esito.interno;
    }
}

INSTANTIATE_TEST_SUITE_P(Casi, CasiCalendario, ::testing::ValuesIn(Casi()),
                         [](const ::testing::TestParamInfo<Caso>& info) {
                             // The name becomes part of the test's name, so each nome must be
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param.nome);
                         });

} // namespace
