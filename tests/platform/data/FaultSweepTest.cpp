// The fault sweep itself (tests/fixtures/FaultSweep.h): it passes an operation that
// keeps its guarantees, and names the statement where one that breaks them does.
#include "fixtures/FaultSweep.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/Query.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

struct World {
    World() {
        db.Exec("CREATE TABLE t_prova (n INTEGER NOT NULL PRIMARY KEY)");
        db.Exec("CREATE TABLE t_grande (n INTEGER NOT NULL PRIMARY KEY, d BLOB)");
    }
    void Insert(int n) { db.Exec("INSERT INTO t_prova (n) VALUES (" + std::to_string(n) + ")"); }
    // A row bigger than the room the pages of a small database have.
    void InsertBig(int n) {
        db.Exec("INSERT INTO t_grande (n, d) VALUES (" + std::to_string(n) + ", zeroblob(100000))");
    }
    int64_t Count() {
        data::Query q;
        q.SetConnection(&db.Connection());
        q.SQL.Add("SELECT COUNT(*) FROM t_prova");
        q.Open();
        return q.Fields(0)->AsInteger();
    }
    fixtures::TestDatabase db;
    std::map<std::string, int64_t> cache;
};

// The failures a sweep reports, each message whole.
template <class Operation>
std::vector<std::string> Reported(const fixtures::FaultSweep<World>& sweep, Operation operation) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        fixtures::SweepFaults(sweep, operation);
    }
    std::vector<std::string> out;
    for (int i = 0; i < results.size(); ++i)
        out.push_back(results.GetTestPartResult(i).message());
    return out;
}

fixtures::FaultSweep<World> WatchingTheDatabase() {
    fixtures::FaultSweep<World> sweep;
    sweep.database = [](World& w) { return &w.db; };
    return sweep;
}

bool Mentions(const std::vector<std::string>& messages, const std::string& part) {
    for (const auto& m : messages)
        if (m.find(part) != std::string::npos) return true;
    return false;
}

TEST(FaultSweep, AnOperationThatWritesInOneTransactionPasses) {
    const auto reported = Reported(WatchingTheDatabase(), [](World& w) {
        data::Connection& c = w.db.Connection();
        c.StartTransaction();
        try {
            w.Insert(1);
            w.Insert(2);
            const int64_t rows = w.Count();
            c.Commit();
            return rows;
        } catch (...) {
            if (c.InTransaction()) c.Rollback();
            throw;
        }
    });
    EXPECT_TRUE(reported.empty()) << reported.front();
}

TEST(FaultSweep, RowsHalfWrittenAreShownWithTheStatementThatFailed) {
    const auto reported = Reported(WatchingTheDatabase(), [](World& w) {
        w.Insert(1);
        w.Insert(2);
    });
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(Mentions(reported, "the database differs after the failure")) << reported.front();
    EXPECT_TRUE(Mentions(reported, "main.t_prova:\n  + (1)")) << reported.front();
    EXPECT_TRUE(Mentions(reported,
                         "statement 2 of 2 failing with a lock time-out: INSERT INTO t_prova (n) VALUES (2)"))
        << reported.front();
    // The next call then meets the row the failed call left.
    EXPECT_TRUE(Mentions(reported, "the next call fails")) << reported.front();
}

TEST(FaultSweep, AFailureSwallowedIsReportedUnlessAllowed) {
    const auto swallow = [](World& w) {
        try {
            w.Insert(1);
        } catch (const std::exception&) {
        }
    };
    EXPECT_TRUE(Mentions(Reported(WatchingTheDatabase(), swallow), "did not reach the caller"));
    fixtures::FaultSweep<World> sweep = WatchingTheDatabase();
    sweep.allowSwallowed = true;
    sweep.retry = false;
    EXPECT_TRUE(Reported(sweep, swallow).empty());
}

TEST(FaultSweep, ACacheEntryAddedBeforeItsLoadIsCaughtByTheNextCall) {
    // The entry is made before the query that fills it: a failed load leaves it at 0.
    const auto reported = Reported(fixtures::FaultSweep<World>{}, [](World& w) {
        auto [entry, added] = w.cache.try_emplace("rows", 0);
        if (added) entry->second = w.Count() + 7;
        return entry->second;
    });
    EXPECT_TRUE(Mentions(reported, "the next call returned 0, the undisturbed run 7"))
        << (reported.empty() ? "" : reported.front());
}

TEST(FaultSweep, TheCallersChecksRunAfterEachFailureAndAPatternNarrowsTheStatements) {
    fixtures::FaultSweep<World> sweep = WatchingTheDatabase();
    sweep.pattern = "VALUES (2)";
    std::vector<std::string> seen;
    sweep.afterFailure = [&](World&, const fixtures::FaultPoint& p) {
        seen.push_back(p.text + " / " + p.error);
    };
    const auto reported = Reported(sweep, [](World& w) {
        w.Insert(1); // written before the failure, and again by the next call
        w.Insert(2);
    });
    EXPECT_EQ(seen, std::vector<std::string>{
                        "INSERT INTO t_prova (n) VALUES (2) / Lock request time out period exceeded."});
    EXPECT_TRUE(Mentions(reported, "the database differs after the failure"));
}

// A full disk fails what needs room only: an operation in one transaction fails wherever the disk
// fills before its big row and leaves nothing; where it fills after, the operation ends normally
// and must have done what the undisturbed run did.
TEST(FaultSweep, AFullDiskFailsWhatNeedsRoomAndAnOperationThatEndsNormallyDidItAll) {
    fixtures::FaultSweep<World> sweep = WatchingTheDatabase();
    sweep.kinds = {data::FaultKind::DiskFull};
    const fixtures::FaultSweepResult r = fixtures::SweepFaults(sweep, [](World& w) {
        data::Connection& c = w.db.Connection();
        c.StartTransaction();
        try {
            const int64_t before = w.Count();
            w.InsertBig(1);
            w.Insert(2); // fits in the pages the big row brought
            c.Commit();
            return before;
        } catch (...) {
            if (c.InTransaction()) c.Rollback();
            throw;
        }
    });
    EXPECT_EQ(r.runs, 3);
    EXPECT_EQ(r.failed, 2);

    // Written in two steps, the small row stays behind when the disk fills before the big one.
    const auto halfWritten = Reported(sweep, [](World& w) {
        w.Insert(2);
        w.InsertBig(1);
    });
    EXPECT_TRUE(Mentions(halfWritten, "statement 1 of 2 failing with a full disk"))
        << (halfWritten.empty() ? "" : halfWritten.front());
    EXPECT_TRUE(Mentions(halfWritten, "the database differs after the failure"));
}

TEST(FaultSweep, AnOperationThatSendsOtherStatementsEachRunIsRefused) {
    int runs = 0;
    const auto reported = Reported(fixtures::FaultSweep<World>{}, [&runs](World& w) {
        const int statements = runs++ == 0 ? 4 : 1;
        for (int i = 0; i < statements; ++i)
            w.Count();
    });
    EXPECT_TRUE(Mentions(reported, "the sweep needs it to send the same ones each run"));
}

} // namespace
