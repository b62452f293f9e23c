#include "platform/data/sqlite/CallersText.h"

#include "platform/data/DataError.h"
#include "platform/data/sqlite/Accepted.h"
#include "platform/data/sqlite/CallersReader.h"
#include "platform/data/sqlite/CallersTables.h"
#include "platform/data/sqlite/SqliteArithmetic.h"
#include "platform/data/sqlite/SqliteCallbacks.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <vector>

namespace data::sqlite {

using namespace reader;

namespace {

// The numbers of rows kl_row_count judges.
constexpr int kTopRows = 0;
constexpr int kOffsetRows = 1;

constexpr const char* kSeveralRows = "Subquery returned more than 1 value. This is not permitted when the "
                                     "subquery follows =, !=, <, <= , >, >= "
                                     "or when the subquery is used as an expression.";

// The text as it is written again: each token's text (or its replacement), with what goes before
// and after it. The typing's edits (CallersTypes.h) stand around a token; the reader's go inside
// them, nearest the token.
struct Edits {
    Edits(const Read& read, const types::TextEdits* typing)
        : read(read), before(read.tokens.size()), text(read.tokens.size()), after(read.tokens.size()) {
        for (size_t i = 0; i < read.tokens.size(); ++i)
            text[i] = read.tokens[i].text;
        if (typing == nullptr) return;
        for (const auto& [token, what] : typing->before)
            if (token < before.size()) before[token] = what;
        for (const auto& [token, what] : typing->instead)
            if (token < text.size()) text[token] = what;
        for (const auto& [token, what] : typing->after)
            if (token < after.size()) after[token] = what;
        for (const types::Hoist& h : typing->hoists)
            if (h.range.begin < h.range.end && h.range.end <= text.size() && h.at < text.size())
                hoists.push_back(h);
        for (const types::Move& m : typing->moves)
            if (m.range.begin < m.range.end && m.range.end <= m.to && m.to < text.size()) moves.push_back(m);
        for (const types::Separate& q : typing->separates)
            if (q.range.begin < q.range.end && q.range.end <= text.size()) separates.push_back(q);
    }
    // The text; each hoisted subquery written as a common table expression of its statement, and in
    // its place as a query of it.
    std::string Written() const {
        if (hoists.empty()) return Write(0, text.size(), nullptr, nullptr, {});
        std::map<size_t, std::pair<bool, std::string>> expressions; // by the token they go at
        for (const types::Hoist& h : hoists) {
            auto& [first, list] = expressions[h.at];
            first = h.first;
            list += (list.empty() ? "" : ", ") + h.name + " AS (" +
                    Write(h.range.begin, h.range.end, &h, nullptr, {}) + ")";
        }
        return Write(0, text.size(), nullptr, nullptr, expressions);
    }
    // The tokens [from, to) written: a hoisted subquery other than `self` as a query of it, a moved
    // range other than `moved` after the token it goes after, the common table expressions of a
    // statement before its first token ("WITH ...") or after its last one (", ...").
    std::string Write(size_t from, size_t to, const types::Hoist* self, const types::Move* moved,
                      const std::map<size_t, std::pair<bool, std::string>>& expressions,
                      const types::Separate* separate = nullptr) const {
        std::string out = moved ? moved->opening : "";
        for (size_t i = from; i < to; ++i) {
            const auto inner = std::find_if(hoists.begin(), hoists.end(), [&](const types::Hoist& h) {
                return &h != self && h.range.begin == i;
            });
            if (inner != hoists.end()) {
                out += "SELECT * FROM " + inner->name;
                i = inner->range.end - 1;
                continue;
            }
            if (const types::Separate* q = SeparateAt(i, to, separate)) {
                out += "SELECT v0 FROM kl_separate_query((" +
                       Write(q->range.begin, q->range.end, nullptr, nullptr, {}, q) + ")";
                for (const auto& places : q->parameters)
                    out += ", " + Argument(places.front(), separate);
                out += ")";
                i = q->range.end - 1;
                continue;
            }
            // What stands before the token outside the ranges that start there is written where it
            // stood; the outermost of those ranges goes after its token.
            const bool starts = moved != nullptr && i == moved->range.begin;
            if (const types::Move* m = OutermostMove(i, to, moved)) {
                if (!starts) out += before[i];
                i = m->range.end - 1;
                continue;
            }
            const auto listed = expressions.find(i);
            if (listed != expressions.end() && listed->second.first)
                out += "WITH " + listed->second.second + " ";
            out += starts ? "" : before[i];
            // A value a query written as a statement of its own reads outside itself: its parameter.
            if (const auto [value, place] = OuterValue(i, separate); place != nullptr) {
                out += "kl_outer(" + std::to_string(value) + ")";
                i = place->end - 1;
            } else {
                out += text[i];
            }
            for (const types::Move& m : moves)
                if (m.to == i) out += m.lead + Write(m.range.begin, m.range.end, nullptr, &m, {}, separate);
            out += after[i];
            if (listed != expressions.end() && !listed->second.first) out += ", " + listed->second.second;
        }
        return out;
    }
    // The subquery written as a statement of its own that starts at a token, within `to`, other than
    // `self`, or nullptr.
    const types::Separate* SeparateAt(size_t token, size_t to, const types::Separate* self) const {
        for (const types::Separate& q : separates)
            if (&q != self && q.range.begin == token && q.range.end <= to) return &q;
        return nullptr;
    }
    // Which of the values `separate` reads outside itself (from 1) is read at a place that starts at a
    // token, and that place; {0, nullptr} for none.
    static std::pair<size_t, const TokenRange*> OuterValue(size_t token, const types::Separate* separate) {
        if (separate == nullptr) return {0, nullptr};
        for (size_t n = 0; n < separate->parameters.size(); ++n)
            for (const TokenRange& place : separate->parameters[n])
                if (place.begin == token && place.end > token) return {n + 1, &place};
        return {0, nullptr};
    }
    // A value a subquery written as a statement of its own reads, as its call's argument: the
    // parameter of `separate` (the statement it stands in) that it is, or its tokens.
    std::string Argument(TokenRange place, const types::Separate* separate) const {
        if (const auto [value, outer] = OuterValue(place.begin, separate); outer != nullptr)
            return "kl_outer(" + std::to_string(value) + ")";
        std::string out;
        for (size_t i = place.begin; i < place.end; ++i)
            out += text[i];
        return out;
    }
    // The widest range other than `self` that starts at a token and ends by `to`, or nullptr.
    const types::Move* OutermostMove(size_t token, size_t to, const types::Move* self) const {
        const types::Move* outermost = nullptr;
        for (const types::Move& m : moves)
            if (&m != self && m.range.begin == token && m.range.end <= to &&
                (outermost == nullptr || m.range.end > outermost->range.end))
                outermost = &m;
        return outermost;
    }
    void Drop(TokenRange range) {
        for (size_t i = range.begin; i < range.end; ++i)
            text[i].clear();
    }
    // Nearest the token: within the innermost range that starts there, which takes it along.
    void Before(size_t token, const std::string& what) {
        types::Move* innermost = nullptr;
        for (types::Move& m : moves)
            if (m.range.begin == token && (innermost == nullptr || m.range.end < innermost->range.end))
                innermost = &m;
        (innermost ? innermost->opening : before[token]) += what;
    }
    // Before the token and before every edit there, for one that closes after them all (After).
    void Outside(size_t token, const std::string& what) { before[token].insert(0, what); }
    void After(size_t token, const std::string& what) { after[token] += what; }
    void Apply(const TokenEdit& edit) {
        if (edit.where == TokenEdit::Where::Instead)
            text[edit.token] = edit.text;
        else if (edit.where == TokenEdit::Where::Before)
            Before(edit.token, edit.text);
        else
            After(edit.token, edit.text);
    }

    const Read& read;
    std::vector<std::string> before;
    std::vector<std::string> text;
    std::vector<std::string> after;
    std::vector<types::Hoist> hoists;
    std::vector<types::Move> moves;
    std::vector<types::Separate> separates;
};

bool IsAggregate(const Expr& e) {
    if (e.kind != Expr::Kind::Call || e.over || !e.qualifier.empty()) return false;
    const accepted::Function* f = accepted::FindFunction(e.name);
    return f != nullptr && f->family == accepted::Function::Family::Aggregate;
}

// The first argument of DATEADD, DATEDIFF and DATEPART names a part of a date, not a column.
bool TakesDatePart(const Expr& e) {
    return e.kind == Expr::Kind::Call && e.qualifier.empty() &&
           (e.name == "DATEADD" || e.name == "DATEDIFF" || e.name == "DATEPART");
}

// Whether an expression holds an aggregate of its own query (not one of a subquery).
bool HoldsAggregate(const Expr& e) {
    if (IsAggregate(e)) return true;
    return std::any_of(e.args.begin(), e.args.end(),
                       [](const ExprPtr& a) { return a && HoldsAggregate(*a); });
}

bool IsWindowed(const Expr& e) {
    return e.kind == Expr::Kind::Call && e.over != nullptr;
}

// The first call of an expression (not one of a subquery, nor one of an OVER clause) that `is` is.
const Expr* FindCall(const Expr& e, bool (*is)(const Expr&)) {
    if (is(e)) return &e;
    for (const ExprPtr& a : e.args)
        if (const Expr* found = a ? FindCall(*a, is) : nullptr) return found;
    return nullptr;
}

bool HoldsSubquery(const Expr& e) {
    return e.subquery != nullptr ||
           std::any_of(e.args.begin(), e.args.end(), [](const ExprPtr& a) { return a && HoldsSubquery(*a); });
}

// An aggregate or a windowed function of another one's argument, or a subquery of an aggregate's,
// refused as SQL Server refuses them (SUM(MAX(x)), MAX(LAG(x) OVER (...)), SUM((SELECT 1))).
void CheckAggregateArguments(const Expr& e) {
    if (IsAggregate(e) || IsWindowed(e))
        for (const ExprPtr& a : e.args) {
            if (!a) continue;
            if (FindCall(*a, IsWindowed))
                throw EDatabaseError("Windowed functions cannot be used in the context of another windowed "
                                     "function or aggregate.",
                                     4109);
            if (IsAggregate(e) && (FindCall(*a, IsAggregate) || HoldsSubquery(*a)))
                throw EDatabaseError("Cannot perform an aggregate function on an expression containing an "
                                     "aggregate or a subquery.",
                                     130);
        }
    for (const ExprPtr& a : e.args)
        if (a) CheckAggregateArguments(*a);
}

// Aggregates and windowed functions where SQL Server takes them: an aggregate in no WHERE, a
// windowed function in no WHERE, GROUP BY or HAVING, neither within another's argument.
void CheckAggregatePlaces(const SelectCore& core) {
    const auto windowedIn = [](const Expr* e) {
        if (e != nullptr && FindCall(*e, IsWindowed))
            throw EDatabaseError("Windowed functions can only appear in the SELECT or ORDER BY clauses.",
                                 4108);
    };
    windowedIn(core.where.get());
    windowedIn(core.having.get());
    for (const ExprPtr& key : core.groupBy)
        windowedIn(key.get());
    if (core.where && FindCall(*core.where, IsAggregate))
        throw EDatabaseError(
            "An aggregate may not appear in the WHERE clause unless it is in a subquery contained "
            "in a HAVING clause or a select list, and the column being aggregated is an outer "
            "reference.",
            147);
    for (const SelectItem& item : core.items)
        CheckAggregateArguments(*item.expr);
    if (core.having) CheckAggregateArguments(*core.having);
}

// An expression written again without blanks and in capitals, to tell it from another.
std::string Shape(const Read& read, const Expr& e) {
    std::string out;
    for (size_t i = e.range.begin; i < e.range.end; ++i)
        if (read.tokens[i].Solid()) out += read.tokens[i].text;
    return rtl::UpperCase(out);
}

struct Grouping {
    const Read& read;
    const SelectCore& core;
    std::vector<std::string> shapes; // of the GROUP BY expressions
    std::string table;               // the name an unqualified column is told with (none when empty)
};

// Whether a qualifier names a table of the core's FROM (a column qualified otherwise is one of an
// outer query).
bool NamesOwnTable(const TableRef& t, const std::string& qualifier) {
    if (t.kind == TableRef::Kind::Join)
        return NamesOwnTable(*t.left, qualifier) || NamesOwnTable(*t.right, qualifier);
    return rtl::SameText(t.alias, qualifier) || (t.alias.empty() && rtl::SameText(t.name, qualifier));
}

bool IsOwnColumn(const SelectCore& core, const Expr& column) {
    if (core.from.empty()) return false;
    if (column.qualifier.empty()) return true;
    return std::any_of(core.from.begin(), core.from.end(),
                       [&](const TableRefPtr& t) { return NamesOwnTable(*t, column.qualifier); });
}

bool GroupedColumn(const Grouping& g, const Expr& column) {
    for (const ExprPtr& key : g.core.groupBy)
        if (key->kind == Expr::Kind::Column && rtl::SameText(key->name, column.name) &&
            (key->qualifier.empty() || column.qualifier.empty() ||
             rtl::SameText(key->qualifier, column.qualifier)))
            return true;
    return false;
}

// Refuses a column of the core outside every aggregate and every expression of its GROUP BY.
void CheckGrouped(const Grouping& g, const Expr& e, const char* clause) {
    if (IsAggregate(e) || e.kind == Expr::Kind::Subquery || e.kind == Expr::Kind::Exists) return;
    if (!g.shapes.empty() && std::find(g.shapes.begin(), g.shapes.end(), Shape(g.read, e)) != g.shapes.end())
        return;
    if (e.kind == Expr::Kind::Column && IsOwnColumn(g.core, e) && !GroupedColumn(g, e)) {
        const std::string& table = e.qualifier.empty() ? g.table : e.qualifier;
        const std::string name = table.empty() ? e.name : table + "." + e.name;
        throw EDatabaseError(
            "Column '" + name + "' is invalid in the " + clause +
                " because it is not contained in either an aggregate function or the GROUP BY "
                "clause.",
            std::string_view(clause) == "ORDER BY clause" ? 8127 : 8120);
    }
    for (size_t i = TakesDatePart(e) ? 1 : 0; i < e.args.size(); ++i)
        CheckGrouped(g, *e.args[i], clause);
}

// Whether an expression is a bare name that the select list gives a column: a GROUP BY key of that
// name SQL Server takes for a column of FROM only, an ORDER BY item for the select list's column.
bool NamesSelectItem(const SelectCore& core, const Expr& key) {
    return key.kind == Expr::Kind::Column && key.qualifier.empty() &&
           std::any_of(core.items.begin(), core.items.end(),
                       [&](const SelectItem& i) { return rtl::SameText(i.alias, key.name); });
}

// Whether the core groups or aggregates its rows, so that its columns are judged against its GROUP
// BY. A key that may be a name of the select list is told when the statement is prepared (below):
// the columns beside it are not judged here.
bool JudgesGrouping(const SelectCore& core) {
    // A HAVING without GROUP BY makes the rows one group.
    const bool aggregated = !core.groupBy.empty() || core.having ||
                            std::any_of(core.items.begin(), core.items.end(),
                                        [](const SelectItem& i) { return HoldsAggregate(*i.expr); });
    const bool aliased = std::any_of(core.groupBy.begin(), core.groupBy.end(),
                                     [&](const ExprPtr& key) { return NamesSelectItem(core, *key); });
    return aggregated && !aliased;
}

Grouping GroupingOf(const Read& read, const SelectCore& core) {
    Grouping g{read, core, {}, {}};
    for (const ExprPtr& key : core.groupBy)
        g.shapes.push_back(Shape(read, *key));
    return g;
}

void CheckGrouping(const Read& read, const SelectCore& core) {
    if (!JudgesGrouping(core)) return;
    const Grouping g = GroupingOf(read, core);
    for (const SelectItem& item : core.items) {
        if (item.expr->kind == Expr::Kind::Star)
            throw EDatabaseError(
                "Column '*' is invalid in the select list because it is not contained in either an "
                "aggregate function or the GROUP BY clause.",
                8120);
        CheckGrouped(g, *item.expr, "select list");
    }
    if (core.having) CheckGrouped(g, *core.having, "HAVING clause");
}

// Refuses an ORDER BY column of a grouped query outside every aggregate and every expression of its
// GROUP BY; a name or a position of the select list orders by that column. An unqualified column is
// told with the name of the one table of FROM, as SQL Server tells it.
void CheckOrderGrouping(const Read& read, const reader::Query& q) {
    if (q.cores.size() != 1 || !JudgesGrouping(q.cores.front())) return;
    const SelectCore& core = q.cores.front();
    Grouping g = GroupingOf(read, core);
    if (core.from.size() == 1 && core.from.front()->kind != TableRef::Kind::Join) {
        const TableRef& t = *core.from.front();
        g.table = t.alias.empty() ? t.name : t.alias;
    }
    for (const ExprPtr& e : q.orderBy)
        if (!NamesSelectItem(core, *e)) CheckGrouped(g, *e, "ORDER BY clause");
}

// Refuses the ORDER BY of a query that is part of another (a derived table, a subquery, a common
// table expression, a view) without TOP: the order of its rows is not one SQL Server keeps.
void CheckNestedOrder(const reader::Query& q) {
    if (q.orderBy.empty() ||
        std::any_of(q.cores.begin(), q.cores.end(), [](const SelectCore& c) { return c.top != nullptr; }))
        return;
    throw EDatabaseError("The ORDER BY clause is invalid in views, inline functions, derived tables, "
                         "subqueries, and common table expressions, unless TOP, OFFSET or FOR XML is "
                         "also specified.",
                         1033);
}

// A GROUP BY of a bare name that is an alias of the select list: SQL Server groups by a column of
// FROM of that name, where SQLite would take the alias. With one table in FROM the name is written
// with that table's, so that the engine finds the column or fails naming it.
void QualifyGroupedAliases(const SelectCore& core, Edits& edits) {
    if (core.from.size() != 1 || core.from.front()->kind != TableRef::Kind::Table) return;
    const TableRef& table = *core.from.front();
    for (const ExprPtr& key : core.groupBy)
        if (NamesSelectItem(core, *key))
            edits.Before(key->range.begin, EngineName(table.alias.empty() ? table.name : table.alias) + ".");
}

// Whether a query gives one row at most: one SELECT with an aggregate and no GROUP BY, or TOP 1.
bool OneRowAtMost(const Query& q) {
    if (q.cores.size() != 1) return false;
    const SelectCore& core = q.cores.front();
    if (core.top && core.top->kind == Expr::Kind::Literal && core.top->text == "1") return true;
    if (core.top && core.top->kind == Expr::Kind::Parenthesis &&
        core.top->args[0]->kind == Expr::Kind::Literal && core.top->args[0]->text == "1")
        return true;
    return core.groupBy.empty() && core.items.size() == 1 && HoldsAggregate(*core.items.front().expr);
}

// Whether an expression (its subqueries' select lists and conditions among it) reads one of the
// variables named (in small letters).
bool ReadsVariable(const Expr& e, const std::vector<std::string>& names) {
    if (e.kind == Expr::Kind::Variable &&
        std::find(names.begin(), names.end(), rtl::LowerCase(e.name)) != names.end())
        return true;
    const auto reads = [&](const ExprPtr& a) { return a && ReadsVariable(*a, names); };
    if (std::any_of(e.args.begin(), e.args.end(), reads)) return true;
    if (!e.subquery) return false;
    return std::any_of(e.subquery->cores.begin(), e.subquery->cores.end(), [&](const SelectCore& core) {
        return std::any_of(core.items.begin(), core.items.end(),
                           [&](const SelectItem& i) { return reads(i.expr); }) ||
               reads(core.where) || reads(core.having);
    });
}

// The names a query gives its columns: each item's alias, or the name of a column it is; "" for an
// item without a name (an expression without alias, a *).
std::vector<std::string> ColumnNames(const reader::Query& q) {
    std::vector<std::string> names;
    for (const SelectItem& item : q.cores.front().items)
        names.push_back(!item.alias.empty()                     ? item.alias
                        : item.expr->kind == Expr::Kind::Column ? item.expr->name
                                                                : std::string());
    return names;
}

// Refuses two columns of one name (letters of any case) among the columns of a derived table, a
// common table expression or a view, named `owner`; SQLite would take the first for both.
void CheckColumnNames(const std::vector<std::string>& names, const std::string& owner, bool view) {
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t k = 0; k < i && !names[i].empty(); ++k)
            if (rtl::SameText(names[i], names[k])) {
                if (view)
                    throw EDatabaseError("Column names in each view must be unique. Column name '" +
                                             names[i] + "' in view '" + owner +
                                             "' is specified more than once.",
                                         4506);
                throw EDatabaseError(
                    "The column '" + names[i] + "' was specified multiple times for '" + owner + "'.", 8156);
            }
}

// Refuses an ORDER BY item of a SELECT DISTINCT that is none of its select list's: a name or a
// position of the list, or an expression written as an item is.
void CheckDistinctOrder(const Read& read, const reader::Query& q) {
    if (q.cores.size() != 1 || !q.cores.front().distinct) return;
    const SelectCore& core = q.cores.front();
    for (const ExprPtr& o : q.orderBy) {
        if (o->kind == Expr::Kind::Literal || NamesSelectItem(core, *o)) continue;
        const std::string shape = Shape(read, *o);
        const bool listed = std::any_of(core.items.begin(), core.items.end(), [&](const SelectItem& item) {
            if (item.expr->kind == Expr::Kind::Star) return true; // its columns are not known here
            if (item.expr->kind == Expr::Kind::Column && o->kind == Expr::Kind::Column &&
                rtl::SameText(item.expr->name, o->name))
                return o->qualifier.empty() || item.expr->qualifier.empty() ||
                       rtl::SameText(o->qualifier, item.expr->qualifier);
            return Shape(read, *item.expr) == shape;
        });
        if (!listed)
            throw EDatabaseError(
                "ORDER BY items must appear in the select list if SELECT DISTINCT is specified.", 145);
    }
}

// Whether an expression is a whole number of 0 or more written in the text.
bool IsCountWritten(const Expr& e) {
    if (e.kind == Expr::Kind::Parenthesis) return IsCountWritten(*e.args[0]);
    return e.kind == Expr::Kind::Literal && e.text.find_first_not_of("0123456789") == std::string::npos;
}

// Refuses, as SQL Server does, an ORDER BY item that is a constant (a text, a number with a sign or
// a point, NULL), a position outside the select list (of its first query when it is a UNION), and a
// name that a UNION's first query does not give a column.
void CheckOrderPositions(const reader::Query& q) {
    for (size_t i = 0; i < q.orderBy.size(); ++i) {
        const Expr* e = q.orderBy[i].get();
        const bool position = e->kind == Expr::Kind::Literal && IsCountWritten(*e);
        while (e->kind == Expr::Kind::Unary && e->op != "~")
            e = e->args[0].get();
        if (!position && (e->kind == Expr::Kind::Literal || e->kind == Expr::Kind::Null))
            throw EDatabaseError("A constant expression was encountered in the ORDER BY list, position " +
                                     std::to_string(i + 1) + ".",
                                 408);
        const std::vector<SelectItem>& items = q.cores.front().items;
        if (q.cores.size() > 1 && e->kind == Expr::Kind::Column && e->qualifier.empty() &&
            std::none_of(items.begin(), items.end(), [&](const SelectItem& s) {
                return s.expr->kind == Expr::Kind::Star || rtl::SameText(s.alias, e->name) ||
                       (s.alias.empty() && s.expr->kind == Expr::Kind::Column &&
                        rtl::SameText(s.expr->name, e->name));
            }))
            throw EDatabaseError(
                "ORDER BY items must appear in the select list if the statement contains a UNION, "
                "INTERSECT or EXCEPT operator.",
                104);
        if (!position || std::any_of(items.begin(), items.end(),
                                     [](const SelectItem& s) { return s.expr->kind == Expr::Kind::Star; }))
            continue;
        const std::string& n = e->text;
        const std::string digits = n.substr(std::min(n.find_first_not_of('0'), n.size()));
        if (digits.empty() || digits.size() > 9 || std::stoul(digits) > items.size())
            throw EDatabaseError("The ORDER BY position number " +
                                     (digits.empty() ? std::string("0") : digits) +
                                     " is out of range of the number of items in the select list.",
                                 108);
    }
}

// The tables and derived tables of a FROM, its joins taken apart, in their order.
std::vector<const TableRef*> ItemsOf(const std::vector<TableRefPtr>& from) {
    std::vector<const TableRef*> items, refs;
    for (auto t = from.rbegin(); t != from.rend(); ++t)
        refs.push_back(t->get());
    while (!refs.empty()) {
        const TableRef* r = refs.back();
        refs.pop_back();
        if (r->kind == TableRef::Kind::Join) {
            refs.push_back(r->right.get());
            refs.push_back(r->left.get());
        } else {
            items.push_back(r);
        }
    }
    return items;
}

// Refuses, as SQL Server does, two items of one FROM exposed under one name (a table's alias, or its
// name without one), which SQLite would join as two.
void CheckExposedNames(const std::vector<TableRefPtr>& from) {
    const std::vector<const TableRef*> items = ItemsOf(from);
    for (size_t i = 0; i < items.size(); ++i) {
        const TableRef& e = *items[i];
        const std::string& name = e.alias.empty() ? e.name : e.alias;
        for (size_t k = 0; k < i; ++k) {
            const TableRef& other = *items[k];
            if (!rtl::SameText(other.alias.empty() ? other.name : other.alias, name)) continue;
            if (!e.alias.empty() && !other.alias.empty())
                throw EDatabaseError("The correlation name '" + name +
                                         "' is specified multiple times in a FROM clause.",
                                     1011);
            if (!e.alias.empty() || !other.alias.empty())
                throw EDatabaseError("The correlation name '" + name +
                                         "' has the same exposed name as table '" + name + "'.",
                                     1012);
            throw EDatabaseError(
                "The objects \"" + other.name + "\" and \"" + name +
                    "\" in the FROM clause have the same exposed names. Use correlation names to "
                    "distinguish them.",
                1013);
        }
    }
}

// The token of the first solid token at or after `from` (the text's end when none).
size_t SolidAt(const Read& read, size_t from) {
    while (from < read.tokens.size() && !read.tokens[from].Solid())
        ++from;
    return from;
}

// The last solid token before `to`.
size_t SolidBefore(const Read& read, size_t to) {
    while (to > 0 && !read.tokens[to - 1].Solid())
        --to;
    return to - 1;
}

// The first word of a write (INSERT, UPDATE, DELETE), after the common table expressions before it.
size_t WriteWord(const Read& read, const reader::Statement& s) {
    return s.with.empty() ? s.range.begin : SolidAt(read, s.with.back().range.end);
}

// The table an UPDATE's or DELETE's target names among the items of its FROM: one of that alias,
// or of that name without alias (nullptr when none).
const TableRef* TargetOf(const std::vector<TableRefPtr>& from, const std::string& target) {
    for (const TableRef* r : ItemsOf(from))
        if (r->kind == TableRef::Kind::Table &&
            (rtl::SameText(r->alias, target) || (r->alias.empty() && rtl::SameText(r->name, target))))
            return r;
    return nullptr;
}

class Mender {
public:
    Mender(const Read& read, Edits& edits) : read_(read), edits_(edits) {}

    void Statement(const reader::Statement& s) {
        // The one SELECT that may assign variables: a statement's own, of one select list.
        assigning_ = s.kind == reader::Statement::Kind::Select && s.query && s.query->cores.size() == 1
                         ? &s.query->cores.front()
                         : nullptr;
        for (const TokenEdit& edit : ColumnDefinitionEdits(s))
            edits_.Apply(edit);
        for (const Cte& cte : s.with)
            Common(cte);
        if (s.query && s.kind == reader::Statement::Kind::CreateView) {
            CheckColumnNames(ColumnNames(*s.query), s.table, true);
            Nested(*s.query);
        } else if (s.query) {
            Query(*s.query);
        }
        for (const auto& row : s.values)
            for (const ExprPtr& v : row)
                Expression(*v);
        for (const auto& a : s.assignments)
            Expression(*a.value);
        for (const TableRefPtr& t : s.from)
            Table(*t);
        if (s.where) Expression(*s.where);
        if (s.top) RowCount(*s.top, kTopRows);
        for (const auto& d : s.declarations)
            if (d.value) Expression(*d.value);
        for (const ExprPtr& a : s.arguments)
            Expression(*a);
        if (s.kind == reader::Statement::Kind::Insert) IntoWritten(s);
        if (s.kind == reader::Statement::Kind::Delete) DeleteWritten(s);
        if (s.kind == reader::Statement::Kind::Update && s.top) UpdateTopWritten(s);
    }

private:
    void Query(const reader::Query& q) {
        for (const Cte& cte : q.with)
            Common(cte);
        for (const SelectCore& core : q.cores)
            Core(core);
        PartCompound(q);
        GroupIntersections(q);
        QueriesOfTheirTop(q);
        CheckOrderPositions(q);
        CheckOrderGrouping(read_, q);
        CheckDistinctOrder(read_, q);
        for (const ExprPtr& e : q.orderBy)
            Expression(*e);
    }

    // A common table expression: its columns, of the names its list gives or its query's.
    void Common(const Cte& cte) {
        CheckColumnNames(cte.columns.empty() ? ColumnNames(*cte.query) : cte.columns, cte.name, false);
        Nested(*cte.query);
    }

    // A query inside another statement's or query's.
    void Nested(const reader::Query& q) {
        CheckNestedOrder(q);
        Query(q);
    }

    void Core(const SelectCore& core) {
        CheckExposedNames(core.from);
        CheckAssignments(core);
        CheckAggregatePlaces(core);
        CheckGrouping(read_, core);
        QualifyGroupedAliases(core, edits_);
        OneGroup(core);
        if (core.top) RowCount(*core.top, kTopRows);
        for (const SelectItem& item : core.items) {
            if (item.aliasFirst) {
                // alias = expression: the expression, named.
                edits_.Drop({item.range.begin, item.expr->range.begin});
                edits_.After(item.expr->range.end - 1, " AS " + EngineName(item.alias));
            }
            Expression(*item.expr);
        }
        for (const TableRefPtr& t : core.from)
            Table(*t);
        if (core.where) Expression(*core.where);
        for (const ExprPtr& e : core.groupBy)
            Expression(*e);
        if (core.having) Expression(*core.having);
    }

    void Table(const TableRef& t) {
        if (t.derived) CheckColumnNames(ColumnNames(*t.derived), t.alias, false);
        if (t.derived) Nested(*t.derived);
        if (t.left) Table(*t.left);
        if (t.right) Table(*t.right);
        if (t.on) Expression(*t.on);
    }

    // A number of rows that the text computes (TOP (@n), LAG's offset) is checked when the
    // statement runs, as SQL Server checks it (kl_row_count); one written in it is read.
    void RowCount(const Expr& count, int kind) {
        Expression(count);
        if (IsCountWritten(count)) return;
        const Expr& inner = count.kind == Expr::Kind::Parenthesis ? *count.args[0] : count;
        // Around the typing's edits of the count, which lie within it; a subquery's within its
        // parentheses, so that a TOP's count stays one in parentheses.
        if (inner.kind == Expr::Kind::Subquery && inner.subquery) {
            edits_.Outside(inner.subquery->range.begin, "kl_row_count((");
            edits_.After(inner.subquery->range.end - 1, "), " + std::to_string(kind) + ")");
            return;
        }
        edits_.Outside(inner.range.begin, "kl_row_count(");
        edits_.After(inner.range.end - 1, ", " + std::to_string(kind) + ")");
    }

    void Expression(const Expr& e) {
        if (e.kind == Expr::Kind::Subquery) SingleValue(*e.subquery);
        // !< and !> (not less, not greater), which the engine does not know, as >= and <=.
        if (e.kind == Expr::Kind::Comparison && (e.op == "!<" || e.op == "!>"))
            edits_.text[SolidAt(read_, e.args[0]->range.end)] = e.op == "!<" ? ">=" : "<=";
        if (e.kind == Expr::Kind::Call && e.qualifier.empty() && (e.name == "LAG" || e.name == "LEAD") &&
            e.args.size() > 1) {
            Expression(*e.args[0]);
            RowCount(*e.args[1], kOffsetRows);
            for (size_t i = 2; i < e.args.size(); ++i)
                Expression(*e.args[i]);
            return Over(e);
        }
        for (const ExprPtr& a : e.args)
            Expression(*a);
        if (e.subquery) Nested(*e.subquery);
        Over(e);
    }

    void Over(const Expr& e) {
        if (!e.over) return;
        for (const ExprPtr& p : e.over->partition)
            Expression(*p);
        for (const ExprPtr& o : e.over->order)
            Expression(*o);
    }

    // INSERT without INTO, which the engine's INSERT needs.
    void IntoWritten(const reader::Statement& s) {
        const size_t table = SolidAt(read_, WriteWord(read_, s) + 1);
        if (table < read_.tokens.size() && !rtl::SameText(read_.tokens[table].text, "INTO"))
            edits_.Before(table, "INTO ");
    }

    // The count of a TOP (n) of an UPDATE or a DELETE, taken from its place to be written after the
    // rows it counts ("LIMIT n").
    std::string TakenTop(const reader::Statement& s) {
        const size_t top = SolidBefore(read_, s.top->range.begin); // TOP
        const std::string count = edits_.Write(s.top->range.begin, s.top->range.end, nullptr, nullptr, {});
        for (size_t i = top; i < s.top->range.end; ++i) {
            edits_.before[i].clear();
            edits_.text[i].clear();
            edits_.after[i].clear();
        }
        return " LIMIT " + count;
    }

    // The last solid token of an UPDATE or a DELETE, before its OPTION when it has one.
    size_t LastOfWrite(const reader::Statement& s) const {
        return SolidBefore(read_, s.option.end > s.option.begin ? s.option.begin : s.range.end);
    }

    // DELETE as SQL Server reads it, written as the engine's: DELETE t WHERE ... (FROM left out),
    // DELETE [FROM] t FROM t JOIN u ... and DELETE TOP (n) ... delete the rows of the target that
    // the query of its FROM (or of the target alone) finds, the first n of them for a TOP (which
    // rows SQL Server leaves unordered):
    //   DELETE FROM t WHERE rowid IN (SELECT alias.rowid FROM ... WHERE ... LIMIT n)
    void DeleteWritten(const reader::Statement& s) {
        const size_t first = s.top ? s.top->range.end : WriteWord(read_, s) + 1;
        const size_t target = SolidAt(read_, first);
        const bool fromWritten =
            target < read_.tokens.size() && rtl::SameText(read_.tokens[target].text, "FROM");
        const size_t name = fromWritten ? SolidAt(read_, target + 1) : target;
        if (!s.top && s.from.empty()) {
            if (!fromWritten) edits_.Before(name, "FROM ");
            return;
        }
        const TableRef* table = s.from.empty() ? nullptr : TargetOf(s.from, s.table);
        // A target its FROM does not name: SQL Server deletes from it beside the rows FROM finds.
        if (!s.from.empty() && table == nullptr)
            accepted::RefuseConstruct("DELETE of a table its FROM does not name");
        const std::string limit = s.top ? TakenTop(s) : "";
        const std::string engineTable = EngineName(table ? table->name : s.table);
        if (s.from.empty()) {
            // DELETE TOP (n) [FROM] t [WHERE ...]
            if (fromWritten) edits_.text[target].clear();
            edits_.Before(name, "FROM " + engineTable + " WHERE rowid IN (SELECT rowid FROM ");
        } else {
            // DELETE [FROM] target FROM items [WHERE ...]: the target's name taken away.
            const size_t items = SolidBefore(read_, s.from.front()->range.begin); // FROM
            for (size_t i = target; i < items; ++i)
                edits_.text[i].clear();
            edits_.Before(items, "FROM " + engineTable + " WHERE rowid IN (SELECT " + EngineName(s.table) +
                                     ".rowid ");
        }
        edits_.After(LastOfWrite(s), limit + ")");
    }

    // UPDATE TOP (n) t SET ... [WHERE ...]: the first n rows of those it finds (SQL Server leaves
    // which unordered), as the engine writes it:
    //   UPDATE t SET ... WHERE rowid IN (SELECT rowid FROM t WHERE ... LIMIT n)
    void UpdateTopWritten(const reader::Statement& s) {
        if (!s.from.empty()) accepted::RefuseConstruct("UPDATE TOP (...) ... FROM");
        const std::string limit = TakenTop(s);
        const std::string rows = "rowid IN (SELECT rowid FROM " + EngineName(s.table);
        if (s.where) {
            edits_.Before(SolidBefore(read_, s.where->range.begin), "WHERE " + rows + " ");
            edits_.After(LastOfWrite(s), limit + ")");
        } else {
            edits_.After(LastOfWrite(s), " WHERE " + rows + limit + ")");
        }
    }

    // A query of a UNION, EXCEPT or INTERSECT with a TOP of its own: SQL Server takes that many of its
    // rows, where the engine's LIMIT would count the rows of them all; it is written as a query of
    // its own ("SELECT * FROM (SELECT ... LIMIT n)").
    void QueriesOfTheirTop(const reader::Query& q) {
        if (q.cores.size() < 2) return;
        for (const SelectCore& core : q.cores) {
            if (!core.top) continue;
            edits_.Before(core.range.begin, "SELECT * FROM (");
            edits_.After(core.range.end - 1, ")");
        }
    }

    // A UNION or EXCEPT followed by an INTERSECT: SQL Server intersects first (A UNION B INTERSECT
    // C is A UNION (B INTERSECT C)), where the engine reads left to right; each run of INTERSECT
    // after the first query is written as a query of its own.
    void GroupIntersections(const reader::Query& q) {
        using SetOp = reader::Query::SetOp;
        for (size_t i = 0; i < q.ops.size();) {
            if (q.ops[i] != SetOp::Intersect || i == 0) {
                ++i;
                continue;
            }
            size_t last = i;
            while (last < q.ops.size() && q.ops[last] == SetOp::Intersect)
                ++last;
            edits_.Before(q.cores[i].range.begin, "SELECT * FROM (");
            edits_.After(q.cores[last].range.end - 1, ")");
            i = last;
        }
    }

    // A UNION, EXCEPT or INTERSECT of more queries than the engine joins in one, parted: the first
    // kMostCompoundTerms terms a query of their own ("SELECT * FROM (...)"), which the terms after
    // it follow, as often as it takes; of UNION, UNION ALL or INTERSECT alone, which group as they
    // will, side by side, a level of such queries over another.
    void PartCompound(const reader::Query& q) {
        const size_t n = q.cores.size();
        if (n <= kMostCompoundTerms) return;
        using SetOp = reader::Query::SetOp;
        const bool grouping = std::all_of(
            q.ops.begin(), q.ops.end(), [&](SetOp op) { return op == q.ops.front() && op != SetOp::Except; });
        std::vector<std::pair<size_t, size_t>> terms, groups; // first and last core of each
        for (size_t c = 0; c < n; ++c)
            terms.emplace_back(c, c);
        while (terms.size() > kMostCompoundTerms) {
            std::vector<std::pair<size_t, size_t>> next;
            const size_t taken = grouping ? terms.size() : kMostCompoundTerms;
            for (size_t t = 0; t < taken; t += kMostCompoundTerms) {
                const size_t last = std::min(t + kMostCompoundTerms, taken) - 1;
                next.emplace_back(terms[t].first, terms[last].second);
                if (last > t) groups.push_back(next.back());
            }
            next.insert(next.end(), terms.begin() + static_cast<long>(taken), terms.end());
            terms = std::move(next);
        }
        // The larger a group, the further out: it opens first and closes last.
        std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
            return a.second - a.first > b.second - b.first;
        });
        for (const auto& [first, last] : groups)
            edits_.Before(q.cores[first].range.begin, "SELECT * FROM (");
        for (auto g = groups.rbegin(); g != groups.rend(); ++g)
            edits_.After(q.cores[g->second].range.end - 1, ")");
    }

    // A HAVING without GROUP BY over a select list of no aggregate: SQL Server takes the rows for one
    // group (a row of the list where HAVING holds, also when there is no row), where SQLite refuses
    // a HAVING of a query it does not aggregate. The first item is given an aggregate that does not
    // change it, COALESCE(item, MAX(NULL)), which makes the query one SQLite aggregates.
    void OneGroup(const SelectCore& core) {
        if (!core.having || !core.groupBy.empty() || core.items.empty() ||
            std::any_of(core.items.begin(), core.items.end(),
                        [](const SelectItem& i) { return HoldsAggregate(*i.expr); }))
            return;
        const Expr& first = *core.items.front().expr;
        if (first.kind == Expr::Kind::Star) return; // refused by CheckGrouping
        edits_.Outside(first.range.begin, "COALESCE(");
        edits_.After(first.range.end - 1, ", MAX(NULL))");
    }

    // A scalar subquery that may give several rows gives its one value through kl_single_value,
    // which fails on a second row.
    void SingleValue(const reader::Query& q) {
        if (OneRowAtMost(q)) return;
        const SelectItem& item = q.cores.front().items.front();
        if (item.expr->kind == Expr::Kind::Star || !item.variable.empty()) return;
        std::string column = "kl_value";
        if (item.alias.empty())
            edits_.After(item.expr->range.end - 1, " AS kl_value");
        else
            column = EngineName(item.alias);
        edits_.Before(q.range.begin, "SELECT kl_single_value(" + column + ") FROM (");
        edits_.After(q.range.end - 1, ")");
    }

    // A select list that assigns variables assigns with each of its items, and only in a statement's
    // own SELECT: anywhere else, or beside an item it gives as a column, SQL Server refuses it. The
    // engine computes each value from the variables as they were before the SELECT: an item that
    // reads a variable an item before it assigns (SQL Server reads the new value), or one the list
    // assigns while rows of FROM follow one another (SQL Server's outcome is not defined), is refused
    // naming it.
    void CheckAssignments(const SelectCore& core) const {
        const auto assigns = [](const SelectItem& i) { return !i.variable.empty(); };
        if (std::none_of(core.items.begin(), core.items.end(), assigns)) return;
        if (&core != assigning_ || !std::all_of(core.items.begin(), core.items.end(), assigns))
            throw EDatabaseError("A SELECT statement that assigns a value to a variable must not be combined "
                                 "with data-retrieval operations.",
                                 141);
        for (size_t i = 0; i < core.items.size(); ++i) {
            const std::string& variable = core.items[i].variable;
            const std::vector<std::string> name{rtl::LowerCase(variable)};
            for (size_t j = core.from.empty() ? i + 1 : 0; j < core.items.size(); ++j)
                if (ReadsVariable(*core.items[j].expr, name))
                    accepted::RefuseConstruct("A SELECT that assigns " + variable +
                                              " and reads it in its select list");
        }
    }

    const Read& read_;
    Edits& edits_;
    const SelectCore* assigning_ = nullptr;
};

// kl_single_value(x): the one value of a group, NULL for none; a second row fails the statement
// with SQL Server's error for a subquery that gave several values.
struct SingleValue {
    sqlite3_value* value;
    int64_t rows;
};

void SingleValueStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* state = static_cast<SingleValue*>(sqlite3_aggregate_context(ctx, sizeof(SingleValue)));
    if (state == nullptr) return sqlite3_result_error_nomem(ctx);
    if (++state->rows > 1) return sqlite3_result_error(ctx, kSeveralRows, -1);
    state->value = sqlite3_value_dup(argv[0]);
    if (state->value == nullptr && sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_error_nomem(ctx);
}

void SingleValueFinal(sqlite3_context* ctx) {
    auto* state = static_cast<SingleValue*>(sqlite3_aggregate_context(ctx, 0));
    if (state == nullptr || state->value == nullptr) return sqlite3_result_null(ctx);
    if (state->rows == 1) sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
    state->value = nullptr;
}

// kl_row_count(n, kind): a number of rows a statement computes, which SQL Server converts to a
// bigint: a TOP's (kind kTopRows) or a LAG's or LEAD's offset (kOffsetRows). A negative one, and a
// TOP's NULL, fail the statement with SQL Server's error; an offset's NULL stays NULL.
void RowCountOf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        if (sqlite3_value_int(argv[1]) == kTopRows)
            return ResultError(ctx, "A TOP or FETCH clause contains an invalid value.");
        return sqlite3_result_null(ctx);
    }
    static const IntegerType bigint = *IntegerTypeNamed("bigint");
    int64_t n = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        std::string error;
        const std::optional<int64_t> read = TextToInteger(ValueText(argv[0]), bigint, error);
        if (!read) return ResultError(ctx, error);
        n = *read;
    } else {
        const double d = sqlite3_value_double(argv[0]);
        if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
            return ResultError(ctx, "Arithmetic overflow error converting expression to data type bigint.");
        n = sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? sqlite3_value_int64(argv[0])
                                                          : static_cast<int64_t>(d);
    }
    if (n < 0)
        return ResultError(ctx,
                           sqlite3_value_int(argv[1]) == kTopRows
                               ? "A TOP N or FETCH rows count value may not be negative."
                               : "Offset parameter for Lag and Lead functions cannot be a negative value.");
    sqlite3_result_int64(ctx, n);
}

} // namespace

std::string CallersText(std::string_view text, const types::TextEdits* typing) {
    if (accepted::IsUpkeepStatement(text)) {
        // Its words as the engine reads them: a comment, which T-SQL nests and the engine does not,
        // is a blank.
        std::string words;
        for (const sql::Token& t : sql::Tokenize(text))
            words += t.kind == sql::TokenKind::Comment ? " " : t.text;
        return words;
    }
    const Read read = ReadCallersText(text);
    Edits edits(read, typing);
    // A name in double quotes is a name, and one in brackets holding "]]" (a "]") one SQLite's
    // brackets cannot hold.
    for (size_t i = 0; i < read.tokens.size(); ++i) {
        const sql::Token& t = read.tokens[i];
        // A comment is a blank: T-SQL's nest, the engine's end at their first "*/".
        if (t.kind == sql::TokenKind::Comment) edits.text[i] = " ";
        if (t.kind != sql::TokenKind::QuotedName || t.text.size() < 2) continue;
        if (t.text.front() == '"')
            edits.text[i] =
                EngineName(rtl::StringReplaceAll(t.text.substr(1, t.text.size() - 2), "\"\"", "\""));
        else if (t.text.front() == '[' && t.text.find("]]") != std::string::npos)
            edits.text[i] = EngineName(rtl::StringReplaceAll(t.text.substr(1, t.text.size() - 2), "]]", "]"));
    }
    Mender mender(read, edits);
    for (const Statement& s : read.statements)
        mender.Statement(s);
    return edits.Written();
}

void RegisterCallersTextFunctions(sqlite3* db) {
    sqlite3_create_function(db, "kl_single_value", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                            SingleValueStep, SingleValueFinal);
    CreateFunction<RowCountOf>(db, "kl_row_count", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC);
}

} // namespace data::sqlite
