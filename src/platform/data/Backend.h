#pragma once
// The interface a database engine implements for the dataset model. The
// backend-independent work (parameters by name, the rows in memory,
// navigation, filters, typed fields) lives above it; a backend only connects,
// runs one command or one procedure call, and reports rows and errors.
//
// Contract for every backend:
// - Execute and ExecuteProcedure read the whole result before they return and
//   leave no statement open on the connection.
// - Parameter markers in Command::text are ":name" (see SqlParser.h); each
//   marker takes the value of the parameter of that name in Command::params.
// - Text values travel as UTF-8; dates as rtl::Variant dates.
// - Errors raise EDatabaseError whose text is SQL Server's text for the same
//   failure (constraint violations, lock time-out, syntax error, invalid
//   object name), so the translation of database errors runs unchanged.
#include "platform/data/Dataset.h"
#include "platform/data/Param.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace data {

enum class BackendKind { SQLite, Odbc };

// Everything a connection is opened with. Which members a backend reads:
// SQLite: initialFileName (the database file), lockTimeout (busy time-out);
// ODBC: connectString when given, else the others, from which the backend
// builds the connect string itself (odbc::BuildConnectString: driver, port,
// client character set) so that there is one builder only.
struct ConnectionParams {
    BackendKind kind = BackendKind::SQLite;
    std::string connectString;
    std::string initialFileName;
    std::string server;
    std::string database;
    std::string userName;
    std::string password;
    std::string applicationName;
    std::string workstationId;
    std::string language = "us_english";
    int packetSize = 4096;
    int lockTimeout = 300000; // milliseconds
    bool trusted = false;     // operating-system authentication
    bool loginPrompt = false;
    bool quotedIdentifier = false;
};

// One command: T-SQL text with ":name" markers and the parameters they name.
struct Command {
    std::string text;
    const Params* params = nullptr;
    int timeoutSeconds = 0; // 0: no limit
    bool wantRows = true;   // false: ExecSQL (rows of a result are dropped)
};

// A stored-procedure call: arguments by position; result receives the return value.
struct ProcedureCall {
    std::string name; // as written, e.g. "dbo.w9_sp_x" or "w9_sp_x"
    std::vector<Param*> arguments;
    Param* result = nullptr;
    int timeoutSeconds = 0;
    bool wantRows = true;
};

struct ExecResult {
    bool hasRows = false; // the command produced a result set (possibly empty)
    ResultSet rows;
    int64_t rowsAffected = -1;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual BackendKind Kind() const = 0;
    virtual void Connect(const ConnectionParams& params) = 0;
    virtual void Disconnect() noexcept = 0;
    virtual bool Connected() const = 0;
    // The connected database is SQL Server (the driver's DBMS name says so).
    virtual bool IsSqlServer() const { return false; }

    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    virtual ExecResult Execute(const Command& command) = 0;
    // Output, in-out and result parameters receive their values.
    virtual ExecResult ExecuteProcedure(const ProcedureCall& call) = 0;
};

// Makes the ODBC backend (src/platform/data/odbc). Raises EConnectionError
// when the ODBC backend is not built in.
std::unique_ptr<Backend> CreateOdbcBackend();
// Makes the embedded SQLite backend.
std::unique_ptr<Backend> CreateSqliteBackend();

} // namespace data
