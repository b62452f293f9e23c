#pragma once
// Subqueries of a caller's text prepared as statements of their own (internal to the SQLite backend).
// The engine's parser holds about a dozen subqueries nested in one another where each reads its outer
// query's columns; SQL Server nests 32. The typing (CallersTypes.h) writes such a subquery, every few
// levels, as a query of the table-valued function kl_separate_query, told its text and the values of the
// outer columns it reads: "x IN (SELECT v0 FROM kl_separate_query((SELECT ... kl_outer(1) ...), a0.c))". The
// text goes through the dialect with the rest; then SeparateQueryTexts writes it as a literal, each
// kl_outer(n) as the parameter ?n. kl_separate_query prepares that text (when the statement is prepared, so
// that what it refuses stops the statement before it runs) and gives the first column of its rows for
// each set of outer values, as the engine runs a correlated subquery: once for each of them.
#include <sqlite3.h>

#include <string>
#include <string_view>

namespace data::sqlite {

// The most outer values one such subquery reads (its parameters).
inline constexpr size_t kMostOuterValues = 16;

// The engine's text with each kl_separate_query((query), ...) written kl_separate_query('query', ...), the
// innermost first, and kl_outer(n) within a query's text as ?n.
std::string SeparateQueryTexts(std::string_view text);

// Registers kl_separate_query on a connection: read-only statements only, and never from a view or a
// trigger (a schema another program made cannot call it).
void RegisterSeparateQueries(sqlite3* db);

} // namespace data::sqlite
