// Consumption statistics of a warehouse article: the average daily consumption (CMG) over a
// small weekly history worked by hand, the two-window trend, the properties that make it
// be computed again, its errors, and a failure at each of its statements.
#include "catalogue/TKLMagaz.h"
#include "core/CacheTestSupport.h"
#include "core/KLExcW9.h"
#include "core/MessaggioSollevato.h"
#include "fixtures/FaultSweep.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <functional>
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
    db.Exec(
        "INSERT INTO articolo_scheda_tecnica (c_magazzino_ast, c_articolo, c_scheda, c_scheda_secondaria) "
        "VALUES ('M1', 'ART', 'S1', 'SEC'), ('M1', 'ART', 'S2', 'SEC'), ('M1', 'ART', 'S3', 'OTHER'), "
        "('M2', 'ART', 'S1', 'SEC')");
    db.Exec(
        "INSERT INTO ord_storico (c_ditta, c_magazzino, c_articolo, c_scheda_tecnica, n_anno_progressivo, "
        "n_qta_scarico_normale, n_qta_scarico_occasionale) VALUES "
        "(1, 'M1', 'ART', 'S1', 202402, 10, 2), (1, 'M1', 'ART', 'S1', 202405, 0, 0), "
        "(1, 'M1', 'ART', 'S1', 202408, 8, 0), (1, 'M1', 'ART', 'S1', 202409, 20, 0), "
        "(1, 'M1', 'ART', 'S1', 202410, 5, 5), (1, 'M1', 'ART', 'S1', 202412, 100, 0), "
        "(1, 'M1', 'ART', 'S2', 202406, 25, 0), (1, 'M1', 'ART', 'S3', 202409, 1000, 0), "
        "(1, 'M2', 'ART', 'S1', 202409, 500, 0), (2, 'M1', 'ART', 'S1', 202409, 500, 0)");
    db.Exec("INSERT INTO mag_car_sca_storico (c_ditta, c_magazzino, c_articolo, c_scheda_tecnica, "
            "n_anno_progressivo, n_qta_scarico_normale, n_qta_scarico_occasionale) VALUES "
            "(1, 'M1', 'ART', 'S1', 202404, 7, 3)");
    db.Exec("INSERT INTO mag_master (c_ditta, fg_gestione_saldi_primari) VALUES (1, 1), (2, 0)");
    // S1's balance started before the range; S2's in week 5 (Monday 29 January 2024).
    db.Exec("INSERT INTO mag_saldi_primari (c_ditta, c_magazzino, c_articolo, c_scheda_tecnica, "
            "dt_inizio_gestione) VALUES (1, 'M1', 'ART', 'S1', '2023-06-01 00:00:00.000'), "
            "(1, 'M1', 'ART', 'S2', '2024-01-29 00:00:00.000')");
    for (int settimana = 1; settimana <= 12; ++settimana)
        db.Insert("calendario_settimana_storico",
                  {{"n_anno_progressivo", 202400 + settimana}, {"gg_per_cmg", settimana == 3 ? 4.0 : 5.0}});
}

struct Mondo : cachetest::CacheWorld {
    Mondo() {
        Storico(db_);
        company_.KLPAggSettimana = 2;
        company_.KLPAPrimaSettimanaAnno = 0;
        magaz = std::make_unique<TKLMagaz>(Manager());
        magaz->Set_c_ditta(1);
        magaz->Set_c_magazzino("M1");
        magaz->Set_c_articolo("ART");
        magaz->Set_scheda_primaria("S1");
        magaz->Set_anno(2024);
        magaz->Set_min(1);
        magaz->Set_anno1(2024);
        magaz->Set_max(10);
        magaz->Set_primario(true);
        Statements();
    }
    std::unique_ptr<TKLMagaz> magaz;
};

class MagazTest : public ::testing::Test, public Mondo {};

// The windows of a trend as "from-to:quantity", newest first.
std::string Finestre(const TKLTrend& t) {
    std::string s;
    for (const TKLTrendObj& f : t.Finestre())
        s += (s.empty() ? "" : " ") + std::to_string(f.F_n_da_periodo) + "-" +
             std::to_string(f.F_n_a_periodo) + ":" + rtl::FloatToStr(f.F_n_qta);
    return s;
}

// The number of the catalogue message a call raises (0 when it raises none).

TEST_F(MagazTest, AverageDailyConsumptionOfEachHistoryKindOverTheWeeksOfTheRange) {
    struct Caso {
        TTipoStorico tabella;
        bool parziale;
        bool primario;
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
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.perche);
        magaz->Set_tabella(c.tabella);
        magaz->Set_parziale(c.parziale);
        magaz->Set_primario(c.primario);
        EXPECT_DOUBLE_EQ(magaz->CMG().AsFloat(), c.cmg);
        EXPECT_EQ(magaz->CMG().kind(), rtl::Variant::Kind::Double);
    }
}

TEST_F(MagazTest, ABalanceStartKeptByACompanyWithoutPrimaryBalancesDoesNotShortenTheDays) {
    db_.Exec("UPDATE mag_master SET fg_gestione_saldi_primari = 0 WHERE c_ditta = 1");
    magaz->Set_primario(false);
    EXPECT_DOUBLE_EQ(magaz->CMG().AsFloat(), 50.0 / 49.0 + 25.0 / 49.0);
}

TEST_F(MagazTest, ARangeAcrossTheYearEndSelectsTheWeeksOfBothYears) {
    db_.Exec(
        "INSERT INTO ord_storico (c_ditta, c_magazzino, c_articolo, c_scheda_tecnica, n_anno_progressivo, "
        "n_qta_scarico_normale) VALUES (1, 'M1', 'ART', 'S1', 202351, 6), (1, 'M1', 'ART', 'S1', 202350, "
        "60)");
    db_.Insert("calendario_settimana_storico", {{"n_anno_progressivo", 202351}, {"gg_per_cmg", 5.0}});
    db_.Insert("calendario_settimana_storico", {{"n_anno_progressivo", 202352}, {"gg_per_cmg", 2.0}});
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
    ASSERT_EQ(db_.Count("tab_valori_aziendali", "dato = 'PERIODI PER CALCOLO TREND'"), 0);
    EXPECT_DOUBLE_EQ(magaz->trend().Valore().AsFloat(), 0) << "no window before the first computation";
    magaz->CMG();
    // The missing parameter is written with 2: weeks 9-10 (20 + 10) and weeks 7-8 (8); the
    // newer window starts on 26 February, the older on 12 February.
    EXPECT_EQ(db_.Scalar("SELECT valore FROM tab_valori_aziendali WHERE dato = 'PERIODI PER CALCOLO TREND'")
                  .AsString(),
              "2");
    EXPECT_EQ(Finestre(magaz->trend()), "202409-202410:30 202407-202408:8");
    EXPECT_DOUBLE_EQ(magaz->trend().Valore().AsFloat(), 22.0 / 14.0);

    // Three weeks: weeks 8-10 (38) and weeks 5-7, where week 5 has quantity 0 and S2's week 6
    // belongs to another primary sheet.
    Mondo altro;
    altro.company_.SetValoreAziendale("*", "*", "PERIODI PER CALCOLO TREND", "3",
                                      "Periodi per calcolo trend");
    altro.magaz->CMG();
    EXPECT_EQ(Finestre(altro.magaz->trend()), "202408-202410:38 202405-202407:0");
    EXPECT_DOUBLE_EQ(altro.magaz->trend().Valore().AsFloat(), 38.0 / 21.0);
    // By the secondary sheet the older window also holds S2's week 6.
    altro.magaz->Set_primario(false);
    altro.magaz->CMG();
    EXPECT_EQ(Finestre(altro.magaz->trend()), "202408-202410:38 202405-202407:25")
        << "a new computation replaces the windows";
}

TEST_F(MagazTest, CMGIsComputedOnceUntilAPropertyItDependsOnChanges) {
    const double primo = magaz->CMG().AsFloat();
    EXPECT_GT(Statements(), 0u);
    EXPECT_DOUBLE_EQ(magaz->CMG().AsFloat(), primo);
    EXPECT_EQ(Statements(), 0u) << "a second read runs no statement";

    // Writing the values it already has changes nothing.
    magaz->Set_c_articolo("ART");
    magaz->Set_scheda_primaria("S1");
    magaz->Set_anno(2024);
    magaz->Set_anno1(2024);
    magaz->Set_min(1);
    magaz->Set_max(10);
    magaz->Set_parziale(false);
    magaz->Set_primario(true);
    magaz->CMG();
    EXPECT_EQ(Statements(), 0u);
    magaz->Set_primario(false);
    magaz->Set_primario(true);
    magaz->CMG();
    EXPECT_GT(Statements(), 0u) << "primario changed twice: computed again";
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
    for (const auto& [nome, cambia] : cambi) {
        Mondo m;
        m.magaz->CMG();
        m.Statements();
        cambia(*m.magaz);
        m.magaz->CMG();
        EXPECT_GT(m.Statements(), 0u) << nome;
    }
}

TEST_F(MagazTest, TheSecondarySheetIsTheOneStoredWithTheArticleAndFollowsArticleAndPrimarySheet) {
    EXPECT_EQ(magaz->scheda_secondaria().AsString(), "SEC");
    magaz->Set_scheda_primaria("S3");
    EXPECT_EQ(magaz->scheda_secondaria().AsString(), "OTHER");
    magaz->Set_griglia_mag("G1");
    magaz->Set_scheda_secondaria("MINE");
    magaz->Set_c_articolo("ART");
    EXPECT_EQ(magaz->scheda_secondaria().AsString(), "MINE") << "an equal article keeps what depends on it";
    EXPECT_EQ(magaz->griglia_mag().AsString(), "G1");
    magaz->Set_griglia_mag("G2");
    EXPECT_EQ(magaz->scheda_secondaria().AsString(), "OTHER") << "a new grid reads the secondary sheet again";
    magaz->Set_raggr_magazzino("R1");
    magaz->Set_scheda_secondaria("MINE");
    magaz->Set_raggr_magazzino("R2");
    EXPECT_EQ(magaz->scheda_secondaria().AsString(), "OTHER");
    magaz->Set_c_articolo("ALTRO");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { magaz->griglia_mag(); }), 100047)
        << "a new article forgets its grid";
}

TEST_F(MagazTest, PropertiesThatCannotBeComputedRaise) {
    TKLMagaz vuoto(Manager());
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vuoto.scheda_primaria(); }), 106320);
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vuoto.scheda_secondaria(); }), 106321);
    vuoto.Set_c_articolo("ART");
    vuoto.Set_scheda_primaria("S1");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vuoto.scheda_secondaria(); }), 106321) << "no warehouse";
    EXPECT_TRUE(vuoto.Associa());
    EXPECT_FALSE(vuoto.UsaRegoleImmesse());
    EXPECT_FALSE(vuoto.fg_calcola_secondaria_anche_per_terne_manuali());
    EXPECT_EQ(vuoto.fg_rotazione_misure(), 0);
    // The secondary sheet is not computed here yet: every path to it says so.
    std::string interno;
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vuoto.CalcolaSecondaria(); }, &interno), 100047);
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vuoto.griglia_mag(); }), 100047);
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vuoto.raggr_magazzino(); }), 100047);
    vuoto.Set_c_magazzino("M9");
    EXPECT_EQ(kltest::MessaggioSollevato([&] { vuoto.scheda_secondaria(); }), 100047)
        << "no stored secondary sheet";
}

TEST_F(MagazTest, WhatCannotBeComputedRaises106326AndLeavesCMGNull) {
    struct Caso {
        const char* nome;
        std::function<void(TKLMagaz&, fixtures::TestDatabase&)> prepara;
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
             m.Set_primario(false);
             m.Set_scheda_primaria("S9");
         },
         ""},
        {"no primary sheet",
         [](TKLMagaz& m, auto&) {
             m.Set_primario(true);
             m.Set_scheda_primaria(rtl::Variant());
         },
         ""},
        {"trend weeks not a number",
         [](TKLMagaz&, fixtures::TestDatabase& db) {
             db.Exec("INSERT INTO tab_valori_aziendali (c_gruppo_utenti, c_programma, dato, valore) VALUES "
                     "('*', '*', 'PERIODI PER CALCOLO TREND', 'due')");
         },
         ""},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Mondo m;
        c.prepara(*m.magaz, m.db_);
        std::string interno;
        EXPECT_EQ(kltest::MessaggioSollevato([&] { m.magaz->CMG(); }, &interno), 106326);
        EXPECT_NE(interno.find(c.interno), std::string::npos) << interno;
        EXPECT_TRUE(m.magaz->trend().Finestre().empty());
        EXPECT_EQ(kltest::MessaggioSollevato([&] { m.magaz->CMG(); }), 106326)
            << "CMG stays null: the next read tries again";
    }
}

TEST(MagazGuasti, AFailureAtEachStatementLeavesCMGNullAndTheTrendEmpty) {
    struct Mondo2 : Mondo {
        Mondo2() {
            company_.SetValoreAziendale("*", "*", "PERIODI PER CALCOLO TREND", "2",
                                        "Periodi per calcolo trend");
            magaz->Set_primario(false);
        }
    };
    fixtures::FaultSweep<Mondo2> sweep;
    sweep.database = [](Mondo2& m) { return &m.db_; };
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
    cachetest::CacheWorld w;
    TKLTrend t(w.Manager());
    t.Aggiungi(202401, 5);
    EXPECT_DOUBLE_EQ(t.Valore().AsFloat(), 0) << "no window";
    t.PreparaFinestre(202410);
    t.Aggiungi(202410, 1);
    t.Aggiungi(202409, 2);
    t.Aggiungi(202408, 4);
    t.Aggiungi(202406, 8);  // in no window
    t.Aggiungi(202411, 16); // in no window
    EXPECT_EQ(Finestre(t), "202409-202410:3 202407-202408:4");
    EXPECT_DOUBLE_EQ(t.Valore().AsFloat(), (3.0 - 4.0) / 14.0);
    EXPECT_EQ(t.PeriodoDiData(rtl::EncodeDate(2024, 3, 10)), 202410) << "Sunday of week 10";
    EXPECT_EQ(t.PrimoGiornoPeriodo(202410), rtl::EncodeDate(2024, 3, 4));
}

} // namespace
