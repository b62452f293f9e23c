// Delivery dates end to end as a scripting host reaches them, on numbers of the database that are
// no day: the demo's base cabinet BASE60 (family CUCINA, model ALBA) dated for customer 1001 of
// brand CD through the root object's date calculator, on a fresh copy of the demo database. The
// demo's production calendar PRODUZIONE holds every day from 60 days before the database was
// built to two years after it; every cabinet takes 10 working days (rule 1), the 128 mm bar
// handle 2 more (rule 3).
#include "ByNameProva.h"

#include <string>
#include <utility>

namespace {

using bynametest::Object;
using bynametest::Outcome;

// One change of the demo's data: the date asked after it fails with a description holding
// `refused`. A change refused as it is read (`readAgain`) leaves nothing read: once it is undone,
// the same date calculator gives the demo's date again. (Rules read whole stay read for the
// calculator's life, as ever.)
struct Case {
    const char* name;
    const char* change;
    const char* undo;
    const char* refused;
    bool readAgain;
};

class DeliveryByName : public bynametest::LibraryByName, public ::testing::WithParamInterface<Case> {};

TEST_P(DeliveryByName, ANumberThatIsNoDayIsRefusedNamingWhatItIsAndNothingOfItIsKept) {
    const Case& c = GetParam();
    Object element = BaseCabinet();
    // The demo's date, asked of a root object of its own (which keeps no calendar of this one).
    const Object other = RootOn(db_);
    const std::pair<double, std::string> demo = DeliveryOf(other, BaseCabinetOf(other));
    ASSERT_GT(demo.first, 0);

    db_.Exec(c.change);
    const auto [refused, log] = DeliveryForTheDemoCustomer(root_, element);
    EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(refused.scode, E_UNEXPECTED);
    EXPECT_NE(refused.description.find(c.refused), std::string::npos) << refused.description;
    EXPECT_NE(refused.result.vt, VT_DATE);

    db_.Exec(c.undo);
    if (c.readAgain) {
        EXPECT_EQ(Delivery(element), demo);
    }
}

// clang-format off
constexpr const char* kRemoveFarDay = "DELETE FROM calendari WHERE c_calendario = 'PRODUZIONE' AND "
                                      "typeof(dt_calendario) <> 'text'";
constexpr const char* kDemoLeadTimes = "UPDATE tab_lead_time_rivenditori SET gg_lead_time = CASE n_pk "
                                       "WHEN 1 THEN 10 WHEN 2 THEN 15 WHEN 3 THEN 2 ELSE 3 END";
const Case kCases[] = {
    // A working day far outside the years 1..9999 (the load error of the calendar names it): a day
    // number whose distance from the demo's first day is beyond 32 bits, infinities, one that would
    // size the days at a billion.
    {"DayBeyond32BitsFromTheFirst", "INSERT INTO calendari (c_calendario, dt_calendario, fg_lavorativo) VALUES "
     "('PRODUZIONE', 46314 + 4294967296 + 3, 1)", kRemoveFarDay,
     "CALENDARIO: PRODUZIONE\r\nLA DATA 4295013613 DEL CALENDARIO NON E' UN GIORNO DEGLI ANNI DA 1 A 9999", true},
    {"DayAnotherBeyond32BitsFromTheFirst", "INSERT INTO calendari (c_calendario, dt_calendario, fg_lavorativo) "
     "VALUES ('PRODUZIONE', 46314 + 4294967295, 1)", kRemoveFarDay,
     "CALENDARIO: PRODUZIONE\r\nLA DATA 4295013609 DEL CALENDARIO NON E' UN GIORNO DEGLI ANNI DA 1 A 9999", true},
    {"Infinity", "INSERT INTO calendari (c_calendario, dt_calendario, fg_lavorativo) VALUES "
     "('PRODUZIONE', 9e999, 1)", kRemoveFarDay, "CALENDARIO: PRODUZIONE\r\nLA DATA INF DEL CALENDARIO", true},
    {"MinusInfinity", "INSERT INTO calendari (c_calendario, dt_calendario, fg_lavorativo) VALUES "
     "('PRODUZIONE', -9e999, 1)", kRemoveFarDay, "CALENDARIO: PRODUZIONE\r\nLA DATA -INF DEL CALENDARIO", true},
    {"ABillionDays", "INSERT INTO calendari (c_calendario, dt_calendario, fg_lavorativo) VALUES "
     "('PRODUZIONE', 1e9, 1)", kRemoveFarDay, "CALENDARIO: PRODUZIONE\r\nLA DATA 1000000000 DEL CALENDARIO", true},
    // Lead times that add up beyond 2^31 days run past the calendar's last day.
    {"LeadTimesBeyond31Bits", "UPDATE tab_lead_time_rivenditori SET gg_lead_time = 2147483647 WHERE n_pk = 1",
     kDemoLeadTimes, "GENERARE CALENDARIO PER DATE SUCCESSIVE A", false},
    {"TwoLeadTimesOf31Bits", "UPDATE tab_lead_time_rivenditori SET gg_lead_time = 2147483647 WHERE n_pk IN (1, 3)",
     kDemoLeadTimes, "GENERARE CALENDARIO PER DATE SUCCESSIVE A", false},
    // A whole-number column holding more than 32 bits is refused naming it, never cut.
    {"WholeNumberColumnBeyond32Bits", "UPDATE tab_lead_time_rivenditori SET gg_lead_time = 1e10 WHERE n_pk = 1",
     kDemoLeadTimes, "The value 10000000000 of field 'gg_lead_time' is beyond the range of a 32-bit integer", true},
    {"WholeNumberColumnHoldingARealBeyond32Bits", "UPDATE tab_lead_time_rivenditori SET gg_lead_time = "
     "12345678901.5 WHERE n_pk = 1", kDemoLeadTimes,
     "The value 12345678901.5 of field 'gg_lead_time' is beyond the range of a 32-bit integer", true},
    {"WholeNumberColumnBelow32Bits", "UPDATE tab_lead_time_rivenditori SET gg_lead_time = -2147483649 "
     "WHERE n_pk = 3", kDemoLeadTimes,
     "The value -2147483649 of field 'gg_lead_time' is beyond the range of a 32-bit integer", true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, DeliveryByName, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
