#include "platform/data/sqlite/SqliteBackend.h"

#include "platform/data/DataError.h"
#include "platform/data/sqlite/SqliteEngine.h"

namespace data::sqlite {

std::string AuxiliaryPath(const std::string& databasePath) {
    return SqliteEngine::AuxiliaryPath(databasePath);
}

void CheckStatement(Backend& backend, std::string_view text, bool translate) {
    auto* sqlite = dynamic_cast<SqliteEngine*>(&backend);
    if (!sqlite) throw EDatabaseError("Not an SQLite connection");
    sqlite->Check(text, translate);
}

sqlite3* Handle(Backend& backend) {
    auto* sqlite = dynamic_cast<SqliteEngine*>(&backend);
    return sqlite ? sqlite->Db() : nullptr;
}

} // namespace data::sqlite

namespace data {

std::unique_ptr<Backend> CreateSqliteBackend() {
    return std::make_unique<sqlite::SqliteEngine>();
}

} // namespace data
