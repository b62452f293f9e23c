// The procedure and batch emulation's parsers on any text: the ":name" marker scan, the call
// escape, the batch splitter (DECLARE, SET, EXEC, table variables), and the whole path a text
// takes on the embedded engine up to preparing each statement and looking up each procedure
// it calls (CheckStatement runs nothing, so the fuzzed text changes no file).
#include "platform/data/Connection.h"
#include "platform/data/DataError.h"
#include "platform/data/SqlParser.h"
#include "platform/data/sqlite/Dialect.h"
#include "platform/data/sqlite/SchemaBuilder.h"
#include "platform/data/sqlite/SqliteBackend.h"
#include "platform/rtl/ScratchFolderProva.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

// A database made from schema/ in a private folder, removed when the process ends.
struct Database {
    Database() {
        const std::string path = folder.File("kelo.db");
        data::sqlite::BuildDatabase(std::string(KELO_SOURCE_DIR) + "/schema", path);
        connection.Params().kind = data::BackendKind::SQLite;
        connection.Params().initialFileName = path;
        connection.Params().lockTimeout = 100;
        connection.Open();
    }
    rtl_test::ScratchFolder folder;
    data::Connection connection;
};

Database& Made() {
    static Database database;
    return database;
}

} // namespace

// The database is made before the first input, so its making never counts as a slow input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Made();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Database& database = Made();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const data::ParsedSql parsed = data::ParseSql(text);
    if (parsed.markers.size() < parsed.names.size()) std::abort();
    data::ProcedureCallText call;
    data::ParseProcedureCall(text, call);
    try {
        data::sqlite::SplitBatch(text);
    } catch (const data::EDatabaseError&) {
    }
    try {
        data::sqlite::CheckStatement(*database.connection.GetBackend(), text);
    } catch (const data::EDatabaseError&) {
        // Not a statement the engine takes: SQL Server's message, nothing run.
    }
    return 0;
}
