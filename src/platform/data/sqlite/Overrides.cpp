#include "platform/data/sqlite/Overrides.h"

#include "platform/data/ConcatenationCatalog.h"
#include "platform/data/ConstraintCatalog.h"
#include "platform/data/SqlCatalog.h"

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace data::sqlite {

namespace {

// The constraint look-ups (ConstraintCatalog.h) on the embedded engine. Its backend names the constraints
// of its error texts "PK_<table>" and "FK_<table>_<referenced table>"; a check
// constraint is named as declared ("CONSTRAINT <name> CHECK (...)") or, when
// unnamed, by its condition.
const char* const SqlitePrimaryKeyColumns = KL_SQLITE(
    "SELECT t.name AS PK_table, p.name AS PK_field FROM pragma_table_list t, pragma_table_info(t.name, "
    "t.schema) p "
    "WHERE t.type = 'table' AND ('PK_' || t.name) = :name COLLATE NOCASE AND p.pk > 0 ORDER BY p.pk");

const char* const SqliteForeignKeyColumns = KL_SQLITE(
    "SELECT t.name AS FK_table, f.\"from\" AS FK_field, f.seq AS colid FROM pragma_table_list t, "
    "pragma_foreign_key_list(t.name, t.schema) f WHERE t.type = 'table' AND ('FK_' || t.name || '_' || "
    "f.\"table\") "
    "= :name COLLATE NOCASE ORDER BY f.id, f.seq");

const char* const SqliteReferencedColumns = KL_SQLITE(
    "SELECT f.\"table\" AS FK_table, coalesce(f.\"to\", (SELECT p.name FROM pragma_table_info(f.\"table\") p "
    "WHERE "
    "p.pk = f.seq + 1)) AS FK_field, f.seq AS colid FROM pragma_table_list t, "
    "pragma_foreign_key_list(t.name, "
    "t.schema) f WHERE t.type = 'table' AND ('FK_' || t.name || '_' || f.\"table\") = :name COLLATE NOCASE "
    "ORDER BY f.id, f.seq");

// The condition of a named check is read from the table's declaration, walking
// its parentheses to the one that closes the condition.
const char* const SqliteCheckConstraintColumns =
    KL_SQLITE("WITH RECURSIVE src(tab, sqltext, start) AS (SELECT name, sql, "
              "instr(upper(sql), upper('CONSTRAINT ' || :name "
              "|| ' CHECK')) FROM sqlite_schema WHERE type = 'table' AND "
              "instr(upper(sql), upper('CONSTRAINT ' || :name || "
              "' CHECK')) > 0), walk(tab, sqltext, p0, i, depth) AS (SELECT tab, "
              "sqltext, start + instr(substr(sqltext, "
              "start), '('), start + instr(substr(sqltext, start), '('), 1 FROM src "
              "UNION ALL SELECT tab, sqltext, p0, i + 1, "
              "depth + CASE substr(sqltext, i, 1) WHEN '(' THEN 1 WHEN ')' THEN -1 "
              "ELSE 0 END FROM walk WHERE depth > 0 AND "
              "i <= length(sqltext)), cond(tab, testo) AS (SELECT tab, '(' || "
              "substr(sqltext, p0, i - 1 - p0) || ')' FROM "
              "walk WHERE depth = 0 UNION ALL SELECT name, '(' || :name || ')' FROM "
              "sqlite_schema WHERE type = 'table' AND "
              "instr(sql, :name) > 0 AND NOT EXISTS (SELECT 1 FROM src)) SELECT "
              "cond.tab AS CK_table, c.name AS CK_field, "
              "c.cid AS colid, cond.testo AS CK_comment FROM cond, "
              "pragma_table_info(cond.tab) c WHERE instr(cond.testo, "
              "c.name) > 0 ORDER BY c.cid");

// The "||" form of the concatenating pieces of ConcatenationCatalog.h. Codes joined on SQL Server keep
// the collation of their columns, so that the distinct conditions are counted as the code collation
// compares them (a category group in other letters is the same condition); the engine's "||" keeps
// none, hence the collation named.
const char* const SqliteCombinationConditionCount = KL_SQL_PART(
    "(select count(DISTINCT (R.c_categoria || R.c_gruppo_categoria || CASE WHEN R.fg_in_or = 1 "
    "THEN :c_neutra ELSE R.c_valore END) COLLATE KLCODE) from delta_punti_comb_righe R where R.c_listino = "
    "DPCR.c_listino "
    "AND "
    "R.c_articolo = DPCR.c_articolo AND  R.c_famiglia = DPCR.c_famiglia AND R.c_modello = DPCR.c_modello AND "
    "R.n_gruppo = DPCR.n_gruppo )");

const std::pair<const char*, const char*> PieceOverrides[] = {
    {catalog::kCombinationConditionCount, SqliteCombinationConditionCount},
};

// The overrides the dialect layer itself holds, in the table from the start, before any
// statement is translated.
std::map<std::string, std::string> BuiltInOverrides() {
    const std::pair<const char*, const char*> builtIn[] = {
        {catalog::kPrimaryKeyColumns, SqlitePrimaryKeyColumns},
        {catalog::kForeignKeyColumns, SqliteForeignKeyColumns},
        {catalog::kReferencedColumns, SqliteReferencedColumns},
        {catalog::kCheckConstraintColumns, SqliteCheckConstraintColumns},
    };
    std::map<std::string, std::string> map;
    for (const auto& [tsql, sqliteText] : builtIn)
        map[CollapseSpaces(tsql)] = sqliteText;
    return map;
}

std::mutex& OverrideMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::string>& Overrides() {
    static std::map<std::string, std::string> map = BuiltInOverrides();
    return map;
}

std::atomic<uint64_t> overridesVersion{0};

} // namespace

std::string CollapseSpaces(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

uint64_t OverridesVersion() {
    return overridesVersion.load();
}

void RegisterOverride(std::string tsql, std::string sqliteText) {
    std::lock_guard lock(OverrideMutex());
    Overrides()[CollapseSpaces(tsql)] = std::move(sqliteText);
    ++overridesVersion;
}

const std::string* FindOverride(std::string_view tsql) {
    std::lock_guard lock(OverrideMutex());
    if (Overrides().empty()) return nullptr;
    auto it = Overrides().find(CollapseSpaces(tsql));
    return it == Overrides().end() ? nullptr : &it->second;
}

std::optional<std::string> RewritePieces(std::string_view tsql) {
    std::optional<std::string> out;
    for (const auto& [piece, sqliteText] : PieceOverrides) {
        const std::string_view from(piece);
        std::size_t at = (out ? std::string_view(*out) : tsql).find(from);
        if (at == std::string_view::npos) continue;
        if (!out) out = std::string(tsql);
        for (; at != std::string::npos; at = out->find(from, at + std::char_traits<char>::length(sqliteText)))
            out->replace(at, from.size(), sqliteText);
    }
    return out;
}

} // namespace data::sqlite
