#include "platform/data/sqlite/SqliteErrors.h"

#include "platform/data/DataError.h"
#include "platform/rtl/Strings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>

namespace data::sqlite {

int NativeCode(int ext) {
    switch (ext) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return 2627;
    case SQLITE_CONSTRAINT_UNIQUE:
        return 2627;
    case SQLITE_CONSTRAINT_NOTNULL:
        return 515;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return 547;
    case SQLITE_CONSTRAINT_CHECK:
        return 547;
    case SQLITE_BUSY_SNAPSHOT:
        return 1205;
    default:
        break;
    }
    if ((ext & 0xff) == SQLITE_BUSY || (ext & 0xff) == SQLITE_LOCKED) return 1222;
    if ((ext & 0xff) == SQLITE_FULL) return 1105;
    if ((ext & 0xff) == SQLITE_READONLY) return 3906;
    if (IsWriteFailure(ext)) return 823;
    return 0;
}

bool IsWriteFailure(int ext) {
    switch (ext) {
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
    case SQLITE_IOERR_DELETE:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_COMMIT_ATOMIC:
        return true;
    default:
        return false;
    }
}

bool OutOfSpace(int systemError) {
    return systemError == ENOSPC || systemError == EDQUOT;
}

bool OutOfSpace(sqlite3* db, int rc) {
    return (rc & 0xFF) == SQLITE_FULL ||
           ((rc & 0xFF) == SQLITE_IOERR && db != nullptr && OutOfSpace(sqlite3_system_errno(db)));
}

std::pair<std::string, std::string> StatementTarget(const std::string& sql) {
    std::string t = rtl::Trim(sql);
    std::string u = rtl::UpperCase(t);
    auto word = [&](size_t from) {
        while (from < t.size() && std::isspace(static_cast<unsigned char>(t[from])))
            ++from;
        size_t end = from;
        while (end < t.size() && !std::isspace(static_cast<unsigned char>(t[end])) && t[end] != '(' &&
               t[end] != ',')
            ++end;
        std::string w = t.substr(from, end - from);
        if (w.size() >= 2 && (w.front() == '"' || w.front() == '[')) w = w.substr(1, w.size() - 2);
        size_t dot = w.rfind('.');
        return dot == std::string::npos ? w : w.substr(dot + 1);
    };
    if (u.rfind("INSERT", 0) == 0) {
        size_t into = u.find("INTO");
        return {"INSERT", word(into == std::string::npos ? 6 : into + 4)};
    }
    if (u.rfind("UPDATE", 0) == 0) return {"UPDATE", word(6)};
    if (u.rfind("DELETE", 0) == 0) {
        size_t from = u.find("FROM");
        return {"DELETE", word(from == std::string::npos ? 6 : from + 4)};
    }
    return {"", ""};
}

std::vector<std::tuple<std::string, std::string, std::string>> ForeignKeys(sqlite3* db,
                                                                           const std::string& table) {
    std::vector<std::tuple<std::string, std::string, std::string>> out;
    sqlite3_stmt* st = nullptr;
    std::string sql = "SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?1)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto col = [&](int i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
            };
            out.emplace_back(col(0), col(1), col(2));
        }
    }
    sqlite3_finalize(st);
    return out;
}

std::vector<std::string> Tables(sqlite3* db) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    const char* sql = "SELECT name FROM sqlite_schema WHERE type = 'table' UNION ALL "
                      "SELECT name FROM aux.sqlite_schema WHERE type = 'table'";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

void NoTransactionToEnd(const std::string& request) {
    throw EDatabaseError("The " + request + " TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                         request == "COMMIT" ? 3902 : 3903);
}

namespace {

// A name without the brackets or quotes it is written in.
std::string Unbracketed(const std::string& name) {
    if (name.size() >= 2 && (name.front() == '[' || name.front() == '"' || name.front() == '`'))
        return name.substr(1, name.size() - 2);
    return name;
}

// The name of the object a statement's first words are followed by (CREATE TABLE [t] ...: "t"), or
// "" when the statement does not start with those words.
std::string ObjectAfter(const std::string& sql, std::initializer_list<const char*> words) {
    size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at])))
            ++at;
    };
    for (const char* word : words) {
        skipBlanks();
        const size_t n = std::strlen(word);
        if (sql.size() < at + n || !rtl::SameText(std::string_view(sql).substr(at, n), word)) return "";
        at += n;
    }
    skipBlanks();
    if (sql.compare(at, 2, "IF") == 0) return "";
    size_t end = at;
    while (end < sql.size() && !std::isspace(static_cast<unsigned char>(sql[end])) && sql[end] != '(' &&
           sql[end] != ';')
        ++end;
    std::string name = sql.substr(at, end - at);
    const size_t dot = name.rfind('.');
    return Unbracketed(dot == std::string::npos ? name : name.substr(dot + 1));
}

// What follows `prefix` in a message ("" when it does not hold it).
std::string After(const std::string& msg, const std::string& prefix) {
    const size_t p = msg.find(prefix);
    return p == std::string::npos ? std::string() : msg.substr(p + prefix.size());
}

// SQLite's errors of a CREATE, ALTER or DROP (`sql`), in SQL Server's words ("" for another error).
std::string DefinitionError(const std::string& msg, const std::string& sql) {
    std::string table = ObjectAfter(sql, {"CREATE", "TABLE"});
    if (table.empty()) table = ObjectAfter(sql, {"ALTER", "TABLE"});
    for (const char* kind : {"table ", "view "})
        if (msg.rfind(kind, 0) == 0 && msg.size() > 15 &&
            msg.compare(msg.size() - 15, 15, " already exists") == 0)
            return "There is already an object named '" +
                   Unbracketed(msg.substr(std::strlen(kind), msg.size() - 15 - std::strlen(kind))) +
                   "' in the database.";
    if (msg.rfind("no such view: ", 0) == 0)
        return "Cannot drop the view '" + msg.substr(14) +
               "', because it does not exist or you do not have permission.";
    if (msg.rfind("no such table: ", 0) == 0 && !ObjectAfter(sql, {"DROP", "TABLE"}).empty())
        return "Cannot drop the table '" + ObjectAfter(sql, {"DROP", "TABLE"}) +
               "', because it does not exist or you do not have permission.";
    if (msg.rfind("no such table: ", 0) == 0 && !ObjectAfter(sql, {"ALTER", "TABLE"}).empty())
        return "Cannot find the object \"" + ObjectAfter(sql, {"ALTER", "TABLE"}) +
               "\" because it does not exist or you do not have permissions.";
    if (msg.rfind("duplicate column name: ", 0) == 0)
        return "Column names in each table must be unique. Column name '" + msg.substr(23) + "' in table '" +
               table + "' is specified more than once.";
    if (msg.rfind("no such column: ", 0) == 0 && !table.empty() &&
        rtl::UpperCase(sql).find(" DROP ") != std::string::npos) {
        const std::string column = Unbracketed(msg.substr(16));
        return "ALTER TABLE DROP COLUMN failed because column '" + column + "' does not exist in table '" +
               table + "'.";
    }
    if (msg.rfind("error in index ", 0) == 0 &&
        msg.find(" after drop column: no such column: ") != std::string::npos) {
        const std::string index = msg.substr(15, msg.find(' ', 15) - 15);
        const std::string column = After(msg, " after drop column: no such column: ");
        return "The index '" + index + "' is dependent on column '" + column + "'. ALTER TABLE DROP COLUMN " +
               column + " failed because one or more objects access this column.";
    }
    if (msg == "Cannot add a NOT NULL column with default value NULL")
        return "ALTER TABLE ... ADD of a NOT NULL column without a DEFAULT is not run by the embedded "
               "database engine.";
    return "";
}

// SQLite's errors of the columns of queries and writes that do not meet in number, and of a column
// an INSERT names that its table has not, in SQL Server's words ("" for another error).
std::string ColumnsError(const std::string& msg) {
    if (msg.rfind("SELECTs to the left and right of ", 0) == 0)
        return "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number "
               "of expressions in their target lists.";
    if (msg.find(" ORDER BY term does not match any column in the result set") != std::string::npos)
        return "ORDER BY items must appear in the select list if the statement contains a UNION, INTERSECT "
               "or EXCEPT operator.";
    if (msg.rfind("sub-select returns ", 0) == 0)
        return "Only one expression can be specified in the select list when the subquery is not introduced "
               "with EXISTS.";
    if (msg.rfind("table ", 0) == 0 && msg.find(" columns but ") != std::string::npos &&
        msg.find(" values were supplied") != std::string::npos)
        return "Column name or number of supplied values does not match table definition.";
    if (msg.rfind("table ", 0) == 0 && msg.find(" has no column named ") != std::string::npos)
        return "Invalid column name '" + After(msg, " has no column named ") + "'.";
    if (msg.rfind("table ", 0) == 0 && msg.find(" values for ") != std::string::npos) {
        // A common table expression's list of columns against its query's: "table c has 1 values for 2
        // columns".
        const size_t has = msg.find(" has ");
        const std::string name = msg.substr(6, has == std::string::npos ? 0 : has - 6);
        const long values = std::strtol(After(msg, " has ").c_str(), nullptr, 10);
        const long columns = std::strtol(After(msg, " values for ").c_str(), nullptr, 10);
        return "'" + name + "' has " + (values < columns ? "fewer" : "more") +
               " columns than were specified in the column list.";
    }
    return "";
}

} // namespace

std::string TranslateError(sqlite3* db, const std::string& databaseName, int rc, int ext,
                           const std::string& msg, const std::string& sql, bool& failedFast) {
    auto [verb, target] = StatementTarget(sql);
    if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE) {
        std::string cols = After(msg, "constraint failed: ");
        std::string table = cols.substr(0, cols.find('.'));
        if (table.empty()) table = target;
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY)
            return "Violation of PRIMARY KEY constraint 'PK_" + table +
                   "'. Cannot insert duplicate key in object 'dbo." + table +
                   "'. The statement has been terminated.";
        return "Violation of UNIQUE KEY constraint 'UQ_" + table +
               "'. Cannot insert duplicate key in object 'dbo." + table +
               "'. The statement has been terminated.";
    }
    if (ext == SQLITE_CONSTRAINT_NOTNULL) {
        std::string qualified = After(msg, "constraint failed: ");
        size_t dot = qualified.find('.');
        std::string table = dot == std::string::npos ? target : qualified.substr(0, dot);
        std::string column = dot == std::string::npos ? qualified : qualified.substr(dot + 1);
        return "Cannot insert the value NULL into column '" + column + "', table '" + databaseName + ".dbo." +
               table + "'; column does not allow nulls. " + (verb.empty() ? std::string("INSERT") : verb) +
               " fails. The statement has been terminated.";
    }
    if (ext == SQLITE_CONSTRAINT_FOREIGNKEY) {
        if (verb == "DELETE" || (verb == "UPDATE" && ForeignKeys(db, target).empty())) {
            // A row of another table refers to the row deleted (or re-keyed).
            for (const auto& child : Tables(db))
                for (const auto& [parent, column, parentColumn] : ForeignKeys(db, child))
                    if (rtl::SameText(parent, target))
                        return (verb.empty() ? std::string("DELETE") : verb) +
                               " statement conflicted with COLUMN REFERENCE constraint 'FK_" + child + "_" +
                               target + "'. The conflict occurred in database '" + databaseName +
                               "', table '" + child + "', column '" + column +
                               "'. The statement has been terminated.";
        }
        auto keys = ForeignKeys(db, target);
        std::string parent = keys.empty() ? "" : std::get<0>(keys.front());
        std::string parentColumn = keys.empty() ? "" : std::get<2>(keys.front());
        return (verb.empty() ? std::string("INSERT") : verb) +
               " statement conflicted with COLUMN FOREIGN KEY constraint 'FK_" + target + "_" + parent +
               "'. The conflict occurred in database '" + databaseName + "', table '" + parent +
               "', column '" + parentColumn + "'. The statement has been terminated.";
    }
    if (ext == SQLITE_CONSTRAINT_CHECK) {
        std::string name = After(msg, "constraint failed: ");
        return (verb.empty() ? std::string("INSERT") : verb) +
               " statement conflicted with COLUMN CHECK constraint '" + name +
               "'. The conflict occurred in database '" + databaseName + "', table '" + target +
               "'. The statement has been terminated.";
    }
    if (ext == SQLITE_BUSY_SNAPSHOT) return DeadlockVictimText();
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        if (failedFast) {
            failedFast = false;
            return "Lock request time out period exceeded. The database is being written by another "
                   "connection "
                   "of this program, which holds an open write transaction; the statement was not run.";
        }
        return "Lock request time out period exceeded.";
    }
    if (msg.rfind("near \"", 0) == 0 && msg.find("syntax error") != std::string::npos) {
        std::string token = msg.substr(6, msg.find('"', 6) - 6);
        return "Incorrect syntax near '" + token + "'.";
    }
    if (msg.find("incomplete input") != std::string::npos)
        return "Incorrect syntax near the end of the statement.";
    // What a CREATE, ALTER or DROP of a caller's finds, and a query whose columns do not meet in
    // number, in SQL Server's words.
    if (std::string said = DefinitionError(msg, sql); !said.empty()) return said;
    if (std::string said = ColumnsError(msg); !said.empty()) return said;
    if (msg.rfind("no such table: ", 0) == 0) {
        std::string name = msg.substr(15);
        if (name.rfind("main.", 0) == 0 || name.rfind("aux.", 0) == 0) name = name.substr(name.find('.') + 1);
        return "Invalid object name '" + name + "'.";
    }
    if (msg.rfind("no such column: ", 0) == 0) {
        // SQL Server names the column alone, written with its table's name or not (t.x: 'x').
        const std::string name = msg.substr(16);
        return "Invalid column name '" + name.substr(name.rfind('.') + 1) + "'.";
    }
    if (msg.rfind("no such function: ", 0) == 0) {
        // The name the statement wrote, not the one the dialect gave it (DATENAME: kl_datename).
        std::string name = msg.substr(18);
        if (name.rfind("kl_", 0) == 0) name = name.substr(3);
        return "'" + name +
               "' is not a recognized built-in function name: the embedded database engine does not "
               "run it.";
    }
    // The engine's limits, where a text still reaches them (its parser's stack past the subqueries
    // that read their outer queries' columns, which SQL Server nests 32 deep, the tables of a view
    // joined with others): what SQL Server would run, the engine does not.
    if (msg == "parser stack overflow" || msg.rfind("Expression tree is too large", 0) == 0)
        return "A statement nested deeper than its parser reads is not run by the embedded database engine "
               "(subqueries that read their outer queries' columns nest about a dozen deep in it).";
    if (msg.rfind("at most ", 0) == 0 && msg.find(" tables in a join") != std::string::npos)
        return "A query of more than " + msg.substr(8, msg.find(' ', 8) - 8) +
               " tables is not run by the embedded database engine.";
    if (msg.rfind("no such index: ", 0) == 0)
        return "Cannot drop the index '" + msg.substr(15) +
               "', because it does not exist or you do not have permission.";
    // A caller's column added with a DEFAULT, which the engine computes when a row is inserted
    // (CallersTables.h): SQL Server gives the rows already there NULL, or the DEFAULT when the column
    // is NOT NULL, which the engine does not.
    if (msg == "Cannot add a column with non-constant default")
        return "ALTER TABLE ... ADD of a column with a DEFAULT to a table that holds rows is not run by the "
               "embedded database engine.";
    if (msg.find("ambiguous column name: ") != std::string::npos)
        return "Ambiguous column name '" + After(msg, "ambiguous column name: ") + "'.";
    // NTILE of a count computed when the statement runs (one written as a constant is refused when
    // the text is read).
    if (msg == "argument of ntile must be a positive integer")
        return "The function 'ntile' takes only a positive int or bigint expression as its input.";
    // What stopped a write, in the words SQL Server uses for it.
    if ((rc & 0xff) == SQLITE_FULL)
        return "Could not allocate space for object '" +
               (target.empty() ? std::string("dbo") : "dbo." + target) + "' in database '" + databaseName +
               "' because the 'PRIMARY' filegroup is full: the disk is full. The statement has been "
               "terminated.";
    if ((rc & 0xff) == SQLITE_READONLY)
        return "Failed to update database \"" + databaseName +
               "\" because the database is read-only. The statement has been terminated.";
    if (IsWriteFailure(ext))
        return "The operating system returned an error to SQL Server during a write of the files of database "
               "'" +
               databaseName + "': " + msg + ". The statement has been terminated.";
    if ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB ||
        (rc & 0xff) == SQLITE_CANTOPEN)
        throw EConnectionError("General network error: the database file cannot be read (" + msg + ")", 11);
    return msg;
}

} // namespace data::sqlite
