#pragma once
// Makes a database from the schema folder, its main file and its auxiliary file (the path with
// "-aux"): every "*.sql" file, applied in name order. Statements are separated by lines holding
// only "GO". A procedure or function is declared by a block
//   -- @procedure name
//   -- @params @a varchar(20), @b int OUTPUT
//   -- @columns c_x varchar(20), n_y int
//   <body: SQLite statements separated by ";">
//   GO
// which is stored in the table kl_procedures (see schema/README.md).
#include <string>

namespace data {
class Connection;
}

namespace data::sqlite {

void BuildDatabase(const std::string& schemaFolder, const std::string& databasePath);

// Makes a new database without a schema in place of any files of that name: its main file, holding
// only the (empty) table of procedures that marks a database of this system, and its auxiliary
// file without tables, both in WAL mode. BuildDatabase starts from it.
void CreateEmptyDatabase(const std::string& databasePath);

// Runs every block of every "*.sql" file of a data folder (files in name order, blocks
// separated by lines holding only "GO") on an open connection, as T-SQL through the
// dialect layer, in one transaction: rows of a demo catalogue, say.
void ApplyDataFolder(Connection& connection, const std::string& folder);

} // namespace data::sqlite
