// A caller's batch (the pass-through's) that assigns variables from a query and writes with them,
// its text made by the typing and kept as a plan: failed as the database fails a statement, it
// writes nothing, and the same batch run again writes what an undisturbed run writes.
#include "fixtures/FaultSweep.h"
#include "fixtures/TestDatabase.h"
#include "platform/data/Command.h"
#include "platform/data/Connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct AssigningBatchWorld {
    AssigningBatchWorld() {
        db.Exec("CREATE TABLE t_prezzi (c_code VARCHAR(10) NOT NULL PRIMARY KEY, ds_name VARCHAR(40), "
                "n_price DECIMAL(10,2))");
        db.Exec("INSERT INTO t_prezzi (c_code, ds_name, n_price) VALUES ('A', 'first', 0.1), ('B', 'second', "
                "0.2), "
                "('C', NULL, NULL)");
        connection = db.Connect();
    }
    // The names and the total of the prices assigned, then written into row C and read back.
    std::string AssignAndWrite() {
        data::Command write;
        write.callersText = true;
        write.wantRows = false;
        write.text = "DECLARE @d VARCHAR(40), @p DECIMAL(10,2); "
                     "SELECT @d = ds_name FROM t_prezzi WHERE c_code = 'A'; "
                     "SELECT @p = SUM(n_price) FROM t_prezzi; "
                     "UPDATE t_prezzi SET ds_name = @d + '+' WHERE c_code = 'C'; "
                     "UPDATE t_prezzi SET n_price = @p WHERE c_code = 'C'";
        connection->Execute(write);
        data::Command read;
        read.callersText = true;
        read.text =
            "SELECT ds_name + ' ' + CAST(n_price AS VARCHAR(20)) AS v FROM t_prezzi WHERE c_code = 'C' "
            "AND n_price = 0.3";
        const data::ExecResult result = connection->Execute(read);
        return result.rows.rows.empty() ? "<none>" : result.rows.rows.front()[0].AsString();
    }
    fixtures::TestDatabase db;
    std::unique_ptr<data::Connection> connection;
};

TEST(CallersBatch, ABatchThatAssignsAndWritesWritesNothingWhenItFailsAndWholeWhenRunAgain) {
    fixtures::FaultSweep<AssigningBatchWorld> sweep;
    sweep.pattern = "DECLARE @d"; // the batch; the read after it writes nothing
    sweep.database = [](AssigningBatchWorld& w) { return &w.db; };
    sweep.kinds = {data::FaultKind::LockTimeout, data::FaultKind::DiskFull, data::FaultKind::LostConnection};
    sweep.afterFailure = [](AssigningBatchWorld& w, const fixtures::FaultPoint& p) {
        EXPECT_FALSE(w.connection->Connected() && w.connection->InTransaction()) << p.Describe();
    };
    sweep.beforeRetry = [](AssigningBatchWorld& w) {
        if (!w.connection->Connected()) w.connection->Open();
    };
    const fixtures::FaultSweepResult result =
        fixtures::SweepFaults(sweep, [](AssigningBatchWorld& w) { return w.AssignAndWrite(); });
    EXPECT_EQ(result.statements, 1u);
    AssigningBatchWorld world;
    EXPECT_EQ(world.AssignAndWrite(), "first+ 0.30");
}

} // namespace
