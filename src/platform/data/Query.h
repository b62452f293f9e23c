#pragma once
// A query: T-SQL text with ":name" parameters, opened into memory or executed.
//   data::Query q;  q.SetConnection(&db);
//   q.SQL.Add("SELECT c_x FROM t WHERE c_y = :y OR c_z = :y");
//   q.ParamByName("y")->SetAsString("A");  q.Open();
//   for (q.First(); !q.Eof(); q.Next()) use(q.FieldByName("c_x")->AsString());
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/Param.h"
#include "platform/data/SqlLines.h"

#include <cstdint>
#include <string>
#include <vector>

namespace data {

class Query : public Dataset {
public:
    Query() = default;
    ~Query() override;

    Connection* GetConnection() const { return connection_; }
    void SetConnection(Connection* connection) { connection_ = connection; }

    SqlLines SQL;

    // Parameters of the current text (re-read when the text changes; values of
    // names still present are kept).
    data::Params& Params();
    Param* ParamByName(std::string_view name) { return Params().ParamByName(name); }
    Param* FindParam(std::string_view name) { return Params().FindParam(name); }
    int ParamCount() { return Params().Count(); }

    // Runs the text and hands its records over one at a time, as the engine reads them, keeping
    // none: `bound` runs once the fields are bound (look them up there), `record` for each record
    // with the fields reading it. The query is closed afterwards. For loads that copy every
    // record into a structure of their own, so that the rows are not held twice. A text without a
    // result set runs `bound` and `record` never when EmptyWhenNoResultSet is set.
    void ForEachRecord(const std::function<void()>& bound, const std::function<void()>& record);

    // Declares the kind (and size, for texts) of a result column whose kind the engine cannot
    // tell from the text, such as a computed column: by default such a column takes its kind
    // from its values, so its result is read whole before ForEachRecord hands a record over; a
    // text whose every column has a kind goes to ForEachRecord row by row as the engine reads it.
    // A declared kind holds for Open too, and for every text the query runs.
    void DeclareColumn(std::string name, FieldType type, int size = 0);

    // Runs the text without reading a result.
    void ExecSQL();
    // Rows changed by the last ExecSQL (-1 when unknown).
    int64_t RowsAffected() const { return rowsAffected_; }

    // Whether Open of a text that returns no result set (a write, a definition) gives an empty dataset
    // without fields instead of failing after the text ran.
    bool EmptyWhenNoResultSet = false;

    // Command time-out in seconds (0: none).
    int CommandTimeout = 0;

    // Whether the text is a caller's (the pass-through's) rather than one of the library's
    // (Command::callersText).
    bool CallersText = false;

    void Prepare() {}
    void UnPrepare() {}

protected:
    void InternalOpen(ResultSet& result) override;
    void SyncParams();
    Connection& CheckedConnection() const;
    // Runs the current text with its parameters and the time-out.
    ExecResult Run(bool wantRows, RowReader* reader = nullptr);

    Connection* connection_ = nullptr;
    data::Params params_;
    Command command_; // its text is SQL.Text() when its parameters were read
    KeptState kept_;  // what the backend keeps for the next run of the text
    std::vector<ColumnInfo> declared_;
    uint64_t parsedVersion_ = UINT64_MAX;
    int64_t rowsAffected_ = -1;
};

} // namespace data
