#pragma once
// The dialect layer's table of per-statement overrides: the SQLite text the embedded engine runs
// instead of a T-SQL text that no rewriter should guess. The table holds the dialect layer's own
// overrides from the start (the SQL Server catalogue look-ups of ConstraintCatalog.h); tests may
// add their own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace data::sqlite {

// Registers the SQLite text to run instead of a T-SQL text (compared with
// runs of white space collapsed). Both use the same ":name" parameters.
void RegisterOverride(std::string tsql, std::string sqliteText);
// Changes whenever an override is registered (caches of translated texts compare it).
uint64_t OverridesVersion();
// The override of a text, or nullptr.
const std::string* FindOverride(std::string_view tsql);

// The text with every concatenating piece of ConcatenationCatalog.h it holds in its "||" form;
// none when it holds none.
std::optional<std::string> RewritePieces(std::string_view tsql);

// Normalised white space, for override keys.
std::string CollapseSpaces(std::string_view text);

} // namespace data::sqlite
