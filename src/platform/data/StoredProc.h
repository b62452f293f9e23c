#pragma once
// A stored-procedure call. Its parameters come from the call text
//   "{:RETURN_VALUE = CALL name (:p1, :p2)}"
// in order (or are added by the program), each with a data type and a
// direction; ExecProc runs it and writes output, in-out and result values
// back; Open reads its result set.
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/Param.h"
#include "platform/data/SqlLines.h"

#include <optional>
#include <string>

namespace data {

class StoredProc : public Dataset {
public:
    StoredProc() = default;
    ~StoredProc() override;

    Connection* GetConnection() const { return connection_; }
    void SetConnection(Connection* connection) { connection_ = connection; }

    const std::string& StoredProcName() const { return procName_; }
    void SetStoredProcName(std::string name);

    // The call text; when empty, the call is made from StoredProcName and Params.
    SqlLines SQL;

    data::Params& Params();
    Param* ParamByName(std::string_view name) { return Params().ParamByName(name); }
    Param* FindParam(std::string_view name) { return Params().FindParam(name); }
    int ParamCount() { return Params().Count(); }

    // Builds the call text "{:RETURN_VALUE = CALL name (:p1, ...)}" from
    // StoredProcName and the parameters present.
    void PrepareSQL();
    void Prepare() {}

    void ExecProc();

    int CommandTimeout = 0;

protected:
    void InternalOpen(ResultSet& result) override;

private:
    ProcedureCall BuildCall();
    void SyncParams();
    Connection& CheckedConnection() const;

    Connection* connection_ = nullptr;
    std::string procName_;
    data::Params params_;
    uint64_t parsedVersion_ = UINT64_MAX;
    // The procedure the call text names, read once per version of the text.
    std::optional<std::string> calledName_;
    uint64_t calledVersion_ = UINT64_MAX;
};

} // namespace data
