// Consumption statistics of a warehouse article: the average daily consumption (CMG) over a
// small weekly history worked by hand, the two-window trend, the properties that make it
// be computed again, its errors, and a failure at each of its statements. The secondary
// sheet: family and model, category values and dimensions through a warehouse grid, the
// dimension triples of the article, the grid and grouping of the article, its errors, and a
// failure at each of its statements.
#include "catalogue/TKLMagaz.h"
#include "SchedeTecnicheProva.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/CacheProva.h"
#include "core/KLExcW9.h"
#include "core/MessaggioSollevatoProva.h"
#include "fixtures/FaultSweep.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Weeks start on Monday and week 1 is the first one starting in the year (the company
// defaults), so in 2024 week w starts on 1 January + 7 (w - 1) days.
//
// The history of article ART in warehouse M1 of company 1 (orders; normal + occasional):
//   primary sheet S1 (secondary SEC): week 2: 10 + 2, week 5: 0, week 8: 8, week 9: 20,
//                                     week 10: 5 + 5, week 12: 100 (after the range);
//   primary sheet S2 (secondary SEC): week 6: 25, its primary balance started in week 5;
//   primary sheet S3 (secondary OTHER): week 9: 1000;
//   S1 in warehouse M2, and S1 of company 2: 500 each (other warehouse, other company).
// Receipts and issues: S1 week 4: 7 + 3.
// Days for consumption: 5 a week, 4 in week 3: weeks 1-10 count 49 days, weeks 5-10 count 30.
void Storico(fixtures::TestDatabase& db) {
    // With primario false the consumption covers the primary sheets that share a secondary one,
    // and these rows define the sharing: S1 and S2 meet in SEC, while S3 stays out through OTHER.
    db.Exec(
        "INSERT INTO articolo_scheda_tecnica (c_magazzino_ast, c_articolo, c_scheda, c_scheda_secondaria) "
        "VALUES ('M1', 'ART', 'S1', 'SEC'), ('M1', 'ART', 'S2', 'SEC'), ('M1', 'ART', 'S3', 'OTHER'), "
        "('M2', 'ART', 'S1', 'SEC')");
    // The rows that must stay out carry large quantities (100, 500, 500, 1000), so a lost
    // condition on week, warehouse, company or sheet shows at once in the result. What remains for
    // S1 in weeks 1-10 is 12 + 0 + 8 + 20 + 10 = 50.
    db.Exec(
        "INSERT INTO ord_storico (c_ditta, c_magazzino, c_articolo, c_scheda_tecnica, n_anno_progressivo, "
        "n_qta_scarico_normale, n_qta_scarico_occasionale) VALUES "
        "(1, 'M1', 'ART', 'S1', 202402, 10, 2), (1, 'M1', 'ART', 'S1', 202405, 0, 0), "
        "(1, 'M1', 'ART', 'S1', 202408, 8, 0), (1, 'M1', 'ART', 'S1', 202409, 20, 0), "
        "(1, 'M1', 'ART', 'S1', 202410, 5, 5), (1, 'M1', 'ART', 'S1', 202412, 100, 0), "
        "(1, 'M1', 'ART', 'S2', 202406, 25, 0), (1, 'M1', 'ART', 'S3', 202409, 1000, 0), "
        "(1, 'M2', 'ART', 'S1', 202409, 500, 0), (2, 'M1', 'ART', 'S1', 202409, 500, 0)");
    // Receipts and issues live in their own table with the same columns. Week 4 has no row in the
    // orders, so reading the wrong table cannot give the expected 10.
    db.Exec("INSERT INTO mag_car_sca_storico (c_ditta, c_magazzino, c_articolo, c_scheda_tecnica, "
            "n_anno_progressivo, n_qta_scarico_normale, n_qta_scarico_occasionale) VALUES "
            "(1, 'M1', 'ART', 'S1', 202404, 7, 3)");
    // The flag decides whether dt_inizio_gestione shortens the days of a sheet. Company 1 has it
    // on, which is why S2 is divided by 30 days and not by 49.
    db.Exec("INSERT INTO mag_master (c_ditta, fg_gestione_saldi_primari) VALUES (1, 1), (2, 0)");
    // S1's balance started before the range; S2's in week 5 (Monday 29 January 2024).
    db.Exec("INSERT INTO mag_saldi_primari (c_ditta, c_magazzino, c_articolo, c_scheda_tecnica, "
            "dt_inizio_gestione) VALUES (1, 'M1', 'ART', 'S1', '2023-06-01 00:00:00.000'), "
            "(1, 'M1', 'ART', 'S2', '2024-01-29 00:00:00.000')");
    // The calendar runs two weeks past the range end, so a day count that ignores the upper limit
    // gives more than 49. The short week 3 separates the sum of the stored days, 9 x 5 + 4 = 49,
    // from a plain 10 weeks x 5 = 50.
    for (int settimana = 1; settimana <= 12; ++settimana)
        db.Insert("calendario_settimana_storico",
                  {{"n_anno_progressivo", 202400 + settimana}, {"gg_per_cmg", settimana == 3 ? 4.0 : 5.0}});
}

// A complete world with its own database and article, usable outside the fixture too: tests that
// need a second, untouched state simply declare another Mondo.
struct Mondo : cachetest::CacheWorld {
    Mondo() {
        Storico(db_);
        // These two settings fix the week numbering in which the history above is written. Under
        // another numbering, 29 January 2024 might not fall in week 5, and S2's 30 days and the
        // starts of the trend windows would no longer match.
        company_.KLPAggSettimana = 2;
        company_.KLPAPrimaSettimanaAnno = 0;
        magaz = std::make_unique<TKLMagaz>(Manager());
        magaz->Set_c_ditta(1);
        magaz->Set_c_magazzino("M1");
        magaz->Set_c_articolo("ART");
        magaz->Set_scheda_primaria("S1");
        // The range is given as two year and week pairs, anno with min and anno1 with max, here
        // 202401 to 202410. The tabella property is left alone: a new object starts on the orders.
        magaz->Set_anno(2024);
        magaz->Set_min(1);
        magaz->Set_anno1(2024);
        magaz->Set_max(10);
        magaz->Set_primario(true);
        // Reading the counter also sets it back to zero, so this call discards the statements
        // spent on the setup and a test counts from its own first action.
        Statements();
    }
    std::unique_ptr<TKLMagaz> magaz;
};

// GoogleTest builds a new fixture object for each test, so a test may change rows and properties
// freely without putting anything back.
class MagazTest : public ::testing::Test, public Mondo {};

// The windows of a trend as "from-to:quantity", newest first.
std::string Finestre(const TKLTrend& t) {
    std::string s;
    // The order is the one the trend keeps, with no sorting here, so a comparison with this text
    // also checks that the newer window comes first. A trend without windows gives an empty text.
    for (const TKLTrendObj& f : t.Finestre())
        s += (s.empty() ? "" : " ") + std::to_string(f.F_n_da_periodo) + "-" +
             std::to_string(f.F_n_a_periodo) + ":" + rtl::FloatToStr(f.F_n_qta);
    return s;
}

// The number of the catalogue message a call raises (0 when it raises none).

TEST_F(MagazTest, AverageDailyConsumptionOfEachHistoryKindOverTheWeeksOfTheRange) {
    struct Caso {
        TTipoStorico tabella;
        // Partial means that the occasional quantity is left out: for S1 week 2 counts 10 instead
        // of 12 and week 10 counts 5 instead of 10, which turns 50 into 43.
        bool parziale;
        bool primario;
        // By the secondary sheet the averages of the primary sheets are added, each over its own
        // days: 50/49 + 25/30 is about 1.85. Dividing the joint quantity by the days of the range,
        // 75/49, would give about 1.53.
        double cmg;
        const char* perche;
    } casi[] = {
        {tsOrdinato, false, true, 50.0 / 49.0, "S1 weeks 2-10, normal and occasional: 12 + 0 + 8 + 20 + 10"},
        {tsOrdinato, true, true, 43.0 / 49.0, "normal issues only: 10 + 0 + 8 + 20 + 5"},
        {tsOrdinato, false, false, 50.0 / 49.0 + 25.0 / 30.0,
         "every primary sheet of SEC; S2's balance started in week 5, so its days are those of weeks 5-10"},
        {tsCarSca, false, true, 10.0 / 49.0, "receipts and issues: week 4, 7 + 3"},
        {tsCarSca, true, false, 7.0 / 49.0, "receipts and issues, normal only, by the secondary sheet"},
    };
    // One object serves all the cases. This works because the setters clear the stored figure when
    // a value changes; otherwise the second case would still read the result of the first.
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.perche);
        magaz->Set_tabella(c.tabella);
        magaz->Set_parziale(c.parziale);
        magaz->Set_primario(c.primario);
        EXPECT_DOUBLE_EQ(magaz->CMG().AsFloat(), c.cmg);
        // The second read returns the stored figure, which must hold a Double and not some other
        // kind of variant that merely converts to the same number.
        EXPECT_EQ(magaz->CMG().kind(), rtl::Variant::Kind::Double);
    }
}

TEST_F(MagazTest, ABalanceStartKeptByACompanyWithoutPrimaryBalancesDoesNotShortenTheDays) {
    // The start date of S2 stays in mag_saldi_primari and just the company flag changes. Its 25
    // pieces are then spread over the 49 days of the range, about 0.51 a day, instead of over 30,
    // about 0.83.
    db_.Exec("UPDATE mag_master SET fg_gestione_saldi_primari = 0 WHERE c_ditta = 1");
    magaz->Set_primario(false);
    EXPECT_DOUBLE_EQ(magaz->CMG().AsFloat(), 50.0 / 49.0 + 25.0 / 49.0);
}

TEST_F(MagazTest, ARangeAcrossTheYearEndSelectsTheWeeksOfBothYears) {
    // Week 202350 lies one week before the range, and its 60 pieces would lift the total from 18
    // to 78 if the lower limit were missed.
    db_.Exec(
        "INSERT INTO ord_storico (c_ditta, c_magazzino, c_articolo, c_scheda_tecnica, n_anno_progressivo, "
        "n_qta_scarico_normale) VALUES (1, 'M1', 'ART', 'S1', 202351, 6), (1, 'M1', 'ART', 'S1', 202350, "
        "60)");
    // The common calendar holds 2024 only, so the two weeks of 2023 are added here. Week 52 gets 2
    // days, which keeps the total of 17 apart from a plain 4 weeks x 5 = 20.
    db_.Insert("calendario_settimana_storico", {{"n_anno_progressivo", 202351}, {"gg_per_cmg", 5.0}});
    db_.Insert("calendario_settimana_storico", {{"n_anno_progressivo", 202352}, {"gg_per_cmg", 2.0}});
    // Here min (51) is greater than max (2), so a week has a meaning only together with its year:
    // the limits are 202351 and 202402. The first Monday of 2023 is 2 January, so week 52 starts
    // on 25 December and is followed directly by week 1 of 2024. Stepping back from 202401 must
    // therefore give 202352, not 202400.
    magaz->Set_anno(2023);
    magaz->Set_min(51);
    magaz->Set_anno1(2024);
    magaz->Set_max(2);
    // Weeks 2023/51, 2023/52, 2024/1, 2024/2: 5 + 2 + 5 + 5 days; quantities 6 and 12.
    EXPECT_DOUBLE_EQ(magaz->CMG().AsFloat(), 18.0 / 17.0);
    // Two-week windows ending with week 2 of 2024: weeks 1-2 of 2024 and weeks 51-52 of 2023.
    EXPECT_EQ(Finestre(magaz->trend()), "202401-202402:12 202351-202352:6");
    // 2024-01-01 less 2023-12-18 is 14 days.
    EXPECT_DOUBLE_EQ(magaz->trend().Valore().AsFloat(), (12.0 - 6.0) / 14.0);
}

TEST_F(MagazTest, TrendOfTwoWindowsOfTheWeeksTheCompanyParameterGives) {
    // A precondition of the test: with the parameter already stored, the later check that the
    // computation writes it would prove nothing.
    ASSERT_EQ(db_.Count("tab_valori_aziendali", "dato = 'PERIODI PER CALCOLO TREND'"), 0);
    EXPECT_DOUBLE_EQ(magaz->trend().Valore().AsFloat(), 0) << "no window before the first computation";
    // Called for its side effects: computing the consumption also fills the trend windows and,
    // when the company parameter is missing, stores it with its default.
    magaz->CMG();
    // The missing parameter is written with 2: weeks 9-10 (20 + 10) and weeks 7-8 (8); the
    // newer window starts on 26 February, the older on 12 February.
    EXPECT_EQ(db_.Scalar("SELECT valore FROM tab_valori_aziendali WHERE dato = 'PERIODI PER CALCOLO TREND'")
                  .AsString(),
              "2");
    // The trend is the difference of the two quantities divided by the days between the starts of
    // their windows, (30 - 8) / 14, about 1.57 pieces a day.
    EXPECT_EQ(Finestre(magaz->trend()), "202409-202410:30 202407-202408:8");
    EXPECT_DOUBLE_EQ(magaz->trend().Valore().AsFloat(), 22.0 / 14.0);

    // Three weeks: weeks 8-10 (38) and weeks 5-7, where week 5 has quantity 0 and S2's week 6
    // belongs to another primary sheet.
    Mondo altro;
    // Set before the first computation, because the length of the windows is read while CMG is
    // computed. With 3 weeks the windows start on 19 February and 29 January, 21 days apart, hence
    // 38 / 21 below.
    altro.company_.SetValoreAziendale("*", "*", "PERIODI PER CALCOLO TREND", "3",
                                      "Periodi per calcolo trend");
    altro.magaz->CMG();
    EXPECT_EQ(Finestre(altro.magaz->trend()), "202408-202410:38 202405-202407:0");
    EXPECT_DOUBLE_EQ(altro.magaz->trend().Valore().AsFloat(), 38.0 / 21.0);
    // By the secondary sheet the older window also holds S2's week 6.
    altro.magaz->Set_primario(false);
    // The windows belong to the last computation. Changing primario clears the figure, and this
    // call rebuilds them from zero: had it added to the old ones, the newer window would hold 76
    // instead of 38.
    altro.magaz->CMG();
    EXPECT_EQ(Finestre(altro.magaz->trend()), "202408-202410:38 202405-202407:25")
        << "a new computation replaces the windows";
}

TEST_F(MagazTest, CMGIsComputedOnceUntilAPropertyItDependsOnChanges) {
    // The first read does the work and keeps the result; the counter, set back by each reading,
    // then shows whether a later read went to the database again.
    const double primo = magaz->CMG().AsFloat();
    EXPECT_GT(Statements(), 0u);
    EXPECT_DOUBLE_EQ(magaz->CMG().AsFloat(), primo);
    EXPECT_EQ(Statements(), 0u) << "a second read runs no statement";

    // Writing the values it already has changes nothing.
    magaz->Set_c_articolo("ART");
    // The setters compare the new value with the current one and clear the figure on a difference
    // alone. Callers can therefore set the whole group of properties again before each read
    // without paying for a new computation.
    magaz->Set_scheda_primaria("S1");
    magaz->Set_anno(2024);
    magaz->Set_anno1(2024);
    magaz->Set_min(1);
    magaz->Set_max(10);
    magaz->Set_parziale(false);
    magaz->Set_primario(true);
    magaz->CMG();
    EXPECT_EQ(Statements(), 0u);
    // The comparison is with the current value, not with the one the figure was computed for.
    // Going to false and back to true therefore clears it, although the final state is the same as
    // before.
    magaz->Set_primario(false);
    magaz->Set_primario(true);
    magaz->CMG();
    EXPECT_GT(Statements(), 0u) << "primario changed twice: computed again";
    // A new object already stands on tsOrdinato, so this write is no change. Company and warehouse
    // do change on the next two lines, yet the stored figure is kept: after changing them, a
    // caller gets a new figure only once one of the properties listed below changes too.
    magaz->Set_tabella(tsOrdinato);
    magaz->Set_c_ditta(2);
    magaz->Set_c_magazzino("M2");
    magaz->CMG();
    EXPECT_EQ(Statements(), 0u) << "company and warehouse are plain properties";

    // Each dependency, changed, makes CMG null again.
    const std::vector<std::pair<const char*, std::function<void(TKLMagaz&)>>> cambi{
        {"tabella", [](TKLMagaz& m) { m.Set_tabella(tsCarSca); }},
        {"anno", [](TKLMagaz& m) { m.Set_anno(2023); }},
        {"anno1", [](TKLMagaz& m) { m.Set_anno1(2025); }},
        {"min", [](TKLMagaz& m) { m.Set_min(2); }},
        {"max", [](TKLMagaz& m) { m.Set_max(9); }},
        {"parziale", [](TKLMagaz& m) { m.Set_parziale(true); }},
        {"primario", [](TKLMagaz& m) { m.Set_primario(false); }},
        {"c_articolo", [](TKLMagaz& m) { m.Set_c_articolo("ALTRO"); }},
        {"scheda_primaria", [](TKLMagaz& m) { m.Set_scheda_primaria("S2"); }},
        {"scheda_secondaria", [](TKLMagaz& m) { m.Set_scheda_secondaria("OTHER"); }},
    };
    // A new world for each entry, so that the statements counted can come only from the change
    // under test and not from one made earlier in the list.
    for (const auto& [nome, cambia] : cambi) {
        Mondo m;
        m.magaz->CMG();
        // Drops the statements of the first computation, so that the check below sees those of the
        // second alone.
        m.Statements();
        // What clears the figure is the change itself, whether or not the current mode uses the
        // property: scheda_secondaria counts here even though primario is true and the sum goes by
        // the primary sheet.
        cambia(*m.magaz);
        m.magaz->CMG();
        EXPECT_GT(m.Statements(), 0u) << nome;
    }
}

TEST_F(MagazTest, TheSecondarySheetIsTheOneStoredWithTheArticleAndFollowsArticleAndPrimarySheet) {
    EXPECT_EQ(magaz->scheda_secondaria().AsString(), "SEC");
    // A new primary sheet drops the secondary one read for the old, and the next read finds the
    // row of S3 in the association table.
    magaz->Set_scheda_primaria("S3");
    EXPECT_EQ(magaz->scheda_secondaria().AsString(), "OTHER");
    // The grid is given before the secondary sheet, because a change of grid clears the secondary
    // sheet and would wipe out MINE if it came second. The same order is needed for the grouping
    // further down.
    magaz->Set_griglia_mag("G1");
    magaz->Set_scheda_secondaria("MINE");
    magaz->Set_c_articolo("ART");
    EXPECT_EQ(magaz->scheda_secondaria().AsString(), "MINE") << "an equal article keeps what depends on it";
    EXPECT_EQ(magaz->griglia_mag().AsString(), "G1");
    // G2 differs from G1, so the value given by hand is dropped and OTHER, stored for S3, comes
    // back.
    magaz->Set_griglia_mag("G2");
    EXPECT_EQ(magaz->scheda_secondaria().AsString(), "OTHER") << "a new grid reads the secondary sheet again";
    magaz->Set_raggr_magazzino("R1");
    magaz->Set_scheda_secondaria("MINE");
    magaz->Set_raggr_magazzino("R2");
    EXPECT_EQ(magaz->scheda_secondaria().AsString(), "OTHER");
    magaz->Set_c_articolo("ALTRO");
    // The lookup is static, shared by all TKLMagaz objects. It is removed here so that the result
    // does not depend on what another test installed, and asking for the forgotten grid has to
    // fail.
    TKLMagaz::ImpostaRicercaArticoli(nullptr);
    EXPECT_EQ(kltest::MessaggioSollevato([&] { magaz->griglia_mag(); }), 100047)
        << "a new article forgets its grid (and no lookup is installed to read it again)";
}

TEST_F(MagazTest, PropertiesThatCannotBeComputedRaise) {
    // Nothing is set on this object, so each property fails on the first thing it needs. A
    // property that depends on another reports its own number: the missing primary sheet gives
    // 106320 when asked directly and 106321 when the secondary sheet is asked for.
    TKLMagaz vuoto(Manager());
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vuoto.scheda_primaria(); }), 106320);
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vuoto.scheda_secondaria(); }), 106321);
    vuoto.Set_c_articolo("ART");
    vuoto.Set_scheda_primaria("S1");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vuoto.scheda_secondaria(); }), 106321) << "no warehouse";
    // These four checks fix the starting values of a new object, on which callers that never set
    // the properties depend.
    EXPECT_TRUE(vuoto.Associa());
    EXPECT_FALSE(vuoto.UsaRegoleImmesse());
    EXPECT_FALSE(vuoto.fg_calcola_secondaria_anche_per_terne_manuali());
    EXPECT_EQ(vuoto.fg_rotazione_misure(), 0);
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vuoto.raggr_magazzino(); }), 106325);
    // This object has a primary sheet but no article, so the failures below come from the article
    // alone. The same gap has a different number according to what was asked: 106329 for the
    // computation, 106322 for the grid.
    TKLMagaz senzaArticolo(Manager());
    senzaArticolo.Set_scheda_primaria("S1");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { senzaArticolo.CalcolaSecondaria(); }), 106329);
    EXPECT_EQ(kltest::MessaggioSollevato([&] { senzaArticolo.griglia_mag(); }), 106322);
}

TEST_F(MagazTest, WhatCannotBeComputedRaises106326AndLeavesCMGNull) {
    struct Caso {
        const char* nome;
        std::function<void(TKLMagaz&, fixtures::TestDatabase&)> prepara;
        // The outer message is 106326 in all the cases, so it cannot tell them apart; this
        // fragment of the inner error shows that the failure came from the intended property.
        const char* interno; // in the carried error
    } casi[] = {
        {"shipments have no history", [](TKLMagaz& m, auto&) { m.Set_tabella(tsSpedito); }, "tsSpedito"},
        {"invoices have no history", [](TKLMagaz& m, auto&) { m.Set_tabella(tsFatturato); }, "tsFatturato"},
        {"no first year", [](TKLMagaz& m, auto&) { m.Set_anno(rtl::Variant()); }, "anno"},
        {"no last week", [](TKLMagaz& m, auto&) { m.Set_max(rtl::Variant()); }, "max"},
        {"week 54", [](TKLMagaz& m, auto&) { m.Set_max(54); }, "max = 54"},
        {"year 0", [](TKLMagaz& m, auto&) { m.Set_anno1(0); }, "anno1 = 0"},
        {"a year that is no number", [](TKLMagaz& m, auto&) { m.Set_anno("duemila"); }, "duemila"},
        {"no company", [](TKLMagaz& m, auto&) { m.Set_c_ditta(rtl::Variant()); }, "c_ditta"},
        {"no warehouse", [](TKLMagaz& m, auto&) { m.Set_c_magazzino(rtl::Variant()); }, "c_magazzino"},
        {"no secondary sheet stored",
         [](TKLMagaz& m, auto&) {
             // S9 has no association row for ART in M1, and by the secondary sheet there is then
             // nothing to select the history with. By the primary sheet the same setting would not
             // need that row.
             m.Set_primario(false);
             m.Set_scheda_primaria("S9");
         },
         ""},
        {"no primary sheet",
         [](TKLMagaz& m, auto&) {
             // The counterpart of the case before: with primario true the history is selected by
             // the primary sheet itself, which is null here.
             m.Set_primario(true);
             m.Set_scheda_primaria(rtl::Variant());
         },
         ""},
        {"trend weeks not a number",
         [](TKLMagaz&, fixtures::TestDatabase& db) {
             // The value is text that is no number, so the length of the windows cannot be found.
             // A failure of the trend counts as a failure of the whole figure: no consumption is
             // kept without its trend.
             db.Exec("INSERT INTO tab_valori_aziendali (c_gruppo_utenti, c_programma, dato, valore) VALUES "
                     "('*', '*', 'PERIODI PER CALCOLO TREND', 'due')");
         },
         ""},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case spoils its own world, since several of them leave the article or the database
        // unusable for the next.
        Mondo m;
        c.prepara(*m.magaz, m.db_);
        std::string interno;
        EXPECT_EQ(kltest::MessaggioSollevato([&] { m.magaz->CMG(); }, &interno), 106326);
        EXPECT_NE(interno.find(c.interno), std::string::npos) << interno;
        EXPECT_TRUE(m.magaz->trend().Finestre().empty());
        // The second read must raise again and not return a null or half-computed value left by
        // the first.
        EXPECT_EQ(kltest::MessaggioSollevato([&] { m.magaz->CMG(); }), 106326)
            << "CMG stays null: the next read tries again";
    }
}

TEST(MagazGuasti, AFailureAtEachStatementLeavesCMGNullAndTheTrendEmpty) {
    // The parameter is stored beforehand, so the computation does not have to write it and the
    // sweep meets the same statements in every run. Going by the secondary sheet takes the longer
    // path, with one more lookup and two sheets of different starting weeks.
    struct Mondo2 : Mondo {
        Mondo2() {
            company_.SetValoreAziendale("*", "*", "PERIODI PER CALCOLO TREND", "2",
                                        "Periodi per calcolo trend");
            magaz->Set_primario(false);
        }
    };
    fixtures::FaultSweep<Mondo2> sweep;
    sweep.database = [](Mondo2& m) { return &m.db_; };
    // The windows are filled during the computation, so a failure at a late statement could leave
    // some behind. A reader would then see a trend that belongs to no consumption figure.
    sweep.afterFailure = [](Mondo2& m, const fixtures::FaultPoint&) {
        EXPECT_TRUE(m.magaz->trend().Finestre().empty());
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](Mondo2& m) {
        const double cmg = m.magaz->CMG().AsFloat();
        return rtl::FloatToStr(cmg) + "|" + rtl::FloatToStr(m.magaz->trend().Valore().AsFloat());
    });
    // The secondary sheet, the history and the two day counts (S1 from week 1, S2 from week 5).
    EXPECT_EQ(r.statements, 4u);
}

TEST(Trend, AQuantityGoesToTheFirstWindowHoldingItsPeriodAndTheTrendNeedsTwoWindows) {
    // A bare world: neither the week settings nor the parameter are set by this test, so the
    // two-week windows and the weeks starting on Monday come from the defaults.
    cachetest::CacheWorld w;
    TKLTrend t(w.Manager());
    // Without windows a quantity has nowhere to go and is dropped without an error. It is not kept
    // for later either: 202401 does not appear in the windows prepared afterwards.
    t.Aggiungi(202401, 5);
    EXPECT_DOUBLE_EQ(t.Valore().AsFloat(), 0) << "no window";
    // The given week is the last of the newest window and the older one is counted back from it:
    // 202409-202410, then 202407-202408.
    t.PreparaFinestre(202410);
    t.Aggiungi(202410, 1);
    t.Aggiungi(202409, 2);
    t.Aggiungi(202408, 4);
    t.Aggiungi(202406, 8);  // in no window
    t.Aggiungi(202411, 16); // in no window
    EXPECT_EQ(Finestre(t), "202409-202410:3 202407-202408:4");
    // The sign is kept: 3 pieces after 4 give a falling trend of -1/14.
    EXPECT_DOUBLE_EQ(t.Valore().AsFloat(), (3.0 - 4.0) / 14.0);
    EXPECT_EQ(t.PeriodoDiData(rtl::EncodeDate(2024, 3, 10)), 202410) << "Sunday of week 10";
    EXPECT_EQ(t.PrimoGiornoPeriodo(202410), rtl::EncodeDate(2024, 3, 4));
}

// ---------------------------------------------------------------- the secondary sheet

// The article lookup griglia_mag asks, answering as a test says.
struct RicercaFinta {
    // The lookup is installed as a plain function pointer with no object behind it, so the answer
    // and the recorded question have to be static. They survive from one test to the next, and a
    // test must set what it relies on.
    static inline bool trovato = true;
    static inline TKLGrigliaArticoloMagazzino griglia;
    static inline std::string chiesto;
    static bool Cerca(TKLGestoreConnessioni*, const std::string& Pc_articolo, const std::string& Pc_scheda,
                      const std::string& Pc_magazzino, TKLGrigliaArticoloMagazzino& PGriglia,
                      std::string& PMessaggio) {
        // Recorded before the answer is chosen, so the question can be checked after a failed
        // lookup as well.
        chiesto = Pc_articolo + "/" + Pc_scheda + "/" + Pc_magazzino;
        if (!trovato) {
            PMessaggio = "ARTICOLO " + Pc_articolo + " NON TROVATO";
            return false;
        }
        PGriglia = griglia;
        return true;
    }
};

// Article ART with primary sheet of family F, model M, values COL/BIANCO (non-significant
// value CHIARI through the article's variant grid) and ANTA/VETRO, x, y, z as given
// (millimetres), in warehouse M1 of grouping R1; grid G (filters and substitutions as each
// test sets them); the managed row 7 of ART (managed dimensions 0, axes x, y, z; ordering
// template ORD, dimension 1 first) is the one its association row in M1 chose.
struct MondoSecondaria : cachetest::CacheWorld {
    // The default measures equal none of the triples the tests add, so a replaced dimension is
    // always visible in the result. Tests that need another shape pass their own.
    explicit MondoSecondaria(double x = 550, double y = 380, double z = 18) {
        schedeprova::RigheCatalogo(db_);
        schedeprova::ModelliDescrizione(db_, "@c_famiglia@ds_categoria@0@ds_valore@0", "", "");
        schedeprova::NumeratoreSCT(db_, 0);
        // These rows build the chain from a value to its non-significant value: ART has variant
        // grid GV, GV gives CHIARI for category COL through variant list 1, and list 1 contains
        // BIANCO. COL=BIANCO can therefore also be matched by a rule written for CHIARI. ANTA has
        // no such row.
        db_.Exec("INSERT INTO art_generali (c_articolo, c_griglia_varianti) VALUES ('ART', 'GV')");
        db_.Exec(
            "INSERT INTO griglie_varianti (c_griglia_varianti, c_famiglia, c_modello, c_categoria, c_valore, "
            "c_elenco_varianti) VALUES ('GV', 'F', 'M', 'COL', 'CHIARI', 1)");
        db_.Exec("INSERT INTO varianti_generali (c_elenco_varianti, c_gruppo_categoria, c_valore) VALUES "
                 "(1, 'COLORI', 'BIANCO')");
        db_.Exec("INSERT INTO tab_magazzini (c_magazzino, c_stabilimento, c_raggr_magazzino) VALUES "
                 "('M1', 'S1', 'R1'), ('M2', 'S1', 'R2')");
        db_.Exec(
            "INSERT INTO griglia_magazzino (c_griglia_magazzino, fg_utilizzo_fam_mod_sost) VALUES ('G', 1)");
        // Sheets store measures as whole ten-thousandths of a millimetre, so 550 becomes 5500000;
        // Descrivi divides by the same factor on the way back.
        auto s = schedeprova::Scheda(Manager(), {{"COL", "COLORI", "BIANCO"}, {"ANTA", "VETRI", "VETRO"}},
                                     static_cast<int64_t>(x * 10000), static_cast<int64_t>(y * 10000),
                                     static_cast<int64_t>(z * 10000));
        primaria = schedeprova::Inserisci(*s);
        db_.Exec("INSERT INTO art_gestionali (n_id_interno, c_articolo, n_dim1, n_dim2, n_dim3, "
                 "fg_coord_spaziale_1, "
                 "fg_coord_spaziale_2, fg_coord_spaziale_3, c_formula_ordinamento) VALUES "
                 "(7, 'ART', 0, 0, 0, 0, 1, 2, 'ORD')");
        db_.Exec("INSERT INTO tab_formula_ordinamento_misure (c_formula, formula, fg_tipo) VALUES "
                 "('ORD', 'n_dim1 n_dim2 n_dim3', 0)");
        // Inserted after the sheet because its code is known only once the sheet is stored. This
        // row also leads to managed row 7, and through it to the triples and the ordering.
        db_.Exec(
            "INSERT INTO articolo_scheda_tecnica (c_magazzino_ast, c_articolo, c_scheda, n_id_gestionali) "
            "VALUES ('M1', 'ART', '" +
            primaria + "', 7)");
        magaz = std::make_unique<TKLMagaz>(Manager());
        magaz->Set_Associa(false);
        magaz->Set_c_magazzino("M1");
        magaz->Set_c_articolo("ART");
        magaz->Set_scheda_primaria(primaria);
        // Given after the article, since a new article forgets its grid; in the other order the
        // computation would have to ask the article lookup for one.
        magaz->Set_griglia_mag("G");
        Statements();
    }
    // Rows of the grid's value substitutions for grouping R1: category, value, substitute.
    void Valori(const std::vector<std::array<const char*, 3>>& PRighe, int PStato = 10) {
        // Rows are added to those already there, so a test that tries several sets has to empty
        // the table in between. The default status, 10, marks a row in use; with 0 it is merely
        // entered and counts only when UsaRegoleImmesse is on.
        for (const auto& r : PRighe)
            db_.Insert("griglia_magazzino_categorie", {{"c_griglia_magazzino", "G"},
                                                       {"c_raggr_magazzino", "R1"},
                                                       {"c_categoria", r[0]},
                                                       {"c_valore", r[1]},
                                                       {"c_valore_sostituito", r[2]},
                                                       {"fg_stato", PStato}});
    }
    // Rows of the grid's family and model substitutions for grouping R1.
    void FamiglieModelli(const std::vector<std::array<const char*, 4>>& PRighe) {
        for (const auto& r : PRighe)
            db_.Insert("griglia_mag_famiglie_modelli", {{"c_griglia_magazzino", "G"},
                                                        {"c_raggr_magazzino", "R1"},
                                                        {"c_famiglia", r[0]},
                                                        {"c_modello", r[1]},
                                                        {"c_famiglia_sostituito", r[2]},
                                                        {"c_modello_sostituito", r[3]}});
    }
    // A triple of managed row 7; fg_stato_terna 1 standard, 2 manual; a measure rule when not 0.
    void Terna(double d1, double d2, double d3, int PStato = 1, int PRegola = 0) {
        // The counter gives each triple of the world its own progressive number. That number does
        // not decide which triple is tried first: the ordering template does, as the 540 triple
        // shows, added last and yet taken before 600.
        db_.Insert("art_gestionali_misure",
                   {{"n_id_interno", 7},
                    {"c_articolo", "ART"},
                    {"n_progressivo_misura", ++terne},
                    {"n_dim1", d1},
                    {"n_dim2", d2},
                    {"n_dim3", d3},
                    {"fg_stato_terna", PStato},
                    {"n_regola_misura", PRegola == 0 ? rtl::Variant() : rtl::Variant(PRegola)}});
    }
    // "family/model x y z CATEGORY=VALUE ..." of a stored sheet (values by category).
    std::string Descrivi(const std::string& PScheda) {
        // A new object reads the sheet back by its code, so the text shows what was stored and not
        // what the computation held in memory.
        TKLdmSchedaTecnica s(Manager());
        s.SetScheda(PScheda);
        if (!s.CercaSchedaTecnica()) return "(no sheet " + PScheda + ")";
        // The map sorts by category, so ANTA comes before COL however the sheet stores them and
        // the expected texts do not depend on that order.
        std::map<std::string, std::string> valori;
        for (int i = 0; i < s.SchedaTecnicaCategorie().Count(); ++i)
            valori[s.SchedaTecnicaCategorie().GetDaIdx(i)->Categoria()] =
                s.SchedaTecnicaCategorie().GetDaIdx(i)->Valore();
        std::string d = s.GetFamiglia() + "/" + s.GetModello() + " " +
                        rtl::FloatToStr(static_cast<double>(s.GetDim1()) / 10000) + " " +
                        rtl::FloatToStr(static_cast<double>(s.GetDim2()) / 10000) + " " +
                        rtl::FloatToStr(static_cast<double>(s.GetDim3()) / 10000);
        for (const auto& [c, v] : valori)
            d += " " + c + "=" + v;
        return d;
    }
    std::string Secondaria() { return Descrivi(magaz->CalcolaSecondaria()); }

    std::string primaria;
    std::unique_ptr<TKLMagaz> magaz;
    int terne = 0;
};

class SecondariaTest : public ::testing::Test, public MondoSecondaria {};

TEST_F(SecondariaTest, CategoryValuesBecomeTheirSubstituteOrAreLeftOut) {
    struct Caso {
        std::vector<std::array<const char*, 3>> righe;
        const char* attesa;
        const char* perche;
    } casi[] = {
        {{{"COL", "BIANCO", "NERO"}, {"ANTA", "VETRO", ""}},
         "F/M 550 380 18 ANTA=VETRO COL=NERO",
         "a value's own substitute; a blank substitute is the value itself"},
        {{{"COL", "*", "*"}, {"ANTA", "*", "VETRO"}},
         "F/M 550 380 18 ANTA=VETRO COL=BIANCO",
         "any value of the category, \"*\" keeping it"},
        {{{"ANTA", "VETRO", ""}}, "F/M 550 380 18 ANTA=VETRO", "a category without substitute is left out"},
        {{{"*", "*", "GRIGIO"}}, "F/M 550 380 18 ANTA=GRIGIO COL=GRIGIO", "any category, any value"},
        {{{"COL", "CHIARI", "LUCE"}, {"*", "*", "*"}},
         "F/M 550 380 18 ANTA=VETRO COL=LUCE",
         "the substitute of the non-significant value"},
        {{{"COL", "BIANCO", "NERO"}, {"COL", "CHIARI", "LUCE"}, {"COL", "*", "ROSSO"}},
         "F/M 550 380 18 COL=NERO",
         "the value before its non-significant value before any value"},
        {{{"COL", "CHIARI", "LUCE"}, {"COL", "*", "ROSSO"}, {"*", "*", "GRIGIO"}},
         "F/M 550 380 18 ANTA=GRIGIO COL=LUCE",
         "the category's own rows before any category's"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.perche);
        db_.Exec("DELETE FROM griglia_magazzino_categorie");
        Valori(c.righe);
        EXPECT_EQ(Secondaria(), c.attesa);
    }
}

TEST_F(SecondariaTest, ASecondarySheetOfTheSameContentIsFoundNotCreatedAgain) {
    Valori({{"*", "*", "*"}});
    // When nothing is replaced the content equals that of the primary sheet, so the search by
    // content finds that very sheet and none is created.
    EXPECT_EQ(magaz->CalcolaSecondaria(), primaria) << "every value kept: the primary sheet itself";
    db_.Exec("DELETE FROM griglia_magazzino_categorie");
    Valori({{"COL", "BIANCO", "NERO"}});
    const std::string secondaria = magaz->CalcolaSecondaria();
    EXPECT_NE(secondaria, primaria);
    EXPECT_EQ(magaz->CalcolaSecondaria(), secondaria);
    // The primary sheet and one secondary: the repeated call found the sheet made by the first.
    EXPECT_EQ(db_.Count("schede_tecniche"), 2);
}

TEST_F(SecondariaTest, OnlyRowsOfTheWarehousesGroupingInUseCountAndEnteredOnesWhenAsked) {
    Valori({{"COL", "BIANCO", "NERO"}});
    Valori({{"ANTA", "VETRO", ""}}, 0);
    // This row fits any value, so if the grouping were ignored X would turn up in the results for
    // R1.
    db_.Insert("griglia_magazzino_categorie", {{"c_griglia_magazzino", "G"},
                                               {"c_raggr_magazzino", "R2"},
                                               {"c_categoria", "*"},
                                               {"c_valore", "*"},
                                               {"c_valore_sostituito", "X"}});
    EXPECT_EQ(Secondaria(), "F/M 550 380 18 COL=NERO");
    magaz->Set_UsaRegoleImmesse(true);
    EXPECT_EQ(Secondaria(), "F/M 550 380 18 ANTA=VETRO COL=NERO");
    magaz->Set_c_magazzino("M2");
    // A null grouping is read again from the warehouse, and tab_magazzini gives R2 for M2. A
    // grouping that is set is used as it stands, as the end of this test shows with no warehouse
    // at all.
    magaz->Set_raggr_magazzino(rtl::Variant());
    EXPECT_EQ(Secondaria(), "F/M 550 380 18 ANTA=X COL=X") << "grouping R2 of warehouse M2";
    EXPECT_EQ(magaz->raggr_magazzino().AsString(), "R2");
    TKLMagaz senzaMagazzino(Manager());
    senzaMagazzino.Set_c_articolo("ART");
    senzaMagazzino.Set_scheda_primaria(primaria);
    senzaMagazzino.Set_griglia_mag("G");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { senzaMagazzino.CalcolaSecondaria(); }), 106328)
        << "neither warehouse nor grouping";
    senzaMagazzino.Set_raggr_magazzino("R1");
    senzaMagazzino.Set_Associa(false);
    EXPECT_EQ(Descrivi(senzaMagazzino.CalcolaSecondaria()), "F/M 550 380 18 COL=NERO")
        << "a grouping is enough";
}

TEST_F(SecondariaTest, FamilyAndModelByTheGridsUseOfItsSubstitutions) {
    // Keeps both values unchanged, so the cases can differ in family and model alone.
    Valori({{"*", "*", "*"}});
    struct Caso {
        // With 1 only a row for the exact pair F and M replaces them, otherwise the sheet keeps
        // its own; rows with "*" in one or both places are passed over. With 2 the row for any
        // family and model is used as well, after the exact one.
        int utilizzo;
        std::vector<std::array<const char*, 4>> righe;
        const char* attesa;
    } casi[] = {
        {1, {{"F", "M", "F2", "M2"}, {"*", "*", "F3", "M3"}}, "F2/M2"},
        {1, {{"*", "*", "F3", "M3"}}, "F/M"},
        {1, {{"F", "*", "F4", "M4"}, {"*", "M", "F5", "M5"}}, "F/M"},
        {2, {{"*", "*", "F3", "M3"}}, "F3/M3"},
        {2, {{"F", "M", "F2", "M2"}, {"*", "*", "F3", "M3"}}, "F2/M2"},
        {2, {}, "F/M"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::to_string(c.utilizzo) + " -> " + c.attesa);
        db_.Exec("DELETE FROM griglia_mag_famiglie_modelli");
        db_.Exec("UPDATE griglia_magazzino SET fg_utilizzo_fam_mod_sost = " + std::to_string(c.utilizzo));
        FamiglieModelli(c.righe);
        EXPECT_EQ(Secondaria(), std::string(c.attesa) + " 550 380 18 ANTA=VETRO COL=BIANCO");
    }
}

TEST_F(SecondariaTest, AGridGivingNoFamilyAndModelIsAnErrorNamingGridAndArticle) {
    Valori({{"*", "*", "*"}});
    FamiglieModelli({{"F", "M", "F2", "M2"}});
    db_.Exec("UPDATE griglia_magazzino SET fg_utilizzo_fam_mod_sost = 0");
    // Successful computations in these tests leave 0 or 1 here, so finding 3 afterwards proves
    // that the failed one did not touch the property.
    magaz->Set_fg_rotazione_misure(3);
    std::string testo;
    // If nothing were raised, testo would stay empty and the two searches below would fail, so the
    // missing error does not pass unnoticed.
    try {
        magaz->CalcolaSecondaria();
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 100047);
        testo = e.what();
    }
    EXPECT_NE(testo.find("GRIGLIA DI MAGAZZINO 'G' "), std::string::npos) << testo;
    EXPECT_NE(testo.find("ARTICOLO 'ART'"), std::string::npos) << testo;
    EXPECT_EQ(db_.Count("schede_tecniche"), 1) << "no sheet made";
    EXPECT_EQ(magaz->fg_rotazione_misure(), 3);
}

TEST_F(SecondariaTest, FilteredDimensionsAreZero) {
    Valori({{"*", "*", "*"}});
    db_.Exec("UPDATE griglia_magazzino SET fg_filtra_dim2 = 1");
    EXPECT_EQ(Secondaria(), "F/M 550 0 18 ANTA=VETRO COL=BIANCO");
    // The filter on the second dimension set above is still in force, so now all three are zero.
    db_.Exec("UPDATE griglia_magazzino SET fg_filtra_dim1 = 1, fg_filtra_dim3 = 1");
    EXPECT_EQ(Secondaria(), "F/M 0 0 0 ANTA=VETRO COL=BIANCO");
}

TEST_F(SecondariaTest, TheDimensionsBecomeTheArticlesTripleThatHoldsThem) {
    Valori({{"*", "*", "*"}});
    Terna(500, 400, 18);
    Terna(600, 400, 18);
    Terna(800, 400, 18);
    Terna(560, 390, 18, 2);
    // A triple with a rule is judged by the limits of the rule and not by its own measures. Rule 1
    // wants a first dimension from 560 to 600, so 550 is refused; once the minimum is lowered to
    // 500 the triple is accepted, although its own 540 is less than 550.
    Terna(540, 400, 18, 1, 1);
    db_.Exec("INSERT INTO art_misure_regola (n_regola_misura, fg_stato, fg_estremi_n_dim1, n_dim1_min, "
             "n_dim1_max, "
             "fg_estremi_n_dim2, n_dim2_max, fg_estremi_n_dim3, n_dim3_max) VALUES (1, 10, 4, 560, 600, 0, "
             "1000, 0, "
             "1000)");
    struct Caso {
        // With 0 the triples are ignored. With 1 the first one that holds the sheet is taken, in
        // the order of the template, smallest first dimension first. With 2 the first is taken
        // only if it equals the sheet's own measures, otherwise the last: of 600 and 800, the
        // latter.
        int superiori;
        bool manuali;
        const char* attesa;
        const char* perche;
    } casi[] = {
        {0, false, "550 380 18", "no dimension rules: the primary sheet's"},
        {1, false, "600 400 18",
         "the first standard triple that holds them (500 is too small, 540's rule fails)"},
        {2, false, "800 400 18", "the first is not the sheet's own triple: the last"},
        {1, true, "560 390 18", "manual triples too"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.perche);
        db_.Exec("UPDATE griglia_magazzino SET fg_filtra_dim_superiori = " + std::to_string(c.superiori));
        magaz->Set_fg_calcola_secondaria_anche_per_terne_manuali(c.manuali);
        EXPECT_EQ(Secondaria(), std::string("F/M ") + c.attesa + " ANTA=VETRO COL=BIANCO");
        EXPECT_EQ(magaz->fg_rotazione_misure(), 0);
    }
    magaz->Set_fg_calcola_secondaria_anche_per_terne_manuali(false);
    db_.Exec("UPDATE griglia_magazzino SET fg_filtra_dim_superiori = 1");
    db_.Exec("UPDATE art_misure_regola SET n_dim1_min = 500");
    EXPECT_EQ(Secondaria(), "F/M 540 400 18 ANTA=VETRO COL=BIANCO") << "the rule's limits hold 550";
    // Without its rule the triple is judged by its own measures again. A first dimension of 540
    // cannot hold 550, so the choice moves on to 600.
    db_.Exec("UPDATE art_misure_regola SET fg_stato = 0");
    EXPECT_EQ(Secondaria(), "F/M 600 400 18 ANTA=VETRO COL=BIANCO") << "a rule not in use is no rule";
    // The managed third dimension now equals the 18 of the triple, which means that the article
    // already fixes it, and the secondary sheet carries zero there.
    db_.Exec("UPDATE art_gestionali SET n_dim3 = 18");
    EXPECT_EQ(Secondaria(), "F/M 600 400 0 ANTA=VETRO COL=BIANCO")
        << "a dimension equal to the managed one is not the sheet's";
    // The association row names the managed row whose triples are used. Without it there is
    // nothing to choose from and the primary sheet's own measures stay, even with the grid still
    // asking for a triple.
    db_.Exec("DELETE FROM articolo_scheda_tecnica");
    EXPECT_EQ(Secondaria(), "F/M 550 380 18 ANTA=VETRO COL=BIANCO") << "no association row: no triple";
}

TEST(SecondariaTerne, ATurnedTripleGivesTheSecondarySheetTheArticlesOrderAndItsTurn) {
    // Second and third measures are swapped with respect to the article's triple: 600 x 18 x 400
    // fits into 600 x 400 x 18 only after a turn, because 400 does not go into 18.
    MondoSecondaria m(600, 18, 400);
    m.Valori({{"*", "*", "*"}});
    m.Terna(600, 400, 18);
    m.db_.Exec("UPDATE griglia_magazzino SET fg_filtra_dim_superiori = 1");
    m.db_.Exec("UPDATE tab_formula_ordinamento_misure SET fg_ruota_misure = 1, fg_metodo_rotazione = 3");
    EXPECT_EQ(m.Secondaria(), "F/M 600 400 18 ANTA=VETRO COL=BIANCO");
    EXPECT_EQ(m.magaz->fg_rotazione_misure(), 1);
    // With turning off no triple fits, so the sheet keeps its own order. The turn property must go
    // back to 0 as well, since it describes the latest computation and not an earlier one.
    m.db_.Exec("UPDATE tab_formula_ordinamento_misure SET fg_ruota_misure = 0");
    EXPECT_EQ(m.Secondaria(), "F/M 600 18 400 ANTA=VETRO COL=BIANCO") << "not turned: no triple holds it";
    EXPECT_EQ(m.magaz->fg_rotazione_misure(), 0);
}

TEST_F(SecondariaTest, AGridStarOrEmptyKeepsThePrimarySheetAndReadsNothing) {
    for (const char* griglia : {"*", ""}) {
        magaz->Set_griglia_mag(griglia);
        // Counted from here, after the setter, so the zero below concerns the computation alone.
        Statements();
        EXPECT_EQ(magaz->CalcolaSecondaria(), primaria);
        EXPECT_EQ(Statements(), 0u);
    }
}

TEST(SecondariaErrori, WhatTheComputationCannotDoRaisesAndChangesNothing) {
    struct Caso {
        std::function<void(MondoSecondaria&)> prepara;
        int messaggio;
        const char* perche;
    } casi[] = {
        {[](MondoSecondaria& m) {
             m.magaz->Set_scheda_primaria("NESSUNA");
             // Giving the grid after the sheet makes sure that one is present, so the computation
             // fails on the missing primary sheet and not on the article lookup.
             m.magaz->Set_griglia_mag("G");
         },
         106330, "no primary sheet"},
        {[](MondoSecondaria& m) { m.magaz->Set_griglia_mag("NESSUNA"); }, 108670, "no grid"},
        {[](MondoSecondaria& m) { m.db_.Exec("UPDATE tab_formula_ordinamento_misure SET fg_tipo = 3"); },
         100047, "an ordering kind that is neither template nor formula"},
        {[](MondoSecondaria& m) {
             // The formula ends with an operator that has no right-hand side, so it cannot be
             // evaluated.
             m.db_.Exec("UPDATE tab_formula_ordinamento_misure SET fg_tipo = 1, formula = 'ret = B4 +'");
         },
         106434, "an ordering formula that fails"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.perche);
        MondoSecondaria m;
        m.Valori({{"*", "*", "*"}});
        // The triple and the flag on the next line are needed to bring the computation as far as
        // the ordering; without them the last two cases would end successfully.
        m.Terna(600, 400, 18);
        m.db_.Exec("UPDATE griglia_magazzino SET fg_filtra_dim_superiori = 1");
        m.magaz->Set_fg_rotazione_misure(3);
        c.prepara(m);
        std::string interno;
        EXPECT_EQ(kltest::MessaggioSollevato([&] { m.magaz->CalcolaSecondaria(); }, &interno), c.messaggio)
            << interno;
        EXPECT_EQ(m.db_.Count("schede_tecniche"), 1);
        EXPECT_EQ(m.magaz->fg_rotazione_misure(), 3);
    }
}

TEST_F(SecondariaTest, TheGridOfAnArticleComesFromItsLookupInTheWarehouse) {
    struct Installata {
        // Installed and removed by a local object, so the shared lookup is taken away even when
        // the test leaves early through an exception.
        Installata() { TKLMagaz::ImpostaRicercaArticoli(&RicercaFinta::Cerca); }
        ~Installata() { TKLMagaz::ImpostaRicercaArticoli(nullptr); }
    } installata;
    RicercaFinta::trovato = true;
    RicercaFinta::griglia = {"G", "R9", "SEC9"};
    TKLMagaz m(Manager());
    m.Set_c_articolo("ART");
    m.Set_scheda_primaria(primaria);
    // One lookup answers for three properties: it also brings the grouping and the secondary
    // sheet, which the reads below find without a warehouse or an association row for them.
    EXPECT_EQ(m.griglia_mag().AsString(), "G");
    EXPECT_EQ(RicercaFinta::chiesto, "ART/" + primaria + "/*") << "no warehouse: the lookup of \"*\"";
    EXPECT_EQ(m.raggr_magazzino().AsString(), "R9");
    EXPECT_EQ(m.scheda_secondaria().AsString(), "SEC9") << "the association's secondary sheet, kept";
    // The new article drops what the lookup gave for ART, so the next read has to ask again, this
    // time with the warehouse.
    m.Set_c_articolo("ART2");
    m.Set_c_magazzino("M1");
    RicercaFinta::griglia = {"*", "R1", ""};
    EXPECT_EQ(m.scheda_secondaria().AsString(), primaria)
        << "no stored secondary sheet: computed, and grid \"*\" keeps the primary one";
    EXPECT_EQ(RicercaFinta::chiesto, "ART2/" + primaria + "/M1");
    RicercaFinta::trovato = false;
    // Another article is needed to reach the lookup at all: for ART2 the grid is already known and
    // would be returned without asking.
    m.Set_c_articolo("ART3");
    std::string interno;
    try {
        m.griglia_mag();
        ADD_FAILURE() << "no error";
    } catch (const KLExcW9& e) {
        EXPECT_EQ(e.Messaggio(), 106319);
        // The text written by the lookup must travel inside the error, because the number alone
        // does not say which article was not found.
        EXPECT_NE(std::string(e.what()).find("ARTICOLO ART3 NON TROVATO"), std::string::npos) << e.what();
    }
    RicercaFinta::trovato = true;
    RicercaFinta::griglia = {"G", "R1", ""};
    EXPECT_EQ(m.griglia_mag().AsString(), "G") << "a failed lookup keeps no grid: the next read asks again";
}

// A grid with every step at work: value substitutions, a family and model substitution and a
// triple of the article replacing the dimensions.
struct MondoSecondariaCompleta : MondoSecondaria {
    MondoSecondariaCompleta() {
        Valori({{"COL", "BIANCO", "NERO"}, {"ANTA", "*", "*"}});
        FamiglieModelli({{"F", "M", "F2", "M2"}});
        Terna(600, 400, 18);
        db_.Exec("UPDATE griglia_magazzino SET fg_filtra_dim_superiori = 1");
        magaz->Set_fg_rotazione_misure(3);
        // The caches of descriptions filled, as in a running session.
        buffers_.GetCategoriaDsAbbr("COL");
        // These are the values of the secondary sheet, NERO and not BIANCO, since the new sheet is
        // the one to be described. Reading them in advance keeps their lookups out of the
        // statements the sweep counts.
        buffers_.GetValoreDsAbbr("COLORI", "NERO");
        buffers_.GetValoreDsAbbr("VETRI", "VETRO");
        Statements();
        // Taken last, so it holds the finished starting state. It is optional because the snapshot
        // can be made only after the rows above have been written.
        prima.emplace(db_);
    }
    std::optional<fixtures::DatabaseSnapshot> prima;
};

TEST(SecondariaGuasti, AFailureAtEachStatementCreatesNoSheetKeepsTheTurnAndTheNextCallCreatesIt) {
    fixtures::FaultSweep<MondoSecondariaCompleta> sweep;
    // The database is compared here before the next call, which the checks make themselves: a
    // number drawn for a creation that fails stays used, so the next call's code may differ.
    sweep.unchanged = false;
    // The repeated call is made in afterFailure instead, where the sheet can be checked by its
    // content and not by its code.
    sweep.retry = false;
    sweep.afterFailure = [](MondoSecondariaCompleta& m, const fixtures::FaultPoint&) {
        // The numbering table is left out of the comparison, since a number drawn before the
        // failure is not given back; the rest of the database must be as it was.
        EXPECT_EQ(m.prima->Differences(fixtures::DatabaseSnapshot(m.db_), {"tab_numeratori_anni"}), "");
        // An auxiliary transaction left open by the failure would still be there for the next call
        // on the same connection.
        EXPECT_FALSE(m.Manager()->KLDB_InTransactionAusiliaria());
        EXPECT_EQ(m.magaz->fg_rotazione_misure(), 3);
        // The same object must recover without being set up again: this call makes the sheet, and
        // the one further down has to find it, which leaves two sheets in all.
        const std::string secondaria = m.magaz->CalcolaSecondaria();
        EXPECT_EQ(m.Descrivi(secondaria), "F2/M2 600 400 18 ANTA=VETRO COL=NERO");
        EXPECT_EQ(m.magaz->fg_rotazione_misure(), 0);
        EXPECT_EQ(m.magaz->CalcolaSecondaria(), secondaria);
        EXPECT_EQ(m.db_.Count("schede_tecniche"), 2);
    };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](MondoSecondariaCompleta& m) {
        return m.magaz->CalcolaSecondaria() + " " + std::to_string(m.magaz->fg_rotazione_misure());
    });
    // The primary sheet, the grouping, the grid, the triples; the sheet's search, number, header,
    // two values and the search again.
    EXPECT_EQ(r.statements, 10u);
}

} // namespace
