#pragma once
// The database side of the article-data readers, made from the readers' own
// column tables: the article tables their procedures read and the procedure
// declarations (parameters, declared result columns, bodies). The schema file
// schema/040_articoli.sql is this text; a test keeps the two equal, so a column
// added to a reader cannot be forgotten in the procedures.
#include <string>

namespace fixtures {

// Name of the schema file made from the readers' tables.
inline constexpr const char* FileSchemaDatiArticolo = "040_articoli.sql";

// The text of that file. With PRivenditore the description columns are wide
// texts (NVARCHAR), as in a dealer database.
std::string GeneraSchemaDatiArticolo(bool PRivenditore);

// The CREATE TABLE statements alone (for rebuilding the tables as a dealer database has them).
std::string GeneraTabelleDatiArticolo(bool PRivenditore);

} // namespace fixtures
