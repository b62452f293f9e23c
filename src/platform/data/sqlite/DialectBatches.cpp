#include "platform/data/sqlite/Dialect.h"

#include "platform/data/DataError.h"
#include "platform/data/sqlite/DialectTokens.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace data::sqlite::dialect {

namespace {

bool StartsStatement(const Token& t) {
    static const char* const words[] = {"DECLARE", "SET",     "INSERT", "UPDATE",   "DELETE",
                                        "EXEC",    "EXECUTE", "SELECT", "CREATE",   "DROP",
                                        "IF",      "BEGIN",   "COMMIT", "ROLLBACK", "PRINT"};
    for (const char* w : words)
        if (IsWord(t, w)) return true;
    return false;
}

bool IsScalarType(const std::string& typeName) {
    static const char* const scalars[] = {
        "INT",     "INTEGER", "SMALLINT", "TINYINT",       "BIGINT",  "BIT",      "FLOAT",    "REAL",
        "DECIMAL", "NUMERIC", "MONEY",    "SMALLMONEY",    "VARCHAR", "NVARCHAR", "CHAR",     "NCHAR",
        "TEXT",    "NTEXT",   "DATETIME", "SMALLDATETIME", "DATE",    "SYSNAME",  "DATETIME2"};
    std::string base = rtl::UpperCase(rtl::Trim(typeName.substr(0, typeName.find('('))));
    for (const char* t : scalars)
        if (base == t) return true;
    return false;
}

// The token ranges of the batch's statements. Statement boundaries at depth 0: ";" and the words
// that start a statement, except SET inside UPDATE, SELECT inside INSERT ... SELECT or after UNION,
// and the statement that follows a WITH's common table expressions.
std::vector<std::pair<size_t, size_t>> StatementRanges(const std::vector<Token>& tokens) {
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t start = NextSolid(tokens, 0);
    int depth = 0;
    std::string head; // first word of the current statement
    bool insertHasSource = false;
    const Token* prevSolid = nullptr;
    for (size_t i = start; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Kind::Space) continue;
        if (IsSym(t, "(")) ++depth;
        if (IsSym(t, ")")) --depth;
        bool boundary = false;
        if (depth == 0 && IsSym(t, ";")) {
            if (i > start) ranges.push_back({start, i});
            start = NextSolid(tokens, i + 1);
            head.clear();
            prevSolid = nullptr;
            insertHasSource = false;
            continue;
        }
        if (depth == 0 && i > start && StartsStatement(t)) {
            boundary = true;
            std::string h = rtl::UpperCase(head);
            if (IsWord(t, "SET") && h == "UPDATE") boundary = false;
            if (IsWord(t, "SELECT")) {
                if (h == "INSERT" && !insertHasSource) boundary = false;
                if (prevSolid && (IsWord(*prevSolid, "UNION") || IsWord(*prevSolid, "ALL") ||
                                  IsWord(*prevSolid, "EXCEPT") || IsWord(*prevSolid, "INTERSECT")))
                    boundary = false;
            }
            if ((IsWord(t, "INSERT") || IsWord(t, "UPDATE") || IsWord(t, "DELETE")) && h == "CREATE")
                boundary = false;
            // The statement a WITH's common table expressions are for: its head from there on.
            if (h == "WITH" &&
                (IsWord(t, "SELECT") || IsWord(t, "INSERT") || IsWord(t, "UPDATE") || IsWord(t, "DELETE"))) {
                boundary = false;
                head = t.text;
            }
        }
        if (boundary) {
            ranges.push_back({start, i});
            start = i;
            head.clear();
            insertHasSource = false;
        }
        if (head.empty() && t.kind == Token::Kind::Word) head = t.text;
        if (depth == 0 && rtl::SameText(head, "INSERT") && (IsWord(t, "VALUES") || IsWord(t, "SELECT")) &&
            !(i == start))
            insertHasSource = true;
        prevSolid = &t;
    }
    if (start < tokens.size()) ranges.push_back({start, tokens.size()});

    return ranges;
}

// The type of a declaration as the backend reads it: a bracketed name without its brackets
// ("[varchar](255)" is "varchar(255)"), white space at its ends dropped.
std::string DeclaredType(const std::vector<Token>& st, size_t from, size_t to) {
    std::string type;
    for (size_t i = from; i < to; ++i) {
        const std::string& text = st[i].text;
        const bool bracketed = st[i].kind == Token::Kind::QIdent && text.size() >= 2 && text.front() == '[';
        type += bracketed ? text.substr(1, text.size() - 2) : text;
    }
    return rtl::Trim(type);
}

// The variables of table types the batch declares (DECLARE @a Type, @b Type), in lower case.
std::set<std::string> TableVariables(const std::vector<Token>& tokens,
                                     const std::vector<std::pair<size_t, size_t>>& ranges) {
    std::set<std::string> tableVars;
    for (auto [b, e] : ranges) {
        size_t f = NextSolid(tokens, b);
        if (f >= e || !IsWord(tokens[f], "DECLARE")) continue;
        // DECLARE @a Type, @b Type: the variables of table types.
        int dd = 0;
        bool expectVar = true;
        for (size_t i = f + 1; i < e; ++i) {
            const Token& t = tokens[i];
            if (IsSym(t, "(")) ++dd;
            if (IsSym(t, ")")) --dd;
            if (dd == 0 && IsSym(t, ",")) expectVar = true;
            if (expectVar && t.kind == Token::Kind::Variable) {
                size_t ty = NextSolid(tokens, i + 1);
                if (ty < e && IsWord(tokens[ty], "AS")) ty = NextSolid(tokens, ty + 1);
                if (ty < e && !IsScalarType(DeclaredType(tokens, ty, ty + 1)))
                    tableVars.insert(rtl::LowerCase(t.text));
                expectVar = false;
            }
        }
    }
    return tableVars;
}

// Appends one Declare item per variable of the DECLARE statement st whose DECLARE is at f, each
// followed, when the declaration gives the variable a value ("@v INT = 5"), by the assignment of
// that value as SET @v = ... makes it (a Sql item naming the variable). A table variable takes no
// value.
void AppendDeclareItems(const std::vector<Token>& st, size_t f, const std::set<std::string>& tableVars,
                        std::vector<BatchItem>& items) {
    size_t i = f + 1;
    while (true) {
        i = NextSolid(st, i);
        if (i >= st.size()) break;
        if (st[i].kind != Token::Kind::Variable)
            throw EDatabaseError("Incorrect syntax near 'DECLARE'.", 102);
        BatchItem d;
        d.kind = BatchItem::Kind::Declare;
        d.variable = st[i].text;
        size_t ty = NextSolid(st, i + 1);
        if (ty < st.size() && IsWord(st[ty], "AS")) ty = NextSolid(st, ty + 1);
        size_t k = ty, equals = st.size();
        int dd = 0;
        for (; k < st.size(); ++k) {
            if (IsSym(st[k], "(")) ++dd;
            if (IsSym(st[k], ")")) --dd;
            if (dd == 0 && IsSym(st[k], "=") && equals == st.size()) equals = k;
            if (dd == 0 && IsSym(st[k], ",")) break;
        }
        d.typeName = DeclaredType(st, ty, std::min(equals, k));
        items.push_back(d);
        if (equals < k) {
            if (!IsScalarType(d.typeName) || NextSolid(st, equals + 1) >= k)
                throw EDatabaseError("Incorrect syntax near '='.", 102);
            const std::vector<Token> value(st.begin() + static_cast<long>(equals) + 1,
                                           st.begin() + static_cast<long>(k));
            BatchItem assign;
            assign.kind = BatchItem::Kind::Sql;
            assign.assigned = {d.variable};
            assign.text = "SELECT " + TranslateTokens(value, tableVars) + " AS \"" + d.variable + "\"";
            items.push_back(std::move(assign));
        }
        if (k >= st.size()) break;
        i = k + 1;
    }
}

// A SET statement st whose SET is at f: an option (SET NOCOUNT ON) or an assignment SET @v = expr,
// which becomes SELECT expr AS "@v" (the backend assigns it). False for any other form.
bool SetItem(const std::vector<Token>& st, size_t f, const std::set<std::string>& tableVars,
             BatchItem& item) {
    size_t n = NextSolid(st, f + 1);
    if (n < st.size() && st[n].kind == Token::Kind::Word) {
        item.kind = BatchItem::Kind::SetOption;
        item.text = Join(st);
        return true;
    }
    if (n < st.size() && st[n].kind == Token::Kind::Variable) {
        size_t eq = NextSolid(st, n + 1);
        if (eq < st.size() && IsSym(st[eq], "=")) {
            std::vector<Token> expr(st.begin() + static_cast<long>(eq) + 1, st.end());
            item.kind = BatchItem::Kind::Sql;
            item.assigned = {st[n].text};
            item.text = "SELECT " + TranslateTokens(expr, tableVars) + " AS \"" + st[n].text + "\"";
            return true;
        }
    }
    return false;
}

// A statement st (its first word at f) whose SELECT, outside parentheses, assigns a variable with
// each item of its select list (SELECT @a = x, @b = y FROM ...): the variables in the list's order,
// st then written as the query of their values (SELECT x AS "@a", y AS "@b" FROM ...). Nothing,
// and st as it is, for any other statement.
std::vector<std::string> AssignedBySelect(std::vector<Token>& st, size_t f) {
    if (!IsWord(st[f], "SELECT") && !IsWord(st[f], "WITH")) return {};
    const std::vector<size_t> match = MatchParens(st);
    const size_t select =
        FindAtTopLevel(st, match, f, st.size(), [](const Token& w) { return IsWord(w, "SELECT"); });
    if (select >= st.size()) return {};
    size_t from = NextSolid(st, select + 1);
    if (from < st.size() && (IsWord(st[from], "DISTINCT") || IsWord(st[from], "ALL")))
        from = NextSolid(st, from + 1);
    if (from < st.size() && IsWord(st[from], "TOP")) {
        from = NextSolid(st, from + 1);
        if (from < st.size() && IsSym(st[from], "(") && match[from] < st.size()) from = match[from];
        from = NextSolid(st, from + 1);
    }
    const size_t end = FindAtTopLevel(st, match, from, st.size(), [](const Token& w) {
        static const char* const words[] = {"FROM",  "WHERE",  "GROUP",     "HAVING", "ORDER",
                                            "UNION", "EXCEPT", "INTERSECT", "OPTION"};
        return std::any_of(std::begin(words), std::end(words),
                           [&](const char* word) { return IsWord(w, word); });
    });
    struct Item {
        size_t variable, after; // the variable, and the end of its value
    };
    std::vector<Item> items;
    for (size_t at = from; at < end;) {
        const size_t to = FindAtTopLevel(st, match, at, end, [](const Token& w) { return IsSym(w, ","); });
        const size_t variable = NextSolid(st, at);
        const size_t equals = variable < to ? NextSolid(st, variable + 1) : to;
        if (equals >= to || st[variable].kind != Token::Kind::Variable || !IsSym(st[equals], "=")) return {};
        size_t after = to;
        while (after > equals + 1 && st[after - 1].kind == Token::Kind::Space)
            --after;
        items.push_back({variable, after});
        at = to + 1;
    }
    if (items.empty()) return {};
    std::vector<std::string> variables;
    std::vector<Token> out;
    out.reserve(st.size() + 3 * items.size());
    auto item = items.begin();
    for (size_t i = 0; i < st.size(); ++i) {
        if (item != items.end() && i == item->variable) {
            variables.push_back(st[i].text);
            i = NextSolid(st, NextSolid(st, i + 1) + 1) - 1; // the "=" and the blank after it go with it
            continue;
        }
        out.push_back(std::move(st[i]));
        if (item != items.end() && i + 1 == item->after) {
            out.push_back({Token::Kind::Space, " "});
            out.push_back({Token::Kind::Word, "AS"});
            out.push_back({Token::Kind::Space, " "});
            out.push_back({Token::Kind::QIdent, "\"" + variables.back() + "\""});
            ++item;
        }
    }
    st = std::move(out);
    return variables;
}

// The Exec item of an EXEC statement st whose EXEC is at f: the procedure's name without owner or
// brackets, and each argument translated.
BatchItem ExecItem(const std::vector<Token>& st, size_t f) {
    BatchItem item;
    item.kind = BatchItem::Kind::Exec;
    size_t n = NextSolid(st, f + 1);
    // EXEC @status = procedure ...: the variable that takes the procedure's return status.
    if (n < st.size() && !st[n].text.empty() && st[n].text[0] == '@') {
        const size_t equals = NextSolid(st, n + 1);
        if (equals < st.size() && IsSym(st[equals], "=")) {
            item.variable = st[n].text;
            n = NextSolid(st, equals + 1);
        }
    }
    size_t k = n;
    std::string name;
    while (k < st.size() &&
           (st[k].kind == Token::Kind::Word || st[k].kind == Token::Kind::QIdent || IsSym(st[k], "."))) {
        name += st[k].text;
        ++k;
    }
    if (name.empty()) throw EDatabaseError("Incorrect syntax near 'EXEC'.", 102);
    size_t dot = name.rfind('.');
    item.procedure = dot == std::string::npos ? name : name.substr(dot + 1);
    if (item.procedure.size() >= 2 && item.procedure.front() == '[')
        item.procedure = item.procedure.substr(1, item.procedure.size() - 2);
    size_t argStart = k;
    int dd = 0;
    for (size_t a = k; a <= st.size(); ++a) {
        if (a < st.size()) {
            if (IsSym(st[a], "(")) ++dd;
            if (IsSym(st[a], ")")) --dd;
        }
        if (a == st.size() || (dd == 0 && IsSym(st[a], ","))) {
            std::string arg = rtl::Trim(Join(st, argStart, a));
            if (!arg.empty()) item.arguments.push_back(TranslateStatement(arg));
            argStart = a + 1;
        }
    }
    return item;
}

// The tokens with each SCOPE_IDENTITY() replaced by the variable the backend keeps the batch's
// identity in (kScopeIdentity); `reads` tells whether there was one.
std::vector<Token> WithScopeIdentityRead(std::vector<Token> t, bool& reads) {
    std::vector<Token> out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (IsWord(t[i], "SCOPE_IDENTITY")) {
            const size_t open = NextSolid(t, i + 1);
            const size_t close = open < t.size() && IsSym(t[open], "(") ? NextSolid(t, open + 1) : t.size();
            if (close < t.size() && IsSym(t[close], ")")) {
                out.push_back({Token::Kind::Variable, std::string("@") + kScopeIdentity});
                reads = true;
                i = close;
                continue;
            }
        }
        out.push_back(std::move(t[i]));
    }
    return out;
}

// The table an INSERT statement st whose first word is at f writes, unquoted, without its schema's
// name; "" for any other statement.
std::string InsertedTable(const std::vector<Token>& st, size_t f) {
    if (!IsWord(st[f], "INSERT")) return "";
    size_t k = NextSolid(st, f + 1);
    if (k < st.size() && IsWord(st[k], "INTO")) k = NextSolid(st, k + 1);
    std::string table;
    while (k < st.size() && IsName(st[k])) {
        table = Unquoted(st[k].text);
        const size_t dot = NextSolid(st, k + 1);
        if (dot >= st.size() || !IsSym(st[dot], ".")) break;
        k = NextSolid(st, dot + 1);
    }
    return table;
}

} // namespace

} // namespace data::sqlite::dialect

namespace data::sqlite {

using namespace dialect;

bool IsTableVariableType(const std::string& typeName) {
    return !IsScalarType(typeName);
}

std::string AssignedInType(const std::string& assignment, const std::vector<std::string>& variables,
                           const std::vector<std::string>& types) {
    std::string list;
    for (size_t i = 0; i < variables.size(); ++i) {
        const std::string column = "\"" + variables[i] + "\"";
        const std::string& type = i < types.size() ? types[i] : std::string();
        // The type alone, without an initial value after it; a character type declared without a
        // length holds one character (a CAST's holds 30).
        std::string declared = rtl::Trim(std::string_view(type).substr(0, type.find('=')));
        const std::string upper = rtl::UpperCase(declared);
        if (upper == "VARCHAR" || upper == "NVARCHAR" || upper == "CHAR" || upper == "NCHAR")
            declared += "(1)";
        list += (i > 0 ? ", " : "") +
                (declared.empty() ? column : "kl_convert(" + Literal(declared) + ", " + column + ")") +
                " AS " + column;
    }
    return "SELECT " + list + " FROM (" + assignment + ")";
}

bool IsBatch(std::string_view tsql) {
    const std::vector<Token> tokens = Tokenize(tsql);
    const size_t first = NextSolid(tokens, 0);
    if (first < tokens.size() &&
        (IsWord(tokens[first], "DECLARE") || IsWord(tokens[first], "SET") || IsWord(tokens[first], "EXEC") ||
         IsWord(tokens[first], "EXECUTE") || IsWord(tokens[first], "BEGIN") ||
         IsWord(tokens[first], "COMMIT") || IsWord(tokens[first], "ROLLBACK")))
        return true;
    for (size_t i = first; i < tokens.size(); ++i)
        if (IsSym(tokens[i], ";") && NextSolid(tokens, i + 1) < tokens.size()) return true;
    return false;
}

std::vector<BatchItem> SplitBatch(std::string_view tsql) {
    bool readsIdentity = false;
    std::vector<Token> tokens = WithScopeIdentityRead(Tokenize(tsql), readsIdentity);
    std::vector<std::pair<size_t, size_t>> ranges = StatementRanges(tokens);
    std::set<std::string> tableVars = TableVariables(tokens, ranges);
    std::vector<BatchItem> items;
    for (auto [b, e] : ranges) {
        std::vector<Token> st(tokens.begin() + static_cast<long>(b), tokens.begin() + static_cast<long>(e));
        size_t f = NextSolid(st, 0);
        if (f >= st.size()) continue;
        BatchItem item;
        if (IsWord(st[f], "DECLARE")) {
            AppendDeclareItems(st, f, tableVars, items);
            continue;
        }
        if (IsWord(st[f], "SET") && SetItem(st, f, tableVars, item)) {
            items.push_back(item);
            continue;
        }
        if (IsWord(st[f], "EXEC") || IsWord(st[f], "EXECUTE")) {
            items.push_back(ExecItem(st, f));
            continue;
        }
        if (IsWord(st[f], "BEGIN") || IsWord(st[f], "COMMIT") || IsWord(st[f], "ROLLBACK")) {
            item.kind = BatchItem::Kind::Transaction;
            item.text = rtl::UpperCase(st[f].text);
            size_t k = NextSolid(st, f + 1);
            if (k < st.size() &&
                (IsWord(st[k], "TRAN") || IsWord(st[k], "TRANSACTION") || IsWord(st[k], "WORK")))
                k = NextSolid(st, k + 1);
            if (k < st.size() && !IsSym(st[k], ";")) item.arguments.push_back(Unquoted(st[k].text));
            items.push_back(item);
            continue;
        }
        item.kind = BatchItem::Kind::Sql;
        if (readsIdentity) item.inserted = InsertedTable(st, f);
        item.assigned = AssignedBySelect(st, f);
        item.text = TranslateTokens(st, tableVars);
        items.push_back(item);
    }
    return items;
}

} // namespace data::sqlite
