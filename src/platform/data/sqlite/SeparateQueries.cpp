#include "platform/data/sqlite/SeparateQueries.h"

#include "platform/data/sqlite/DialectTokens.h"
#include "platform/data/sqlite/SqliteCallbacks.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace data::sqlite {

using dialect::IsSym;
using dialect::IsWord;
using dialect::NextSolid;
using dialect::Token;

namespace {

// The text of tokens [from, to), each kl_separate_query((query), ...) in it written with its query as a
// literal (dialect::Literal), kl_outer(n) as ?n when `outer`.
std::string Separated(const std::vector<Token>& t, const std::vector<size_t>& match, size_t from, size_t to,
                      bool outer) {
    std::string out;
    for (size_t i = from; i < to; ++i) {
        const size_t open = NextSolid(t, i + 1);
        if (t[i].kind == Token::Kind::Word && open < to && IsSym(t[open], "(")) {
            const size_t inner = NextSolid(t, open + 1);
            if (IsWord(t[i], "kl_separate_query") && inner < to && IsSym(t[inner], "(") &&
                match[inner] < to) {
                // The query, its own separate queries written first.
                out += "kl_separate_query(" +
                       dialect::Literal(Separated(t, match, inner + 1, match[inner], true));
                i = match[inner];
                continue;
            }
            const size_t number = NextSolid(t, open + 1), close = NextSolid(t, number + 1);
            if (outer && IsWord(t[i], "kl_outer") && number < to && t[number].kind == Token::Kind::Number &&
                close < to && IsSym(t[close], ")")) {
                out += "?" + t[number].text;
                i = close;
                continue;
            }
        }
        out += t[i].text;
    }
    return out;
}

// The columns of kl_separate_query: the first column of the query's rows, then the hidden ones its call
// fills: the query's text and the outer values, ?1 to ?16.
constexpr int kTextColumn = 1;
constexpr int kFirstValueColumn = 2;
std::string Declaration() {
    std::string d = "CREATE TABLE x(v0 COLLATE KLCODE, query HIDDEN";
    for (size_t i = 1; i <= kMostOuterValues; ++i)
        d += ", p" + std::to_string(i) + " HIDDEN";
    return d + ")";
}

struct Cursor : sqlite3_vtab_cursor {
    sqlite3_stmt* statement = nullptr;
    std::string text;
    bool eof = true;
    sqlite3_int64 row = 0;
};

// The statement of a query's text on the table's connection, checked: one read-only statement.
int Prepare(sqlite3_vtab* vtab, sqlite3* db, const char* text, sqlite3_stmt** statement) {
    const char* rest = nullptr;
    int rc = sqlite3_prepare_v2(db, text, -1, statement, &rest);
    if (rc == SQLITE_OK && (*statement == nullptr || !sqlite3_stmt_readonly(*statement) ||
                            (rest != nullptr && rest[std::strspn(rest, " \t\r\n;")] != '\0'))) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
        sqlite3_free(vtab->zErrMsg);
        vtab->zErrMsg = sqlite3_mprintf("kl_separate_query runs one query that writes nothing");
        return SQLITE_ERROR;
    }
    if (rc != SQLITE_OK) {
        sqlite3_free(vtab->zErrMsg);
        vtab->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(db));
    }
    return rc;
}

struct Table : sqlite3_vtab {
    sqlite3* db;
};

int Connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
    const int rc = sqlite3_declare_vtab(db, Declaration().c_str());
    if (rc != SQLITE_OK) return rc;
    sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
    auto* table = new (std::nothrow) Table{};
    if (table == nullptr) return SQLITE_NOMEM;
    table->db = db;
    *out = table;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* vtab) {
    delete static_cast<Table*>(vtab);
    return SQLITE_OK;
}

// The plan: the query's text and each outer value its call gives, by equality (the arguments of a
// table-valued function); idxNum tells the values given. The text is prepared here, once, so that
// what the engine refuses of it stops the statement before it runs.
int BestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    int text = -1, given = 0;
    int constraintOf[kFirstValueColumn + kMostOuterValues];
    for (int& c : constraintOf)
        c = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn < kTextColumn || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (!c.usable) return SQLITE_CONSTRAINT;
        constraintOf[c.iColumn] = i;
        if (c.iColumn == kTextColumn) text = i;
    }
    if (text < 0) {
        sqlite3_free(vtab->zErrMsg);
        vtab->zErrMsg = sqlite3_mprintf("kl_separate_query is called with the text of its query");
        return SQLITE_ERROR;
    }
    int argument = 1;
    info->aConstraintUsage[text].argvIndex = argument++;
    info->aConstraintUsage[text].omit = 1;
    for (int column = kFirstValueColumn; column < kFirstValueColumn + static_cast<int>(kMostOuterValues);
         ++column) {
        const int i = constraintOf[column];
        if (i < 0) continue;
        info->aConstraintUsage[i].argvIndex = argument++;
        info->aConstraintUsage[i].omit = 1;
        given |= 1 << (column - kFirstValueColumn);
    }
    info->idxNum = given;
    info->estimatedCost = 1000;
    sqlite3_value* value = nullptr;
    if (sqlite3_vtab_rhs_value(info, text, &value) == SQLITE_OK && value != nullptr) {
        sqlite3_stmt* statement = nullptr;
        const unsigned char* query = sqlite3_value_text(value);
        const int rc = Prepare(vtab, static_cast<Table*>(vtab)->db,
                               query ? reinterpret_cast<const char*>(query) : "", &statement);
        sqlite3_finalize(statement);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new (std::nothrow) Cursor{};
    if (cursor == nullptr) return SQLITE_NOMEM;
    *out = cursor;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* c) {
    auto* cursor = static_cast<Cursor*>(c);
    sqlite3_finalize(cursor->statement);
    delete cursor;
    return SQLITE_OK;
}

// The step to the query's next row, or its failure as the statement's.
int Step(Cursor* cursor) {
    const int rc = sqlite3_step(cursor->statement);
    if (rc == SQLITE_ROW) {
        ++cursor->row;
        return SQLITE_OK;
    }
    cursor->eof = true;
    if (rc == SQLITE_DONE) return SQLITE_OK;
    sqlite3_vtab* vtab = cursor->pVtab;
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", sqlite3_errmsg(static_cast<Table*>(vtab)->db));
    return rc;
}

int Filter(sqlite3_vtab_cursor* c, int given, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = static_cast<Cursor*>(c);
    cursor->eof = true;
    cursor->row = 0;
    if (argc < 1) return SQLITE_ERROR;
    const unsigned char* query = sqlite3_value_text(argv[0]);
    const std::string text = query ? reinterpret_cast<const char*>(query) : "";
    if (cursor->statement == nullptr || text != cursor->text) {
        sqlite3_finalize(cursor->statement);
        cursor->statement = nullptr;
        const int rc = Prepare(c->pVtab, static_cast<Table*>(c->pVtab)->db, text.c_str(), &cursor->statement);
        if (rc != SQLITE_OK) return rc;
        cursor->text = text;
    } else {
        sqlite3_reset(cursor->statement);
    }
    sqlite3_clear_bindings(cursor->statement);
    int argument = 1;
    for (size_t i = 0; i < kMostOuterValues; ++i)
        if (given & (1 << i)) {
            if (argument >= argc) return SQLITE_ERROR;
            sqlite3_bind_value(cursor->statement, static_cast<int>(i + 1), argv[argument++]);
        }
    cursor->eof = false;
    return Step(cursor);
}

int Next(sqlite3_vtab_cursor* c) {
    return Step(static_cast<Cursor*>(c));
}

int Eof(sqlite3_vtab_cursor* c) {
    return static_cast<Cursor*>(c)->eof ? 1 : 0;
}

int Column(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int column) {
    auto* cursor = static_cast<Cursor*>(c);
    if (column == 0 && !cursor->eof) sqlite3_result_value(ctx, sqlite3_column_value(cursor->statement, 0));
    return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* c, sqlite3_int64* rowid) {
    *rowid = static_cast<Cursor*>(c)->row;
    return SQLITE_OK;
}

// A method as the engine calls it: no exception unwinds through its frames (a lack of memory is the
// engine's own).
template <auto Method, class... Args> int Guarded(Args... args) noexcept {
    try {
        return Method(args...);
    } catch (...) {
        return SQLITE_NOMEM;
    }
}

const sqlite3_module kModule = {
    /* iVersion */ 0,
    /* xCreate */ nullptr,
    &Guarded<Connect, sqlite3*, void*, int, const char* const*, sqlite3_vtab**, char**>,
    &Guarded<BestIndex, sqlite3_vtab*, sqlite3_index_info*>,
    Disconnect,
    /* xDestroy */ nullptr,
    Open,
    Close,
    &Guarded<Filter, sqlite3_vtab_cursor*, int, const char*, int, sqlite3_value**>,
    Next,
    Eof,
    Column,
    Rowid,
    /* xUpdate */ nullptr,
    /* xBegin */ nullptr,
    /* xSync */ nullptr,
    /* xCommit */ nullptr,
    /* xRollback */ nullptr,
    /* xFindFunction */ nullptr,
    /* xRename */ nullptr,
    /* xSavepoint */ nullptr,
    /* xRelease */ nullptr,
    /* xRollbackTo */ nullptr,
    /* xShadowName */ nullptr};

} // namespace

std::string SeparateQueryTexts(std::string_view text) {
    if (text.find("kl_separate_query") == std::string_view::npos) return std::string(text);
    const std::vector<Token> tokens = dialect::Tokenize(text);
    return Separated(tokens, dialect::MatchParens(tokens), 0, tokens.size(), false);
}

void RegisterSeparateQueries(sqlite3* db) {
    sqlite3_create_module_v2(db, "kl_separate_query", &kModule, nullptr, nullptr);
}

} // namespace data::sqlite
