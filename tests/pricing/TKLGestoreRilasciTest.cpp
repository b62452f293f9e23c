// Release slots on the embedded engine: the age of the partial and the complete release, every
// slot, the limit of six past releases, the releases held per list, and the date of a list for a
// family and model.
#include "pricing/TKLGestoreRilasci.h"

#include "core/CacheProva.h"
#include "core/MessaggioSollevatoProva.h"
#include "fixtures/FaultSweep.h"
#include "pricing/ListiniProva.h"

#include <gtest/gtest.h>

namespace {

using listiniprova::Giorno;
using listiniprova::Rilascio;

// One manager of releases lives as long as one test, so the rows it holds carry over between the
// calls of that test but not into the next.
class Rilasci : public cachetest::CacheTest {
protected:
    // Family and model default to F1 and M1, the pair used by the partial releases below.
    TKLtyDeltaPunti Stato(const std::string& listino, rtl::TDateTime data, const std::string& famiglia = "F1",
                          const std::string& modello = "M1") {
        return gestore_.GetStatoListino(listino, data, famiglia, modello);
    }
    // Manager() comes from the base class, which is already built when this member is initialised.
    TKLGestoreRilasci gestore_{Manager()};
};

TEST_F(Rilasci, EverySlotOfACompleteReleaseWithSixPastReleases) {
    // The dates run from the current release back to the sixth past one. Kind 1 with family and
    // model * and a final 1 makes it the complete release of the list.
    Rilascio(db_, "L1", 1, "*", "*", 1,
             {Giorno(2024, 7, 1), Giorno(2024, 1, 1), Giorno(2023, 7, 1), Giorno(2023, 1, 1),
              Giorno(2022, 7, 1), Giorno(2022, 1, 1), Giorno(2021, 7, 1)});
    // The slot is the place of the first date in the list that is not after the date asked for, so
    // each start date belongs to its own release. 2023-03-01 is before the first three dates but
    // after 2023-01-01, the fourth, which gives dpPassato3. Date 0 is handled apart and means the
    // future.
    const struct {
        rtl::TDateTime data;
        TKLtyDeltaPunti atteso;
    } casi[] = {
        {0, dpFuturo},
        {Giorno(2024, 8, 1), dpAttuale},
        {Giorno(2024, 7, 1), dpAttuale},
        {Giorno(2024, 6, 30), dpPassato1},
        {Giorno(2024, 1, 1), dpPassato1},
        {Giorno(2023, 12, 31), dpPassato2},
        {Giorno(2023, 3, 1), dpPassato3},
        {Giorno(2022, 8, 1), dpPassato4},
        {Giorno(2022, 3, 1), dpPassato5},
        {Giorno(2021, 8, 1), dpPassato6},
        {Giorno(2021, 6, 30), dpAttuale}, // before the sixth past release: no interval holds
    };
    for (const auto& c : casi)
        EXPECT_EQ(Stato("L1", c.data), c.atteso) << rtl::DateToIso(c.data);
}

TEST_F(Rilasci, MissingPastDatesReadAsZero) {
    // No second past date: 0 <= d < first past date is the second past release.
    Rilascio(db_, "L1", 1, "*", "*", 1, {Giorno(2024, 3, 1), Giorno(2023, 9, 1)});
    EXPECT_EQ(Stato("L1", Giorno(2024, 5, 10)), dpAttuale);
    EXPECT_EQ(Stato("L1", Giorno(2023, 12, 1)), dpPassato1);
    // 2023-06-01 is before both dates. The missing second past date counts as 0, so the interval
    // from 0 to 2023-09-01 holds it, two releases back.
    EXPECT_EQ(Stato("L1", Giorno(2023, 6, 1)), dpPassato2);
}

TEST_F(Rilasci, ThePartialReleaseOfTheFamilyAndModelAddsItsAge) {
    Rilascio(db_, "L1", 1, "*", "*", 1, {Giorno(2024, 3, 1), Giorno(2023, 9, 1)});
    Rilascio(db_, "L1", 1, "F1", "M1", 0, {Giorno(2024, 4, 1), Giorno(2024, 1, 1)});
    // Releases of the coefficients and of other families do not count.
    Rilascio(db_, "L1", 2, "*", "*", 1, {Giorno(2025, 1, 1), Giorno(2024, 12, 1)});
    // Its dates are later than those of F1, so counting it would shift the slots expected below.
    Rilascio(db_, "L1", 1, "F2", "M1", 0, {Giorno(2024, 6, 1), Giorno(2024, 5, 1)});
    // 15 March lies between the partial dates 1 January and 1 April (age 1) and after the complete
    // release of 1 March (age 0); the ages add up to 1.
    EXPECT_EQ(Stato("L1", Giorno(2024, 3, 15)), dpPassato1);            // partial 1, complete 0
    // 1 December 2023 is before both partial dates (age 2) and between the two complete dates (age
    // 1), so the sum is 3.
    EXPECT_EQ(Stato("L1", Giorno(2023, 12, 1)), dpPassato3);            // partial 2, complete 1
    EXPECT_EQ(Stato("L1", Giorno(2024, 3, 15), "F1", "M2"), dpAttuale); // no partial release of F1/M2
    EXPECT_EQ(Stato("L2", Giorno(2024, 3, 15)), dpAttuale);             // a list without releases
}

TEST_F(Rilasci, SixPastReleasesInAllAndNoMore) {
    // Partial age 3 with complete age 3 is the sixth past; with complete age 4, beyond it.
    Rilascio(db_, "L1", 1, "F1", "M1", 0,
             {Giorno(2024, 1, 1), Giorno(2023, 1, 1), Giorno(2022, 1, 1), Giorno(2021, 1, 1)});
    Rilascio(
        db_, "L1", 1, "*", "*", 1,
        {Giorno(2024, 1, 1), Giorno(2023, 1, 1), Giorno(2022, 1, 1), Giorno(2021, 6, 1), Giorno(2021, 2, 1)});
    // 2021-07-01 has passed the fourth date of both lists, which is age 3 in each: 3 + 3 = 6, the
    // last slot there is.
    EXPECT_EQ(Stato("L1", Giorno(2021, 7, 1)), dpPassato6);
    // 2021-03-01 is still age 3 for the partial release but age 4 for the complete one, as it is
    // before 2021-06-01. The sum 7 has no slot and raises 111962 instead of being cut to 6.
    EXPECT_EQ(kltest::MessaggioSollevato([&] { Stato("L1", Giorno(2021, 3, 1)); }), 111962);
}

TEST_F(Rilasci, TheReleasesOfAListAreReadOnceUntilAnotherListIsAskedFor) {
    Rilascio(db_, "L1", 1, "*", "*", 1, {Giorno(2024, 3, 1), Giorno(2023, 9, 1)});
    Rilascio(db_, "L2", 1, "*", "*", 1, {Giorno(2023, 3, 1)});
    // Drops the statements of the inserts from the count.
    Statements();
    EXPECT_EQ(Stato("L1", 0), dpFuturo);
    EXPECT_EQ(Statements(), 0u) << "date 0 reads nothing";
    EXPECT_EQ(Stato("L1", Giorno(2023, 12, 1)), dpPassato1);
    EXPECT_EQ(Statements(), 1u);
    // Changes the table behind the held rows: with the current release moved back to 2023-01-01, a
    // new read would give dpAttuale for 2023-12-01.
    db_.Exec("UPDATE rilasci_listino SET dt_rilascio_editoriale = '2023-01-01 00:00:00.000' WHERE c_listino "
             "= 'L1'");
    // Another family and model of the same list is answered from the rows already held, so the
    // rows are kept by list and not by family.
    EXPECT_EQ(Stato("L1", Giorno(2023, 12, 1), "F9", "M9"), dpPassato1) << "the held rows";
    EXPECT_EQ(Statements(), 0u);
    // Asking for L2 replaces the rows of L1: one list is held at a time.
    EXPECT_EQ(Stato("L2", Giorno(2023, 12, 1)), dpAttuale);
    EXPECT_EQ(Statements(), 1u);
    // Going back to L1 costs another read, and that is the way a change to the table becomes
    // visible to a manager that has already read the list.
    EXPECT_EQ(Stato("L1", Giorno(2023, 12, 1)), dpAttuale) << "read again: the change is seen";
    EXPECT_EQ(Statements(), 1u);
}

// The danger covered here is a failed read of L2 that leaves the rows of L1 in place under the
// name of L2.
TEST(RilasciGuasti, AFailedReadHoldsNothingAndTheNextRequestReadsAgain) {
    struct Mondo : cachetest::CacheWorld {
        Mondo() {
            Rilascio(db_, "L1", 1, "*", "*", 1, {Giorno(2024, 3, 1), Giorno(2023, 9, 1)});
            Rilascio(db_, "L2", 1, "*", "*", 1, {Giorno(2024, 3, 1), Giorno(2023, 9, 1), Giorno(2023, 1, 1)});
            // Leaves L1 held before the fault is injected. The member gestore is already built at
            // this point, since members are initialised before the constructor's body runs.
            EXPECT_EQ(gestore.GetStatoListino("L1", Giorno(2023, 6, 1), "F1", "M1"), dpPassato2);
        }
        // At 2022-06-01 list L2 is in its third past release, L1 in its second.
        TKLGestoreRilasci gestore{Manager()};
    };
    fixtures::FaultSweep<Mondo> sweep;
    // Limits the faults to statements on the release table.
    sweep.pattern = "rilasci_listino";
    sweep.database = [](Mondo& m) { return &m.db_; };
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(
        sweep, [](Mondo& m) { return m.gestore.GetStatoListino("L2", Giorno(2022, 6, 1), "F1", "M1"); });
    // The request costs a single read, so there is one point of failure to sweep.
    EXPECT_EQ(r.statements, 1u);
}

TEST_F(Rilasci, TheDateOfAListForAFamilyAndModel) {
    const rtl::TDateTime testata = Giorno(2024, 6, 1);
    // Without a row the header date passed in comes back unchanged.
    EXPECT_EQ(gestore_.GetDtListino("L1", testata, "F1", "M1"), testata) << "no row";
    db_.Insert("listino_figlio_stato", {{"c_listino", "L1"},
                                        {"c_famiglia", "F1"},
                                        {"c_modello", "M1"},
                                        {"dt_listino", rtl::Variant::FromDate(Giorno(2024, 2, 1))}});
    db_.Insert("listino_figlio_stato", {{"c_listino", "L1"},
                                        {"c_famiglia", "F2"},
                                        {"c_modello", "M2"},
                                        {"dt_listino", rtl::Variant::FromDate(Giorno(2024, 9, 1))}});
    EXPECT_EQ(gestore_.GetDtListino("L1", testata, "F1", "M1"), Giorno(2024, 2, 1));
    // The row of F2 says 1 September, later than the header's 1 June, so the header date stands: a
    // row can bring the date forward but not put it off.
    EXPECT_EQ(gestore_.GetDtListino("L1", testata, "F2", "M2"), testata) << "the earlier of the two";
    EXPECT_EQ(gestore_.GetDtListino("L1", testata, "F3", "M3"), testata)
        << "no row of the family, none of kind 1";
    // A row for family and model * with kind 1 serves the families that have no row of their own.
    db_.Insert("listino_figlio_stato", {{"c_listino", "L1"},
                                        {"c_famiglia", "*"},
                                        {"c_modello", "*"},
                                        {"fg_tipo_listino", 1},
                                        {"dt_listino", rtl::Variant::FromDate(Giorno(2024, 3, 1))}});
    EXPECT_EQ(gestore_.GetDtListino("L1", testata, "F3", "M3"), Giorno(2024, 3, 1)) << "the row of kind 1";
    EXPECT_EQ(gestore_.GetDtListino("L1", testata, "F1", "M1"), Giorno(2024, 2, 1))
        << "the family's row first";
    // The rows belong to one list: neither the family's row nor the general row of L1 helps L2.
    EXPECT_EQ(gestore_.GetDtListino("L2", testata, "F1", "M1"), testata) << "another list";
}

} // namespace
