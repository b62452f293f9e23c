#pragma once
// A statement without a result set: text with ":name" parameters, Execute.
#include "platform/data/Connection.h"
#include "platform/data/Param.h"
#include "platform/data/SqlLines.h"

#include <cstdint>

namespace data {

class SqlStatement {
public:
    Connection* GetConnection() const { return connection_; }
    void SetConnection(Connection* connection) { connection_ = connection; }

    SqlLines SQL;
    data::Params& Params();
    Param* ParamByName(std::string_view name) { return Params().ParamByName(name); }
    int ParamCount() { return Params().Count(); }

    void Execute();
    // Rows the last Execute touched; -1 before the first and after a failed one.
    int64_t RowsAffected() const { return rowsAffected_; }
    int CommandTimeout = 0;

private:
    Connection* connection_ = nullptr;
    data::Params params_;
    Command command_; // its text is SQL.Text() when its parameters were read
    KeptState kept_;  // what the backend keeps for the next run of the text
    uint64_t parsedVersion_ = UINT64_MAX;
    int64_t rowsAffected_ = -1;
};

} // namespace data
