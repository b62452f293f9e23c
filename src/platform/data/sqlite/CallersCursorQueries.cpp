#include "platform/data/DataError.h"
#include "platform/data/sqlite/Accepted.h"
#include "platform/data/sqlite/CallersCursor.h"
#include "platform/rtl/Strings.h"

namespace data::sqlite::reader {

using sql::TokenKind;

namespace {

// The tables and derived tables an item of FROM joins.
size_t TablesOf(const TableRef& ref) {
    return ref.kind == TableRef::Kind::Join ? TablesOf(*ref.left) + TablesOf(*ref.right) : 1;
}

} // namespace

bool Cursor::StartsQuery() const {
    return Word("SELECT") || Word("WITH");
}

QueryPtr Cursor::QueryExpression() {
    Deeper deeper(*this);
    auto query = std::make_unique<Query>();
    query->range.begin = at_;
    if (Word("WITH")) With(*query);
    query->cores.push_back(Core());
    for (;;) {
        if (Word("UNION")) {
            Next();
            const bool all = Word("ALL");
            if (all) Next();
            query->ops.push_back(all ? Query::SetOp::UnionAll : Query::SetOp::Union);
        } else if (Word("EXCEPT") || Word("INTERSECT")) {
            query->ops.push_back(Word("EXCEPT") ? Query::SetOp::Except : Query::SetOp::Intersect);
            Next();
        } else {
            break;
        }
        query->cores.push_back(Core());
    }
    if (Word("ORDER")) OrderBy(query->orderBy, query->descending);
    Option(query->option);
    query->range.end = end_;
    return query;
}

// (name, name, ...)
std::vector<std::string> Cursor::NameList() {
    std::vector<std::string> names;
    Expect("(");
    do {
        if (!names.empty()) Next(); // ,
        names.push_back(Name());
    } while (Symbol(","));
    Expect(")");
    return names;
}

// OPTION (...), which the recursion's limit reads (RecursionLimit.h).
void Cursor::Option(TokenRange& option) {
    if (!Word("OPTION") || !NextIs("(")) return;
    option.begin = at_;
    Next(); // OPTION
    Next(); // (
    SkipBalanced();
    option.end = end_;
}

void Cursor::With(Query& query) {
    Next(); // WITH
    if (Word("RECURSIVE")) RefuseHere();
    for (;;) {
        Cte cte;
        cte.range.begin = at_;
        cte.name = Name();
        if (Symbol("(")) cte.columns = NameList();
        Expect("AS");
        Expect("(");
        cte.query = QueryExpression();
        Expect(")");
        cte.range.end = end_;
        query.with.push_back(std::move(cte));
        if (!Symbol(",")) break;
        Next();
    }
    if (!Word("SELECT") && !Word("INSERT") && !Word("UPDATE") && !Word("DELETE")) Fail();
}

SelectCore Cursor::Core() {
    SelectCore core;
    core.range.begin = at_;
    Expect("SELECT");
    if (Word("ALL")) {
        Next();
    } else if (Word("DISTINCT")) {
        core.distinct = true;
        Next();
    }
    if (Word("TOP")) Top(core.top, true);
    SelectList(core);
    if (Word("FROM")) {
        Next();
        core.from = FromList();
        // SQLite joins 64 tables at most in one query.
        size_t tables = 0;
        for (const TableRefPtr& ref : core.from)
            tables += TablesOf(*ref);
        if (tables > kMostJoinedTables)
            accepted::RefuseConstruct("A query of more than " + std::to_string(kMostJoinedTables) +
                                      " tables");
    }
    if (Word("WHERE")) {
        Next();
        core.where = Expression();
    }
    if (Word("GROUP")) {
        Next();
        Expect("BY");
        if (Word("ALL")) RefuseHere();
        core.groupBy.push_back(Expression());
        while (Symbol(",")) {
            Next();
            core.groupBy.push_back(Expression());
        }
        if (Word("WITH")) RefuseHere();
    }
    if (Word("HAVING")) {
        Next();
        core.having = Expression();
    }
    core.range.end = end_;
    return core;
}

// TOP n or TOP (n); PERCENT and WITH TIES are refused (the engine has no form of them).
void Cursor::Top(ExprPtr& top, bool select) {
    Next(); // TOP
    if (Symbol("(")) {
        top = Parenthesised();
    } else {
        // Without parentheses only a SELECT's number written in the text (TOP @n: a syntax error).
        if (!select || AtEnd() || Current().kind != TokenKind::Number) Fail();
        top = Primary();
    }
    if (Word("PERCENT")) accepted::RefuseConstruct("TOP ... PERCENT");
    if (Word("WITH") && WordAhead(1, "TIES")) accepted::RefuseConstruct("TOP ... WITH TIES");
    // A number of rows written in the text is a whole number of 0 or more (one the text computes is
    // judged when the statement runs: CallersText.h).
    const Expr* count = top.get();
    bool negative = false;
    while (count->kind == Expr::Kind::Parenthesis || (count->kind == Expr::Kind::Unary && count->op != "~")) {
        negative = negative != (count->kind == Expr::Kind::Unary && count->op == "-");
        count = count->args[0].get();
    }
    if (count->kind != Expr::Kind::Literal || count->type.base == SqlType::Base::VarChar ||
        count->type.base == SqlType::Base::NVarChar)
        return;
    if (count->text.find_first_not_of("0123456789") != std::string::npos)
        throw EDatabaseError(
            "The number of rows provided for a TOP or FETCH clauses row count parameter must be an integer.",
            1060);
    if (negative && count->text.find_first_not_of('0') != std::string::npos)
        throw EDatabaseError("A TOP N or FETCH rows count value may not be negative.", 127);
}

void Cursor::SelectList(SelectCore& core) {
    do {
        if (!core.items.empty()) Next(); // ,
        SelectItem item;
        item.range.begin = at_;
        const bool named =
            !AtEnd() && (Current().kind == TokenKind::QuotedName || Current().kind == TokenKind::String ||
                         (Current().kind == TokenKind::Word && !IsReserved(Current().text)));
        if (!AtEnd() && Current().kind == TokenKind::Variable && NextIs("=")) {
            item.variable = Current().text;
            Next();
            Next();
        } else if (named && NextIs("=")) {
            // alias = expression
            item.aliasFirst = true;
            item.alias = Current().kind == TokenKind::String
                             ? Current().text.substr(1, Current().text.size() - 2)
                             : Name();
            if (Current().kind == TokenKind::String) Next();
            Next(); // =
        } else if (Symbol("*")) {
            const size_t star = at_;
            Next();
            item.expr = Close(Make(Expr::Kind::Star, star));
        }
        if (!item.expr) item.expr = Expression();
        if (item.alias.empty() && item.variable.empty() && item.expr->kind != Expr::Kind::Star) {
            const bool as = Word("AS");
            if (as) Next();
            if (!AtEnd() && Current().kind == TokenKind::String) {
                item.alias = Current().text.substr(1, Current().text.size() - 2);
                Next();
            } else if (!AtEnd() && (Current().kind == TokenKind::QuotedName ||
                                    (Current().kind == TokenKind::Word && !IsReserved(Current().text)))) {
                item.alias = Name();
            } else if (as) {
                Fail();
            }
        }
        item.range.end = end_;
        core.items.push_back(std::move(item));
    } while (Symbol(","));
    if (Word("INTO")) RefuseHere();
}

std::vector<TableRefPtr> Cursor::FromList() {
    std::vector<TableRefPtr> from;
    from.push_back(TableSource());
    while (Symbol(",")) {
        Next();
        from.push_back(TableSource());
    }
    return from;
}

// Joins nest each in the next, as operators do.
TableRefPtr Cursor::TableSource() {
    Deeper chain(*this, 0);
    TableRefPtr left = TablePrimary();
    for (;;) {
        TableRef::Join join = TableRef::Join::Inner;
        if (Word("JOIN")) {
        } else if (Word("INNER")) {
            Next();
        } else if (Word("LEFT") || Word("RIGHT") || Word("FULL")) {
            join = Word("LEFT")    ? TableRef::Join::Left
                   : Word("RIGHT") ? TableRef::Join::Right
                                   : TableRef::Join::Full;
            Next();
            if (Word("OUTER")) Next();
        } else if (Word("CROSS")) {
            join = TableRef::Join::Cross;
            Next();
        } else {
            return left;
        }
        if (!Word("JOIN")) Fail();
        Next();
        chain.More();
        auto joined = std::make_unique<TableRef>();
        joined->kind = TableRef::Kind::Join;
        joined->join = join;
        joined->range.begin = left->range.begin;
        joined->left = std::move(left);
        joined->right = TablePrimary();
        if (join != TableRef::Join::Cross) {
            Expect("ON");
            joined->on = Expression();
        }
        joined->range.end = end_;
        left = std::move(joined);
    }
}

TableRefPtr Cursor::TablePrimary() {
    Deeper deeper(*this);
    auto table = std::make_unique<TableRef>();
    table->range.begin = at_;
    if (Symbol("(")) {
        Next();
        if (StartsQuery()) {
            table->kind = TableRef::Kind::Derived;
            table->derived = QueryExpression();
            Expect(")");
            TableAlias(*table);
            // A derived table has a name: without one the text ends wrongly at its ')'.
            if (table->alias.empty()) throw EDatabaseError("Incorrect syntax near ')'.", 102);
            // Its columns named after its name (AS d (x, y)), which the engine's text cannot write.
            if (Symbol("(")) accepted::RefuseConstruct("A derived table's list of column names");
        } else {
            TableRefPtr inner = TableSource();
            Expect(")");
            inner->range.begin = table->range.begin;
            inner->range.end = end_;
            return inner;
        }
    } else {
        if (!AtEnd() && Current().kind == TokenKind::Variable) RefuseHere();
        std::vector<std::string> parts{Name()};
        while (Symbol(".")) {
            Next();
            parts.push_back(Name());
        }
        if (Symbol("(")) accepted::RefuseFunction(parts.back());
        if (parts.size() > 2) accepted::RefuseConstruct("A name of another database (" + parts.front() + ")");
        table->name = parts.back();
        if (parts.size() == 2) table->schema = parts.front();
        CheckObjectName(table->schema, table->name, Statement::Kind::Select);
        TableAlias(*table);
        Hints();
    }
    table->range.end = end_;
    return table;
}

void Cursor::TableAlias(TableRef& table) {
    const bool as = Word("AS");
    if (as) Next();
    if (!AtEnd() && (Current().kind == TokenKind::QuotedName ||
                     (Current().kind == TokenKind::Word && !IsReserved(Current().text))))
        table.alias = Name();
    else if (as)
        Fail();
}

// The table hints WITH (NOLOCK, ...) or (NOLOCK), which the engine's translation drops.
void Cursor::Hints() {
    const bool with = Word("WITH") && NextIs("(");
    if (!with && !(Symbol("(") && Ahead(1) < t_.size() && t_[Ahead(1)].kind == TokenKind::Word)) return;
    if (with) Next();
    Next(); // (
    SkipBalanced();
}

void Cursor::OrderBy(std::vector<ExprPtr>& order, std::vector<bool>& descending) {
    Next(); // ORDER
    Expect("BY");
    do {
        if (!order.empty()) Next(); // ,
        order.push_back(Expression());
        const bool desc = Word("DESC");
        if (desc || Word("ASC")) Next();
        descending.push_back(desc);
    } while (Symbol(","));
    if (Word("OFFSET")) RefuseHere();
}

// Past the ")" that closes the parenthesis the cursor stands after.
void Cursor::SkipBalanced() {
    size_t open = 1;
    while (!AtEnd()) {
        if (Symbol("(")) {
            if (++open > kMaxReadDepth) NestedTooDeeply();
        } else if (Symbol(")") && --open == 0) {
            Next();
            return;
        }
        Next();
    }
    Fail();
}

} // namespace data::sqlite::reader
