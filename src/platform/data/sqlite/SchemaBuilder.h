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
#include <vector>

namespace data {
class Connection;
}

namespace data::sqlite {

// Asked while a database is made (between its statements, and within a long one every few
// thousand steps of the engine): true stops the make, which then fails as any failed make does. A
// program that stops a make on a signal answers it from what its signal handler set, so it must
// be safe to call at any time.
using StopRequested = bool (*)();

// Then the data folders given are applied (as ApplyDataFolder does). The database is made under a
// name of its own beside databasePath and takes the place of any files of that name (and of the
// journal files beside them) only once it is whole: a make that fails, or is stopped, removes what
// it made and leaves the files of that name as they were, the journal files beside them included.
void BuildDatabase(const std::string& schemaFolder, const std::string& databasePath,
                   const std::vector<std::string>& dataFolders = {}, StopRequested stop = nullptr);

// Makes a new database without a schema in place of any files of that name: its main file, holding
// only the (empty) table of procedures that marks a database of this system, and its auxiliary
// file without tables, both in WAL mode; what BuildDatabase starts from. A session's connect
// refuses it (it is not made whole); a connection that does not ask for a whole database opens it.
void CreateEmptyDatabase(const std::string& databasePath);

// Runs every block of every "*.sql" file of a data folder (files in name order, blocks
// separated by lines holding only "GO") on an open connection, as T-SQL through the
// dialect layer, in one transaction: rows of a demo catalogue, say.
void ApplyDataFolder(Connection& connection, const std::string& folder);

} // namespace data::sqlite
