#pragma once
// What a connection is opened with and what it runs: the connection parameters, one command or
// procedure call, and what comes back. Connection and every backend (Backend.h) speak these.
#include "platform/data/DataTypes.h"
#include "platform/data/Param.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace data {

// What a connection serves, where a program keeps more than one (the connection
// manager's primary and secondary connection). Fault injection can aim at one.
enum class ConnectionRole { Unnamed, Primary, Secondary };

enum class BackendKind { SQLite, Odbc };

// Everything a connection is opened with. Which members a backend reads:
// SQLite: initialFileName (the database file), lockTimeout (busy time-out), wholeDatabase and
// tablesReadAtConnect;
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
    // ODBC: the seconds each request the connection makes of its own may take (its first
    // statements at connect, starting, committing and rolling back a transaction, and ExecSQL's
    // statements): the command time-out the connection is given; 0: no limit.
    int commandTimeout = 0;
    bool trusted = false; // operating-system authentication
    bool loginPrompt = false;
    bool quotedIdentifier = false;
    // SQLite: the files must be a whole database made from the schema, as a session's connect asks;
    // without it a database being made opens too (its main file holding the table of procedures
    // alone, its auxiliary file empty or without tables), as the database tool opens it.
    bool wholeDatabase = false;
    // SQLite, with wholeDatabase: the main file's tables that the caller reads as it connects. A
    // main file without one of them is not whole either, and is refused before anything is written
    // (not switched to WAL mode, then failed on the table it lacks).
    std::vector<std::string> tablesReadAtConnect;
};

// The text of a connect to a database server that failed for `reason`: "Cannot connect to the
// database server "HOST": " and the reason when the connection was built from its parameters, the
// reason alone for a connect string given as it stands (which names its server itself).
inline std::string ConnectFailureText(const ConnectionParams& params, const std::string& reason) {
    if (!params.connectString.empty()) return reason;
    return "Cannot connect to the database server \"" + params.server + "\": " + reason;
}

// Takes the rows of a result one at a time, as the engine reads them, instead of their being
// held whole in ExecResult::rows: Columns once before the first row, then Take for each row.
// Take may move the values out of the row (the next row is written into it again). Neither may
// run a statement on the connection that reads the rows; an exception from either ends the
// command (its statement is reset) and reaches the caller.
class RowReader {
public:
    virtual ~RowReader() = default;
    virtual void Columns(const std::vector<ColumnInfo>& columns) = 0;
    virtual void Take(Row& row) = 0;
};

// What a backend keeps between runs of a command that its owner (a query) sends again and again
// with the same text: the backend fills it at the first run and finds it at the next, so that a
// run neither looks the text up nor finds its parameters by name again. The owner empties it when
// the text changes; a backend takes only what it filled itself, and checks what else it relies on
// (the parameter list, its own statements) before each run.
struct KeptState {
    uint64_t owner = 0;          // the backend connection that filled it (0: empty)
    std::shared_ptr<void> state; // that backend's own
    void Clear() {
        owner = 0;
        state.reset();
    }
};

// One command: T-SQL text with ":name" markers and the parameters they name.
struct Command {
    std::string text;
    const Params* params = nullptr;
    int timeoutSeconds = 0;      // 0: no limit
    bool wantRows = true;        // false: ExecSQL (rows of a result are dropped)
    RowReader* reader = nullptr; // when set, the rows of the result go to it, not to ExecResult::rows
    // The kinds of result columns, by name, that the caller declares for those the engine cannot
    // tell from the text (computed columns); null when none. A backend that knows every column's
    // kind from the database itself (ODBC) does not need them.
    const std::vector<ColumnInfo>* declared = nullptr;
    KeptState* kept = nullptr; // when set, what the backend keeps for the next run of the same text
    // The text is a caller's (the pass-through's), not one of the library's: on the embedded engine
    // its text literals compare as SQL Server's case-insensitive collation compares texts
    // (sqlite/Dialect.h, AsCallersStatement).
    bool callersText = false;
    // With callersText: the text is one of the schema's data scripts (sqlite/SchemaBuilder.h,
    // ApplyDataFolder), run as a caller's text is but written with the library, so that it is not
    // read against the table of what a caller may send (sqlite/CallersText.h).
    bool schemaScript = false;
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
    bool streamed = false; // the rows went to Command::reader (rows.rows is empty)
};

} // namespace data
