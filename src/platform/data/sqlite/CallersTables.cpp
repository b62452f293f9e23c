#include "platform/data/sqlite/CallersTables.h"

#include "platform/data/DataError.h"
#include "platform/data/SqlLexer.h"
#include "platform/data/sqlite/Accepted.h"
#include "platform/data/sqlite/DialectTokens.h"
#include "platform/data/sqlite/SqliteArithmetic.h"
#include "platform/data/sqlite/SqliteFunctions.h"
#include "platform/rtl/Strings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace data::sqlite {

using reader::ColumnDefinition;
using reader::SqlType;
using reader::Statement;
using B = SqlType::Base;

namespace {

bool IsCharacterType(const SqlType& t) {
    return t.base == B::Char || t.base == B::VarChar || t.base == B::NChar || t.base == B::NVarChar ||
           t.base == B::Text || t.base == B::NText;
}

// The type a column's values are stored in, as the routines that store a value read it
// (SqliteFunctions.h): its name in capitals with the length, or the precision and scale, it takes.
std::string StoredTypeName(const reader::TypeName& t) {
    const accepted::Type* type = accepted::FindType(t.name);
    const std::string name = rtl::UpperCase(t.name);
    switch (type->takes) {
    case accepted::Type::Takes::Length:
        return name + "(" + (t.type.length == SqlType::kMax ? "MAX" : std::to_string(t.type.length)) + ")";
    case accepted::Type::Takes::PrecisionAndScale:
        return name + "(" + std::to_string(t.type.precision) + "," + std::to_string(t.type.scale) + ")";
    case accepted::Type::Takes::Nothing:
        // sysname is an nvarchar(128).
        if (t.type.base == B::NVarChar) return "NVARCHAR(" + std::to_string(t.type.length) + ")";
        break;
    case accepted::Type::Takes::Precision:
        break;
    }
    return name;
}

// Refuses what SQL Server (or, naming it, the engine) refuses of an IDENTITY column.
void CheckIdentity(const Statement& s, const ColumnDefinition& c, bool second) {
    const std::string where = "table '" + s.table + "'";
    if (s.kind == Statement::Kind::AlterTable)
        accepted::RefuseConstruct("ALTER TABLE ... ADD of an IDENTITY column");
    if (second)
        throw EDatabaseError("Multiple identity columns specified for " + where +
                                 ". Only one identity column per table is allowed.",
                             2744);
    const B base = c.type.type.base;
    if (base == B::Numeric && c.type.type.scale == 0)
        accepted::RefuseConstruct("An IDENTITY column of type " + rtl::LowerCase(c.type.name));
    if (base != B::TinyInt && base != B::SmallInt && base != B::Int && base != B::BigInt)
        throw EDatabaseError("Identity column '" + c.name +
                                 "' must be of data type int, bigint, smallint, tinyint, or decimal or "
                                 "numeric with a scale of 0, and constrained to be nonnullable.",
                             2749);
    if (c.null)
        throw EDatabaseError(
            "Could not create IDENTITY attribute on nullable column '" + c.name + "', " + where + ".", 8147);
    if (c.defaultValue)
        throw EDatabaseError("Defaults cannot be created on columns with an IDENTITY attribute. Table '" +
                                 s.table + "', column '" + c.name + "'.",
                             1754);
    // A seed or an increment (up to 19 digits as written) past a bigint's range.
    for (const std::string* number : {&c.seed, &c.increment}) {
        errno = 0;
        std::strtoll(number->c_str(), nullptr, 10);
        if (errno == ERANGE)
            throw EDatabaseError("Arithmetic overflow error converting expression to data type bigint.",
                                 8115);
    }
    if (std::strtoll(c.increment.c_str(), nullptr, 10) == 0)
        throw EDatabaseError("Identity column '" + c.name + "' contains invalid INCREMENT.", 2753);
}

// The edits of one column.
void EditColumn(const Statement& s, const ColumnDefinition& c, std::vector<TokenEdit>& edits) {
    using W = TokenEdit::Where;
    const SqlType& type = c.type.type;
    if (rtl::SameText(c.type.name, "DATETIME2")) accepted::RefuseConstruct("A datetime2 column");
    if (IsCharacterType(type) && !c.collated)
        edits.push_back({c.type.range.end - 1, W::After, std::string(" COLLATE ") + kCodeCollation});
    if (c.Identity()) {
        // The type in capitals with the IDENTITY after it, where SQLite's declared type holds it; the
        // NOT NULL left to the trigger, which numbers the row as soon as it is inserted.
        for (size_t i = c.type.range.begin; i < c.type.range.end; ++i)
            edits.push_back({i, W::Instead, ""});
        for (size_t i = c.identity.begin; i < c.identity.end; ++i)
            edits.push_back({i, W::Instead, ""});
        for (size_t i = c.notNull.begin; i < c.notNull.end; ++i)
            edits.push_back({i, W::Instead, ""});
        edits.push_back({c.type.range.begin, W::Before,
                         StoredTypeName(c.type) + " IDENTITY(" + c.seed + "," + c.increment + ")"});
    }
    if (c.defaultValue && c.defaultValue->kind != reader::Expr::Kind::Null) {
        // Stored as a caller's write stores a value of the column (Dialect.h, StoredValue).
        const reader::TokenRange& value = c.defaultValue->range;
        const bool datetime = type.base == B::DateTime;
        edits.push_back({value.begin, W::Before, datetime ? "(kl_stored_date(" : "(kl_stored("});
        edits.push_back({value.end - 1, W::After,
                         ", " + dialect::Literal(s.table + "." + c.name) +
                             (datetime ? "" : ", " + dialect::Literal(StoredTypeName(c.type))) + "))"});
    }
}

} // namespace

std::vector<TokenEdit> ColumnDefinitionEdits(const Statement& s) {
    std::vector<TokenEdit> edits;
    if (s.kind != Statement::Kind::CreateTable && s.kind != Statement::Kind::AlterTable) return edits;
    bool identity = false;
    for (const ColumnDefinition& c : s.definitions) {
        if (c.Identity()) {
            CheckIdentity(s, c, identity);
            identity = true;
        }
        EditColumn(s, c, edits);
    }
    return edits;
}

std::string CreatedTable(std::string_view sqliteText) {
    using dialect::IsWord;
    // Most statements tell at their first letter (a comment before the first word aside).
    const size_t first = sqliteText.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos ||
        (std::toupper(static_cast<unsigned char>(sqliteText[first])) != 'C' && sqliteText[first] != '-' &&
         sqliteText[first] != '/'))
        return "";
    std::vector<dialect::Token> t; // the solid tokens, to the table's name
    for (dialect::Token& token : dialect::Tokenize(sqliteText)) {
        if (token.kind != dialect::Token::Kind::Space) t.push_back(std::move(token));
        if (t.size() == 8) break;
    }
    if (t.size() < 3 || !IsWord(t[0], "CREATE") || !IsWord(t[1], "TABLE")) return "";
    size_t k = 2;
    if (t.size() > 5 && IsWord(t[2], "IF") && IsWord(t[3], "NOT") && IsWord(t[4], "EXISTS")) k = 5;
    if (k + 2 < t.size() && dialect::IsSym(t[k + 1], ".")) k += 2; // a schema's name before the table's
    return dialect::IsName(t[k]) ? dialect::Unquoted(t[k].text) : "";
}

std::vector<std::string> IdentityStatements(const std::string& table, const std::string& column,
                                            const IdentityColumn& identity) {
    const IntegerType b = *IntegerTypeNamed(identity.type);
    const std::string name = dialect::Literal(table);
    const std::string overflow = "RAISE(ABORT, 'Arithmetic overflow error converting IDENTITY to data type " +
                                 std::string(b.name) + ".')";
    // The last value past which the next would leave the type.
    const int64_t limit =
        identity.increment > 0 ? b.highest - identity.increment : b.lowest - identity.increment;
    const bool seedFits = identity.seed >= b.lowest && identity.seed <= b.highest;
    return {
        "CREATE TABLE IF NOT EXISTS kl_identity (name TEXT PRIMARY KEY COLLATE NOCASE, last INTEGER)",
        "INSERT OR REPLACE INTO kl_identity (name, last) VALUES (" + name + ", NULL)",
        "CREATE TRIGGER " + sql::QuotedName("kl_identity_" + table) + " AFTER INSERT ON " +
            sql::QuotedName(table) + " BEGIN UPDATE kl_identity SET last = CASE WHEN last IS NULL THEN " +
            (seedFits ? std::to_string(identity.seed) : overflow) + " WHEN last " +
            (identity.increment > 0 ? ">" : "<") + " " + std::to_string(limit) + " THEN " + overflow +
            " ELSE last + " + std::to_string(identity.increment) + " END WHERE name = " + name + "; UPDATE " +
            sql::QuotedName(table) + " SET " + sql::QuotedName(column) +
            " = (SELECT last FROM kl_identity WHERE name = " + name + ") WHERE rowid = NEW.rowid; END",
    };
}

} // namespace data::sqlite
