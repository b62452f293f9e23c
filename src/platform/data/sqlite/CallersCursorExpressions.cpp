#include "platform/data/sqlite/CallersCursor.h"

#include "platform/data/DataError.h"
#include "platform/data/sqlite/Accepted.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace data::sqlite::reader {

namespace {

using sql::TokenKind;

// Refuses, as SQL Server does, an ESCAPE of LIKE written as a text of more than one character.
void CheckEscape(const Expr& escape) {
    if (escape.kind != Expr::Kind::Literal || escape.text.empty() || escape.text.back() != '\'') return;
    const size_t open = escape.text.find('\'');
    const std::string inner =
        rtl::StringReplaceAll(escape.text.substr(open + 1, escape.text.size() - open - 2), "''", "'");
    const auto characters = std::count_if(
        inner.begin(), inner.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    if (characters > 1)
        throw EDatabaseError(
            "The invalid escape character \"" + inner + "\" was specified in a LIKE predicate.", 506);
}

// The type SQL Server gives a number written in a statement: a whole number within int's range an
// int, a larger one (or one with a point) a numeric of its digits, one with an exponent a float. A
// numeric of more than 38 digits and a float beyond a double's range are refused as SQL Server
// refuses them, and a binary value (0x41), of a type the engine does not compute with, by name.
SqlType NumberLiteralType(const std::string& text) {
    SqlType type;
    if (text.size() > 1 && (text[1] == 'x' || text[1] == 'X'))
        accepted::RefuseConstruct("The binary value " + text.substr(0, 40));
    if (text.find_first_of("eE") != std::string::npos) {
        if (!std::isfinite(std::strtod(text.c_str(), nullptr)))
            throw EDatabaseError("The floating point value '" + text +
                                     "' is out of the range of computer representation (8 bytes).",
                                 168);
        type.base = SqlType::Base::Float;
        type.precision = 53;
        return type;
    }
    const size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    const size_t lead = std::min(whole.find_first_not_of('0'), whole.size());
    const int wholeDigits = static_cast<int>(whole.size() - lead);
    if (point == std::string::npos &&
        (wholeDigits < 10 || (wholeDigits == 10 && whole.substr(lead) <= "2147483647"))) {
        type.base = SqlType::Base::Int;
        return type;
    }
    type.base = SqlType::Base::Numeric;
    type.scale = static_cast<int>(fraction.size());
    type.precision = std::max(wholeDigits + type.scale, std::max(type.scale, 1));
    if (type.precision > 38)
        throw EDatabaseError("The number '" + text +
                                 "' is out of the range for numeric representation (maximum "
                                 "precision 38).",
                             1007);
    return type;
}

// The characters of a quoted text as written ('it''s' holds 6 characters).
int QuotedLength(std::string_view quoted) {
    int n = 0;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\'' && i + 2 < quoted.size() && quoted[i + 1] == '\'') ++i;
        const unsigned char c = static_cast<unsigned char>(quoted[i]);
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

// Names written one after the other with dots between them.
std::string Dotted(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : ".") + part;
    return out;
}

// A name of a table's column (or its *) written with a schema the database has not.
[[noreturn]] void NotBound(const std::vector<std::string>& parts) {
    throw EDatabaseError("The multi-part identifier \"" + Dotted(parts) + "\" could not be bound.", 4104);
}

// NULLIF of the NULL constant and COALESCE of nothing else, whose type SQL Server cannot tell.
void CheckNullArguments(const Expr& call) {
    const auto null = [](const ExprPtr& a) { return a->kind == Expr::Kind::Null; };
    if (call.name == "NULLIF" && null(call.args[0]))
        throw EDatabaseError(
            "The type of the first argument to NULLIF cannot be the NULL constant because the type "
            "of the first argument has to be known.",
            4151);
    if (call.name == "COALESCE" && std::all_of(call.args.begin(), call.args.end(), null))
        throw EDatabaseError(
            "At least one of the arguments to COALESCE must be an expression that is not the NULL constant.",
            4127);
}

// The OVER clause of a call as SQL Server takes it: a ranking function (and LAG, LEAD) ordered and
// without a frame, no DISTINCT aggregate; NTILE of a constant that is no positive number fails
// before anything runs (one computed when the statement runs fails then: SqliteErrors.h).
void CheckOver(const Expr& call, bool ranking) {
    if (ranking && call.over->frame.end > call.over->frame.begin)
        throw EDatabaseError("The function '" + call.name + "' may not have a window frame.", 10752);
    if (ranking && call.over->order.empty())
        throw EDatabaseError("The function '" + call.name + "' must have an OVER clause with ORDER BY.",
                             4112);
    if (call.distinct) throw EDatabaseError("Use of DISTINCT is not allowed with the OVER clause.", 10759);
    if (call.name != "NTILE" || call.args.empty()) return;
    const Expr* count = call.args[0].get();
    while (count->kind == Expr::Kind::Parenthesis)
        count = count->args[0].get();
    const bool negative =
        count->kind == Expr::Kind::Unary && count->op == "-" && count->args[0]->kind == Expr::Kind::Literal;
    const bool nothing = count->kind == Expr::Kind::Null ||
                         (count->kind == Expr::Kind::Literal && count->type.base == SqlType::Base::Int &&
                          count->text.find_first_not_of('0') == std::string::npos);
    if (negative || nothing)
        throw EDatabaseError(
            "The function 'ntile' takes only a positive int or bigint expression as its input.", 4116);
}

} // namespace

// OR and AND take their operands side by side in one node, so that a long chain of conditions is
// read without nesting.
ExprPtr Cursor::Expression() {
    return Chain(Expr::Kind::Or, "OR", &Cursor::AndChain);
}

ExprPtr Cursor::AndChain() {
    return Chain(Expr::Kind::And, "AND", &Cursor::NotChain);
}

ExprPtr Cursor::Chain(Expr::Kind kind, std::string_view word, ExprPtr (Cursor::*operand)()) {
    ExprPtr first = (this->*operand)();
    if (!Word(word)) return first;
    ExprPtr e = Make(kind, first->range.begin);
    e->args.push_back(std::move(first));
    while (Word(word)) {
        Next();
        e->args.push_back((this->*operand)());
    }
    return Close(std::move(e));
}

ExprPtr Cursor::NotChain() {
    if (!Word("NOT")) return Predicate();
    Deeper deeper(*this);
    const size_t begin = at_;
    Next();
    ExprPtr e = Make(Expr::Kind::Not, begin);
    e->args.push_back(NotChain());
    return Close(std::move(e));
}

ExprPtr Cursor::Predicate() {
    ExprPtr left = Additive();
    const size_t begin = left->range.begin;
    if (Word("EXISTS")) Fail();
    bool negated = false;
    if (Word("NOT") && (WordAhead(1, "IN") || WordAhead(1, "LIKE") || WordAhead(1, "BETWEEN"))) {
        negated = true;
        Next();
    }
    if (Word("IN")) return InList(std::move(left), negated);
    if (Word("LIKE")) {
        Next();
        ExprPtr e = Make(Expr::Kind::Like, begin);
        e->negated = negated;
        e->args.push_back(std::move(left));
        e->args.push_back(Additive());
        if (Word("ESCAPE")) {
            Next();
            e->args.push_back(Additive());
            CheckEscape(*e->args.back());
        }
        return Close(std::move(e));
    }
    if (Word("BETWEEN")) {
        Next();
        ExprPtr e = Make(Expr::Kind::Between, begin);
        e->negated = negated;
        e->args.push_back(std::move(left));
        e->args.push_back(Additive());
        Expect("AND");
        e->args.push_back(Additive());
        return Close(std::move(e));
    }
    if (Word("IS")) {
        Next();
        ExprPtr e = Make(Expr::Kind::IsNull, begin);
        if (Word("NOT")) {
            e->negated = true;
            Next();
        }
        Expect("NULL");
        e->args.push_back(std::move(left));
        return Close(std::move(e));
    }
    static const char* const kComparisons[] = {"=", "<>", "!=", "<", "<=", ">", ">=", "!<", "!>"};
    for (const char* op : kComparisons) {
        if (!Symbol(op)) continue;
        Next();
        ExprPtr e = Make(Expr::Kind::Comparison, begin);
        e->op = op;
        e->args.push_back(std::move(left));
        // A comparison with each row of a subquery (x > ALL (SELECT ...)) is not computed.
        if (Word("ALL") || Word("ANY") || Word("SOME"))
            accepted::RefuseConstruct("A comparison with " + rtl::UpperCase(Current().text) + " (...)");
        e->args.push_back(Additive());
        return Close(std::move(e));
    }
    return left;
}

ExprPtr Cursor::InList(ExprPtr left, bool negated) {
    ExprPtr e = Make(Expr::Kind::In, left->range.begin);
    e->negated = negated;
    e->args.push_back(std::move(left));
    Next(); // IN
    Expect("(");
    if (StartsQuery()) {
        e->subquery = QueryExpression();
    } else {
        // The items one after the other, not nested: a long list reads in linear time.
        e->args.push_back(Additive());
        while (Symbol(",")) {
            Next();
            e->args.push_back(Additive());
        }
    }
    Expect(")");
    return Close(std::move(e));
}

ExprPtr Cursor::Additive() {
    static const std::vector<std::string_view> kOperators = {"+", "-", "&", "|", "^"};
    return Operators(kOperators, &Cursor::Multiplicative);
}

ExprPtr Cursor::Multiplicative() {
    static const std::vector<std::string_view> kOperators = {"*", "/", "%"};
    return Operators(kOperators, &Cursor::Unary);
}

// A chain of binary operators of one precedence, each link nested in the next (SQL Server too refuses
// a chain too long). A symbol of SQLite's (||, ==, <<, >>) ends the chain, and the statement is
// refused naming it where it stands.
ExprPtr Cursor::Operators(const std::vector<std::string_view>& operators, ExprPtr (Cursor::*operand)()) {
    Deeper chain(*this, 0);
    ExprPtr left = (this->*operand)();
    for (;;) {
        const auto found =
            std::find_if(operators.begin(), operators.end(), [&](std::string_view op) { return Symbol(op); });
        if (found == operators.end()) return left;
        Next();
        chain.More();
        ExprPtr e = Make(Expr::Kind::Binary, left->range.begin);
        e->op = std::string(*found);
        e->args.push_back(std::move(left));
        e->args.push_back((this->*operand)());
        left = Close(std::move(e));
    }
}

ExprPtr Cursor::Unary() {
    if (!Symbol("-") && !Symbol("+") && !Symbol("~")) return Primary();
    Deeper deeper(*this);
    const size_t begin = at_;
    ExprPtr e = Make(Expr::Kind::Unary, begin);
    e->op = Current().text;
    Next();
    e->args.push_back(Unary());
    return Close(std::move(e));
}

ExprPtr Cursor::Primary() {
    Deeper deeper(*this);
    const size_t begin = at_;
    if (AtEnd()) Fail();
    const sql::Token& t = Current();
    switch (t.kind) {
    case TokenKind::Number: {
        ExprPtr e = Make(Expr::Kind::Literal, begin);
        e->text = t.text;
        e->type = NumberLiteralType(t.text);
        Next();
        return Close(std::move(e));
    }
    case TokenKind::String:
        return TextLiteral(begin, false);
    case TokenKind::Variable: {
        ExprPtr e = Make(Expr::Kind::Variable, begin);
        e->name = t.text;
        if (t.text.size() > 1 && t.text[1] == '@' && !rtl::SameText(t.text, "@@VERSION"))
            accepted::RefuseConstruct(t.text);
        Next();
        return Close(std::move(e));
    }
    case TokenKind::Marker: {
        ExprPtr e = Make(Expr::Kind::Parameter, begin);
        e->name = t.text;
        Next();
        return Close(std::move(e));
    }
    case TokenKind::Symbol:
        if (Symbol("(")) return Parenthesised();
        Fail();
    case TokenKind::QuotedName:
        return NameOrCall();
    case TokenKind::Word:
        break;
    default:
        Fail();
    }
    if ((Word("N") || Word("n")) && Adjacent(TokenKind::String)) return TextLiteral(begin, true);
    if (Word("NULL")) {
        ExprPtr e = Make(Expr::Kind::Null, begin);
        e->type.base = SqlType::Base::Null;
        Next();
        return Close(std::move(e));
    }
    if (Word("CASE")) return Case();
    if (Word("CAST") && NextIs("(")) return Cast();
    if (Word("CONVERT") && NextIs("(")) return Convert();
    if (Word("EXISTS")) {
        ExprPtr e = Make(Expr::Kind::Exists, begin);
        Next();
        Expect("(");
        e->subquery = QueryExpression();
        Expect(")");
        return Close(std::move(e));
    }
    if (Word("CURRENT_TIMESTAMP")) {
        ExprPtr e = Make(Expr::Kind::Call, begin);
        e->name = "CURRENT_TIMESTAMP";
        Next();
        return Close(std::move(e));
    }
    // LEFT, RIGHT, REPLACE, ISNULL: words of statements too, calls of the functions before "(".
    if (IsReserved(t.text) && !(NextIs("(") && accepted::FindFunction(t.text) != nullptr)) Fail();
    return NameOrCall();
}

ExprPtr Cursor::TextLiteral(size_t begin, bool national) {
    if (national) Next();
    ExprPtr e = Make(Expr::Kind::Literal, begin);
    e->text = Joined(begin, at_ + 1);
    e->type.base = national ? SqlType::Base::NVarChar : SqlType::Base::VarChar;
    e->type.length = std::max(QuotedLength(Current().text), 1);
    Next();
    return Close(std::move(e));
}

ExprPtr Cursor::Parenthesised() {
    const size_t begin = at_;
    Next();
    if (StartsQuery()) {
        ExprPtr e = Make(Expr::Kind::Subquery, begin);
        e->subquery = QueryExpression();
        Expect(")");
        return Close(std::move(e));
    }
    ExprPtr e = Make(Expr::Kind::Parenthesis, begin);
    e->args.push_back(Expression());
    Expect(")");
    return Close(std::move(e));
}

// A name: a column (qualified by up to three names), t.*, or a call of a function.
ExprPtr Cursor::NameOrCall() {
    const size_t begin = at_;
    std::vector<std::string> parts{Name()};
    while (Symbol(".")) {
        Next();
        if (Symbol("*")) {
            if (parts.size() > 1 && !rtl::SameText(parts.front(), "dbo")) NotBound(parts);
            Next();
            ExprPtr e = Make(Expr::Kind::Star, begin);
            e->qualifier = parts.back();
            return Close(std::move(e));
        }
        parts.push_back(Name());
    }
    if (Symbol("(")) return Call(begin, parts);
    // schema.table.column: of dbo, the one schema of the database.
    if (parts.size() > 3) accepted::RefuseConstruct("A name of another database (" + parts.front() + ")");
    if (parts.size() == 3 && !rtl::SameText(parts.front(), "dbo")) NotBound(parts);
    ExprPtr e = Make(Expr::Kind::Column, begin);
    e->name = parts.back();
    if (parts.size() > 1) e->qualifier = parts[parts.size() - 2];
    return Close(std::move(e));
}

ExprPtr Cursor::Call(size_t begin, const std::vector<std::string>& parts) {
    ExprPtr e = Make(Expr::Kind::Call, begin);
    e->name = rtl::UpperCase(parts.back());
    const accepted::Function* function = nullptr;
    if (parts.size() > 1) {
        // A scalar function of the database (dbo.f(...)), which the engine keeps with the schema.
        e->qualifier = parts[parts.size() - 2];
        if (parts.size() > 2 || !rtl::SameText(e->qualifier, "dbo"))
            throw EDatabaseError("Cannot find either column \"" + e->qualifier +
                                     "\" or the user-defined function or aggregate \"" + Dotted(parts) +
                                     "\", or the name is ambiguous.",
                                 4121);
    } else {
        function = accepted::FindFunction(parts.back());
        if (function == nullptr) accepted::RefuseFunction(parts.back());
    }
    Next(); // (
    if (Symbol("*") && function != nullptr && e->name == "COUNT") {
        const size_t star = at_;
        Next();
        e->args.push_back(Close(Make(Expr::Kind::Star, star)));
    } else if (!Symbol(")")) {
        if (Word("DISTINCT") && function != nullptr &&
            function->family == accepted::Function::Family::Aggregate) {
            e->distinct = true;
            Next();
        } else if (Word("ALL")) {
            Next();
        }
        e->args.push_back(Expression());
        while (Symbol(",")) {
            Next();
            e->args.push_back(Expression());
        }
    }
    Expect(")");
    if (function != nullptr) {
        const int n = static_cast<int>(e->args.size());
        if (const char* form = accepted::ArgumentsNotRun(function->name, n)) accepted::RefuseConstruct(form);
        if (n < function->minArguments || n > function->maxArguments)
            accepted::RefuseArguments(function->name, function->minArguments, function->maxArguments);
        CheckNullArguments(*e);
    }
    const bool ranking = function != nullptr && function->family == accepted::Function::Family::Ranking;
    if (Word("OVER")) {
        if (function == nullptr || (!ranking && function->family != accepted::Function::Family::Aggregate))
            Fail();
        e->over = Over();
        CheckOver(*e, ranking);
    } else if (ranking) {
        throw EDatabaseError("The function '" + e->name + "' must have an OVER clause.", 10753);
    }
    return Close(std::move(e));
}

std::unique_ptr<Expr::Over> Cursor::Over() {
    auto over = std::make_unique<Expr::Over>();
    over->range.begin = at_;
    Next(); // OVER
    Expect("(");
    if (Word("PARTITION")) {
        Next();
        Expect("BY");
        over->partition.push_back(Expression());
        while (Symbol(",")) {
            Next();
            over->partition.push_back(Expression());
        }
    }
    if (Word("ORDER")) OrderBy(over->order, over->descending);
    if (Word("ROWS") || Word("RANGE")) {
        // A frame of rows (ROWS 1 PRECEDING, RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW), which
        // the engine bounds as SQL Server does: T-SQL's forms only.
        over->frame.begin = at_;
        const bool range = Word("RANGE");
        Next();
        const bool between = Word("BETWEEN");
        if (between) Next();
        FrameBound(range, !between);
        if (between) {
            Expect("AND");
            FrameBound(range, false);
        }
        over->frame.end = end_;
    }
    Expect(")");
    over->range.end = end_;
    return over;
}

// A bound of a window frame: UNBOUNDED PRECEDING or FOLLOWING, CURRENT ROW, or a number of rows
// PRECEDING or FOLLOWING (not of a RANGE); a frame without BETWEEN starts at the bound and takes
// no FOLLOWING.
void Cursor::FrameBound(bool range, bool start) {
    if (Word("CURRENT")) {
        Next();
        return Expect("ROW");
    }
    if (Word("UNBOUNDED")) {
        Next();
    } else if (!AtEnd() && Current().kind == TokenKind::Number &&
               Current().text.find_first_not_of("0123456789") == std::string::npos) {
        if (range)
            throw EDatabaseError(
                "RANGE is only supported with UNBOUNDED and CURRENT ROW window frame delimiters.", 4194);
        Next();
    } else {
        Fail();
    }
    if (Word("PRECEDING") || (!start && Word("FOLLOWING"))) return Next();
    Fail();
}

ExprPtr Cursor::Case() {
    ExprPtr e = Make(Expr::Kind::Case, at_);
    Next(); // CASE
    if (!Word("WHEN")) {
        e->simple = true;
        e->args.push_back(Expression());
    }
    if (!Word("WHEN")) Fail();
    while (Word("WHEN")) {
        Next();
        e->args.push_back(Expression());
        Expect("THEN");
        e->args.push_back(Expression());
    }
    if (Word("ELSE")) {
        Next();
        e->hasElse = true;
        e->args.push_back(Expression());
    }
    Expect("END");
    return Close(std::move(e));
}

ExprPtr Cursor::Cast() {
    ExprPtr e = Make(Expr::Kind::Cast, at_);
    Next(); // CAST
    Expect("(");
    e->args.push_back(Expression());
    Expect("AS");
    e->target = Type(true);
    Expect(")");
    return Close(std::move(e));
}

ExprPtr Cursor::Convert() {
    ExprPtr e = Make(Expr::Kind::Cast, at_);
    e->convert = true;
    Next(); // CONVERT
    Expect("(");
    e->target = Type(true);
    Expect(",");
    e->args.push_back(Expression());
    if (Symbol(",")) {
        Next();
        e->args.push_back(Expression());
    }
    Expect(")");
    return Close(std::move(e));
}

// A type as written: a name (in brackets or not) with its length, precision or scale.
TypeName Cursor::Type(bool conversion) {
    TypeName type;
    type.range.begin = at_;
    if (AtEnd() || (Current().kind != TokenKind::Word && Current().kind != TokenKind::QuotedName)) Fail();
    type.name = Name();
    const accepted::Type* known = accepted::FindType(type.name);
    if (known == nullptr) {
        // SQL Server's types the engine does not compute with are named so; any other name is no type.
        const bool sqlServers = accepted::IsTypeNotRun(type.name);
        if (sqlServers && conversion)
            accepted::RefuseConstruct("CAST or CONVERT to " + rtl::LowerCase(type.name));
        if (sqlServers) accepted::RefuseConstruct("The type " + rtl::LowerCase(type.name));
        accepted::RefuseType(type.name);
    }
    type.type.base = known->base;
    type.type.length = known->defaultLength;
    type.type.datetime2 = rtl::SameText(known->name, "DATETIME2");
    const bool sized = Symbol("(");
    if (sized) {
        Next();
        if (known->takes == accepted::Type::Takes::Nothing) Fail();
        if (known->takes == accepted::Type::Takes::Length && Word("MAX")) {
            type.type.length = SqlType::kMax;
            Next();
        } else {
            const int first = Whole();
            if (known->takes == accepted::Type::Takes::Length)
                type.type.length = first;
            else
                type.type.precision = first;
            if (known->takes == accepted::Type::Takes::PrecisionAndScale && Symbol(",")) {
                Next();
                type.type.scale = Whole();
            }
        }
        Expect(")");
    } else if (known->takes == accepted::Type::Takes::PrecisionAndScale) {
        type.type.precision = 18;
    } else if (known->base == SqlType::Base::Float) {
        type.type.precision = 53;
    } else if (type.type.datetime2) {
        type.type.precision = 7;
    }
    if (conversion && !sized && known->takes == accepted::Type::Takes::Length)
        type.type.length = 30; // CAST(x AS VARCHAR) is a varchar(30)
    if (conversion) CheckSize(type);
    type.range.end = end_;
    return type;
}

// The type of a conversion, a variable or a column (named): a length SQL Server takes for a type of
// characters (1 to 8,000 bytes), and a float of 24 bits of precision or less, which is a real.
void Cursor::CheckSize(TypeName& type, const std::string& column) {
    SqlType& t = type.type;
    if (t.base == SqlType::Base::Float && t.precision >= 1 && t.precision <= 24) t.base = SqlType::Base::Real;
    const bool national = t.base == SqlType::Base::NChar || t.base == SqlType::Base::NVarChar;
    if (!national && t.base != SqlType::Base::Char && t.base != SqlType::Base::VarChar) return;
    if (t.length == 0) throw EDatabaseError("A length or precision of 0 is invalid.", 1001);
    const int most = national ? 4000 : 8000;
    if (t.length > most)
        throw EDatabaseError(
            "The size (" + std::to_string(t.length) + ") given to the " +
                (column.empty() ? "type '" + rtl::LowerCase(type.name) : "column '" + column) +
                "' exceeds the maximum allowed for any data type (" + std::to_string(most) + ").",
            131);
}

int Cursor::Whole() {
    if (AtEnd() || Current().kind != TokenKind::Number) Fail();
    const std::string digits = Current().text;
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) Fail();
    Next();
    return std::stoi(digits);
}

} // namespace data::sqlite::reader
