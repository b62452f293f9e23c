#pragma once
// What the ODBC tests share: the SQLite ODBC driver (Debian package
// libsqliteodbc, installed by scripts/setup.sh) that runs the ODBC backend
// for real, and empty databases for it.
#include "platform/data/Backend.h"
#include "platform/data/sqlite/SchemaBuilder.h"

#include <string>

namespace odbc_test {

// The driver file; a connect string naming it needs no odbcinst registration.
inline const char* SqliteOdbcDriver() {
    return "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
}

inline std::string SqliteOdbcConnectString(const std::string& file) {
    return std::string("Driver=") + SqliteOdbcDriver() + ";Database=" + file;
}

// Makes an empty database of this system (no table of the schema), which both paths open.
inline void CreateEmptyDatabase(const std::string& path) {
    data::sqlite::CreateEmptyDatabase(path);
}

// Connection parameters of the two ways to reach one SQLite file.
struct NativeSqlite {
    static constexpr const char* kName = "native SQLite";
    static data::ConnectionParams Params(const std::string& file) {
        data::ConnectionParams p;
        p.kind = data::BackendKind::SQLite;
        p.initialFileName = file;
        return p;
    }
};

struct OdbcSqlite {
    static constexpr const char* kName = "ODBC over the SQLite driver";
    static data::ConnectionParams Params(const std::string& file) {
        data::ConnectionParams p;
        p.kind = data::BackendKind::Odbc;
        p.connectString = SqliteOdbcConnectString(file);
        return p;
    }
};

} // namespace odbc_test
