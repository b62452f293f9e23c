#pragma once
// The embedded engine. T-SQL texts go through the dialect layer (Dialect.h);
// procedures and scalar functions run from their bodies stored in the
// database (table kl_procedures, see schema/README.md); errors carry SQL
// Server's texts.
//
// Two connections to one file: both run in WAL mode. Tables that auxiliary
// transactions write live in a second file attached as schema "aux" (the
// database path + "-aux"), so a secondary connection can write them while the
// primary holds a write transaction on the main file. A write that waits for
// a lock waits up to the lock time-out, as for another process, unless the
// lock is held by the calling thread itself through another connection of
// this process: then it fails at once with a lock time-out text instead of
// waiting for itself.
#include "platform/data/Backend.h"

#include <string>
#include <string_view>

struct sqlite3;

namespace data::sqlite {

// Path of the auxiliary file that belongs to a database file.
std::string AuxiliaryPath(const std::string& databasePath);

// Prepares (without running) a T-SQL text on an open SQLite connection:
// translated by the dialect layer (unless translate is false: an SQLite text),
// every statement prepared, every procedure or function it calls looked up.
// Raises EDatabaseError with the database's text.
void CheckStatement(Backend& backend, std::string_view text, bool translate = true);

// The raw handle of an open SQLite backend (nullptr for other backends).
sqlite3* Handle(Backend& backend);

} // namespace data::sqlite
