#include "platform/data/sqlite/CallersTypes.h"

#include "platform/data/DataError.h"
#include "platform/data/sqlite/Accepted.h"
#include "platform/data/sqlite/SeparateQueries.h"
#include "platform/data/sqlite/SqliteFunctions.h"
#include "platform/data/sqlite/SqliteValues.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace data::sqlite::types {

namespace {

using B = SqlType::Base;
using reader::Expr;
using reader::Query;
using reader::Statement;
using reader::TableRef;

// SQL Server's data type precedence, lowest first.
constexpr B kPrecedence[] = {
    B::Binary,  B::VarBinary, B::Char,    B::VarChar,  B::NChar,         B::NVarChar, B::Image,      B::Text,
    B::NText,   B::Bit,       B::TinyInt, B::SmallInt, B::Int,           B::BigInt,   B::SmallMoney, B::Money,
    B::Numeric, B::Real,      B::Float,   B::Date,     B::SmallDateTime, B::DateTime,
};

constexpr int kMaxPrecision = 38;

SqlType Of(B base, int precision = 0, int scale = 0) {
    return TypeOf(base, precision, scale);
}

// A whole number, a bit or a money as the decimal that holds its values (int is decimal(10, 0)).
SqlType AsDecimal(const SqlType& t) {
    switch (t.base) {
    case B::Bit:
        return Of(B::Numeric, 1, 0);
    case B::TinyInt:
        return Of(B::Numeric, 3, 0);
    case B::SmallInt:
        return Of(B::Numeric, 5, 0);
    case B::Int:
        return Of(B::Numeric, 10, 0);
    case B::BigInt:
        return Of(B::Numeric, 19, 0);
    case B::SmallMoney:
        return Of(B::Numeric, 10, 4);
    case B::Money:
        return Of(B::Numeric, 19, 4);
    default:
        return t;
    }
}

// A product's or a quotient's precision and scale past 38 digits, as SQL Server brings them back:
// the scale gives way first, down to 6 digits (or its own when fewer).
SqlType Decimal(int precision, int scale) {
    if (precision > kMaxPrecision) {
        scale = std::max(std::min(scale, 6), scale - (precision - kMaxPrecision));
        precision = kMaxPrecision;
    }
    return Of(B::Numeric, precision, scale);
}

// The precision and scale of a sum, a difference (`carry` 1) or a UNION's column (`carry` 0) of
// decimals with at most `whole` digits before the point and `scale` after: past 38 digits the
// scale gives way to the whole digits, to none.
SqlType DecimalOfSum(int whole, int scale, int carry) {
    if (whole + scale + carry <= kMaxPrecision) return Of(B::Numeric, whole + scale + carry, scale);
    return Of(B::Numeric, kMaxPrecision, std::max(0, std::min(scale, kMaxPrecision - whole)));
}

SqlType DecimalResult(std::string_view op, const SqlType& x, const SqlType& y) {
    const SqlType a = AsDecimal(x), b = AsDecimal(y);
    const int p1 = a.precision, s1 = a.scale, p2 = b.precision, s2 = b.scale;
    if (op == "*") return Decimal(p1 + p2 + 1, s1 + s2);
    if (op == "/") {
        const int s = std::max(6, s1 + p2 + 1);
        return Decimal(p1 - s1 + s2 + s, s);
    }
    const int s = std::max(s1, s2);
    if (op == "%") return Decimal(std::min(p1 - s1, p2 - s2) + s, s);
    return DecimalOfSum(std::max(p1 - s1, p2 - s2), s, 1);
}

bool IsNational(const SqlType& t) {
    return t.base == B::NChar || t.base == B::NVarChar;
}

SqlType Text(bool national, int length = 8000) {
    SqlType t = Of(national ? B::NVarChar : B::VarChar);
    t.length = length;
    return t;
}

// The characters of the longest text of a type that is not a large-value one (8,000 bytes).
int LongestText(bool national) {
    return national ? 4000 : 8000;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Whether values of the type are computed exactly at a scale: the whole numbers, bit, decimals and
// money (not float and real).
bool IsExact(const SqlType& t) {
    return t.base == B::Bit || IsWholeNumber(t) || t.base == B::Numeric || t.base == B::Money ||
           t.base == B::SmallMoney;
}

// The places after the point of an exact type's values.
int ScaleOf(const SqlType& t) {
    return t.base == B::Numeric ? t.scale : t.base == B::Money || t.base == B::SmallMoney ? 4 : 0;
}

// A whole number written in the text, as decimal arithmetic reads it: a decimal of its digits (3 is
// a decimal(1, 0), 100 a decimal(3, 0)), where a column or a variable of int is a decimal(10, 0).
SqlType AsOperand(const Expr& e, const SqlType& t) {
    const Expr* literal = &e;
    if (e.kind == Expr::Kind::Unary && e.op == "-") literal = e.args[0].get();
    if (literal->kind != Expr::Kind::Literal || !IsWholeNumber(t)) return t;
    const size_t lead = std::min(literal->text.find_first_not_of('0'), literal->text.size());
    return Of(B::Numeric, std::max(1, static_cast<int>(literal->text.size() - lead)), 0);
}

// The type of an exact result as kl_decimal names it (SqliteDecimals.h).
std::string DecimalTypeName(const SqlType& t) {
    if (t.base == B::Money || t.base == B::SmallMoney) return t.base == B::Money ? "MONEY" : "SMALLMONEY";
    return "DECIMAL(" + std::to_string(t.precision) + "," + std::to_string(t.scale) + ")";
}

// The type a variable's assignments convert to, as a conversion writes it: the declared type's name
// with the length, precision and scale the declaration gives it ("VARCHAR(1)" for VARCHAR,
// "DECIMAL(18,0)" for DECIMAL, "DATETIME2" as written).
std::string AssignedTypeName(const reader::TypeName& declared) {
    const accepted::Type* type = accepted::FindType(declared.name);
    if (type == nullptr) return "";
    const SqlType& t = declared.type;
    if (t.base == B::Real) return "REAL"; // FLOAT(1) to FLOAT(24) too
    if (t.datetime2) return "DATETIME2(" + std::to_string(t.precision) + ")";
    std::string name = type->name;
    if (type->takes == accepted::Type::Takes::Length)
        name += "(" + (t.length == SqlType::kMax ? std::string("MAX") : std::to_string(t.length)) + ")";
    else if (type->takes == accepted::Type::Takes::PrecisionAndScale)
        name += "(" + std::to_string(t.precision) + "," + std::to_string(t.scale) + ")";
    return name;
}

// The name SQL Server's messages give a type ("int", "numeric", "varchar"); a NULL is an int's.
std::string MessageName(const SqlType& t) {
    if (t.base == B::Null) return "int";
    if (t.base == B::Text || t.base == B::NText) return t.base == B::Text ? "text" : "ntext";
    if (t.base == B::SmallDateTime) return "smalldatetime";
    const std::string name = Lower(CastName(t).substr(0, CastName(t).find('(')));
    return name == "decimal" ? "numeric" : name;
}

// The characters SQL Server cuts REPLICATE's and REPLACE's result of a text of the type at, as the
// engine's functions are told it (SqliteFunctions.cpp): 8,000 bytes (4,000 characters of a
// national text), "0" (no cut) for a large-value type; "" where the type is not known.
std::string Longest(const SqlType& t) {
    const Family f = FamilyOf(t);
    if (f != Family::Character && f != Family::Number && f != Family::Date) return "";
    if (f == Family::Character && t.length == SqlType::kMax) return "0";
    return IsNational(t) ? "4000" : "8000";
}

// Whether a type is one whose text SQL Server writes otherwise than the engine keeps its values (a
// float's six digits, a money's two decimals, a date's day alone, a decimal's digits of its scale),
// which a conversion to a text is told by a CAST to that type (Dialect).
bool WrittenByItsType(const SqlType& t) {
    return t.base == B::Float || t.base == B::Real || t.base == B::Money || t.base == B::SmallMoney ||
           t.base == B::Date || (t.base == B::Numeric && t.precision >= 1);
}

} // namespace

SqlType TypeOf(SqlType::Base base, int precision, int scale) {
    SqlType t;
    t.base = base;
    t.precision = precision;
    t.scale = scale;
    return t;
}

Family FamilyOf(const SqlType& type) {
    switch (type.base) {
    case B::Unknown:
        return Family::None;
    case B::Null:
        return Family::Null;
    case B::Bit:
    case B::TinyInt:
    case B::SmallInt:
    case B::Int:
    case B::BigInt:
    case B::Numeric:
    case B::Money:
    case B::SmallMoney:
    case B::Float:
    case B::Real:
        return Family::Number;
    case B::Char:
    case B::VarChar:
    case B::NChar:
    case B::NVarChar:
        return Family::Character;
    case B::DateTime:
    case B::SmallDateTime:
    case B::Date:
        return Family::Date;
    default:
        return Family::Other;
    }
}

bool IsWholeNumber(const SqlType& type) {
    return type.base == B::TinyInt || type.base == B::SmallInt || type.base == B::Int ||
           type.base == B::BigInt;
}

int Precedence(SqlType::Base base) {
    const auto* at = std::find(std::begin(kPrecedence), std::end(kPrecedence), base);
    return at == std::end(kPrecedence) ? 0 : static_cast<int>(at - std::begin(kPrecedence)) + 1;
}

SqlType Higher(const SqlType& a, const SqlType& b) {
    if (!a.Known() || !b.Known()) return {};
    if (a.base == B::Null) return b;
    if (b.base == B::Null) return a;
    if (a.base == b.base) {
        SqlType t = a;
        if (a.base == B::Numeric)
            return DecimalOfSum(std::max(a.precision - a.scale, b.precision - b.scale),
                                std::max(a.scale, b.scale), 0);
        t.length = a.length == SqlType::kMax || b.length == SqlType::kMax ? SqlType::kMax
                                                                          : std::max(a.length, b.length);
        return t;
    }
    return Precedence(a.base) >= Precedence(b.base) ? a : b;
}

SqlType ArithmeticResult(std::string_view op, const SqlType& a, const SqlType& b) {
    if (!a.Known() || !b.Known()) return {};
    const Family fa = FamilyOf(a), fb = FamilyOf(b);
    if (op == "+" && fa == Family::Character && fb == Family::Character) {
        const bool national = IsNational(a) || IsNational(b);
        if (a.length == SqlType::kMax || b.length == SqlType::kMax) return Text(national, SqlType::kMax);
        return Text(national, std::min(a.length + b.length, LongestText(national)));
    }
    const SqlType t = Higher(a, b);
    const Family ft = FamilyOf(t);
    if (ft == Family::Date) return (op == "+" || op == "-") ? Of(B::DateTime) : SqlType{};
    if (ft != Family::Number) return ft == Family::Null ? t : SqlType{};
    if (t.base == B::Numeric && fa != Family::Character && fb != Family::Character &&
        FamilyOf(a) != Family::Null && FamilyOf(b) != Family::Null)
        return DecimalResult(op, a, b);
    return t;
}

namespace {

// SUM, AVG and the functions that keep their argument's type (POWER, ABS, CEILING, FLOOR, ROUND,
// DEGREES, RADIANS) of a value of that type: of a tinyint, smallint or int an int, of a bigint a
// bigint, of a decimal a decimal of 38 digits at its scale (AVG's at least 6, ROUND's of the
// decimal's own precision) or of its whole digits (CEILING, FLOOR), of money money, of a float or
// a real a float; a function's (not an aggregate's, which fails) of a bit or a text a float.
SqlType KeptTypeResult(std::string_view name, const SqlType& first) {
    switch (first.base) {
    case B::TinyInt:
    case B::SmallInt:
    case B::Int:
        return Of(B::Int);
    case B::BigInt:
        return first;
    case B::Numeric:
        if (name == "ROUND") return first;
        if (name == "CEILING" || name == "FLOOR") return Of(B::Numeric, first.precision, 0);
        return Of(B::Numeric, kMaxPrecision, name == "AVG" ? std::max(first.scale, 6) : first.scale);
    case B::SmallMoney:
    case B::Money:
        return Of(B::Money);
    case B::Real:
    case B::Float:
        return Of(B::Float);
    default:
        break;
    }
    const bool aggregate = name == "SUM" || name == "AVG";
    return !aggregate && (first.base == B::Bit || FamilyOf(first) == Family::Character) ? Of(B::Float)
                                                                                        : SqlType{};
}

} // namespace

SqlType FunctionResult(std::string_view name, const std::vector<SqlType>& arguments) {
    const SqlType first = arguments.empty() ? SqlType{} : arguments[0];
    if (name == "COUNT" || name == "LEN" || name == "YEAR" || name == "MONTH" || name == "DAY" ||
        name == "DATEPART" || name == "DATEDIFF" || name == "CHARINDEX" || name == "PATINDEX" ||
        name == "ROW_NUMBER" || name == "RANK" || name == "DENSE_RANK" || name == "NTILE")
        return Of(name == "ROW_NUMBER" || name == "RANK" || name == "DENSE_RANK" || name == "NTILE"
                      ? B::BigInt
                      : B::Int);
    // DATEADD keeps its date's type; a text's or a number's is a datetime.
    if (name == "DATEADD" && arguments.size() == 2 && FamilyOf(arguments[1]) == Family::Date)
        return arguments[1];
    if (name == "GETDATE" || name == "DATEADD") return Of(B::DateTime);
    if (name == "SUM" || name == "AVG" || name == "POWER" || name == "ABS" || name == "CEILING" ||
        name == "FLOOR" || name == "ROUND" || name == "DEGREES" || name == "RADIANS")
        return KeptTypeResult(name, first);
    if (name == "MAX" || name == "MIN" || name == "ISNULL" || name == "NULLIF" || name == "LAG" ||
        name == "LEAD")
        return FamilyOf(first) == Family::Number || FamilyOf(first) == Family::Date ||
                       FamilyOf(first) == Family::Character
                   ? first
                   : SqlType{};
    if (name == "COALESCE") {
        SqlType t = Of(B::Null);
        for (const SqlType& a : arguments)
            t = Higher(t, a);
        return t;
    }
    // A text of a large-value type gives one.
    if (name == "UPPER" || name == "LOWER" || name == "LTRIM" || name == "RTRIM" || name == "LEFT" ||
        name == "RIGHT" || name == "SUBSTRING" || name == "REPLACE" || name == "REPLICATE")
        return first.Known() ? Text(IsNational(first), first.length == SqlType::kMax ? SqlType::kMax : 8000)
                             : SqlType{};
    if (name == "SPACE" || name == "CHAR") return Text(false);
    if (name == "SQRT" || name == "EXP" || name == "LOG" || name == "LOG10" || name == "SIN" ||
        name == "COS" || name == "TAN" || name == "ASIN" || name == "ACOS" || name == "ATAN")
        return Of(B::Float);
    return {};
}

SqlType DeclaredType(std::string_view declared) {
    std::string text = Lower(WithoutIdentity(declared));
    // A caller's decimal column is declared "FLOAT DECIMAL(10,2)" (Dialect.h, AsCallersStatement).
    if (text.starts_with("float ") && text.size() > 6) text = text.substr(6);
    const size_t open = text.find('(');
    std::string name = text.substr(0, std::min(open, text.find(' ')));
    const accepted::Type* type = accepted::FindType(name);
    if (type == nullptr) return {};
    SqlType t = Of(type->base);
    t.length = type->defaultLength;
    if (type->base == B::Numeric) {
        t.precision = 18;
        t.scale = 0;
    }
    if (open == std::string::npos) return t;
    const char* at = text.c_str() + open + 1;
    char* end = nullptr;
    const long first = std::strtol(at, &end, 10);
    if (type->takes == accepted::Type::Takes::Length) {
        t.length = end == at ? SqlType::kMax : static_cast<int>(first);
    } else if (type->takes == accepted::Type::Takes::PrecisionAndScale) {
        t.precision = static_cast<int>(first);
        t.scale = *end == ',' ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : 0;
    } else {
        t.precision = static_cast<int>(first);
    }
    return t;
}

std::string CastName(const SqlType& type) {
    switch (type.base) {
    case B::Bit:
        return "BIT";
    case B::TinyInt:
        return "TINYINT";
    case B::SmallInt:
        return "SMALLINT";
    case B::Int:
        return "INT";
    case B::BigInt:
        return "BIGINT";
    case B::Numeric:
        return "DECIMAL(" + std::to_string(type.precision) + "," + std::to_string(type.scale) + ")";
    case B::Money:
        return "MONEY";
    case B::SmallMoney:
        return "SMALLMONEY";
    case B::Float:
        return "FLOAT";
    case B::Real:
        return "REAL";
    case B::Date:
        return "DATE";
    case B::DateTime:
    case B::SmallDateTime:
        return "DATETIME";
    case B::Char:
    case B::VarChar:
    case B::NChar:
    case B::NVarChar: {
        const char* name = type.base == B::Char      ? "CHAR"
                           : type.base == B::VarChar ? "VARCHAR"
                           : type.base == B::NChar   ? "NCHAR"
                                                     : "NVARCHAR";
        return std::string(name) + "(" +
               (type.length == SqlType::kMax ? "MAX" : std::to_string(type.length)) + ")";
    }
    default:
        return "";
    }
}

namespace {

// The columns a FROM item gives, under the name a column may be qualified with.
struct Source {
    std::string name;  // in small letters
    std::string table; // a table or view of the schema, whose columns are looked up one by one
    std::vector<std::pair<std::string, SqlType>> columns; // else the columns, names in small letters
    bool known = true; // false: columns not known (a * of a derived table, a CTE being typed)
};
struct Scope {
    std::vector<Source> sources;
    const Scope* outer = nullptr;
};

// Where an edit of the typing is written: into the T-SQL text it gives back (TypedText::text), into
// the engine's text (TypedText::engine), or into both.
enum Forms : unsigned { kTSql = 1, kEngine = 2, kBoth = 3 };

// A link of a chain of binary operators as the engine's text writes it: the step's operator, its
// right operand negated (a date less a number: the date moved back), and the conversions of its
// result, in order.
struct Step {
    const Expr* node;
    std::string op;
    bool negated = false;
    std::vector<std::string> casts;
    // A link of decimals or money: the arguments of kl_op_decimal after its operand (", '+', scale
    // of a, scale of b, 'DECIMAL(p,s)'"), and those of the link reversed (", 'r+', scale of b, scale
    // of a, ..."); empty for another link.
    std::string exact, exactReversed;
    // The conversions of its right operand, where the link is reversed: steps after that operand.
    std::vector<std::string> rightCasts;
    // Written from its right operand, its left one after it (TypedText): a op b as "b REGEXP
    // kl_op_radd(a)".
    bool reversed = false;
};

// The depth of nested calls a right operand may reach before its link is written reversed: below it
// a chain is written in the caller's order.
constexpr size_t kDeepOperand = 3;

// The left spine of a chain of binary operators, which SQL Server computes left to right: the top
// operation, its left operand while that is one (or one in parentheses), down to the first operand.
struct Spine {
    std::vector<const Expr*> links;  // the operations, the innermost (the first computed) first
    std::vector<const Expr*> parens; // the parentheses around a link of the spine
    const Expr* first = nullptr;
};

Spine SpineOf(const Expr& top) {
    Spine spine;
    const Expr* e = &top;
    for (;;) {
        if (e->kind == Expr::Kind::Binary) {
            spine.links.push_back(e);
            e = e->args[0].get();
        } else if (e->kind == Expr::Kind::Parenthesis && e->args[0]->kind == Expr::Kind::Binary &&
                   e != &top) {
            spine.parens.push_back(e);
            e = e->args[0].get();
        } else {
            break;
        }
    }
    std::reverse(spine.links.begin(), spine.links.end());
    spine.first = e;
    return spine;
}

// The function of the engine's text that computes a step of an operator (SqliteArithmetic.h), or
// the step reversed: its operand the left one.
std::string StepFunction(const std::string& op, bool reversed) {
    static const std::pair<const char*, const char*> kSteps[] = {
        {"+", "add"},    {"-", "subtract"}, {"*", "multiply"}, {"/", "divide"},
        {"%", "modulo"}, {"&", "and"},      {"|", "or"},       {"^", "xor"},
    };
    for (const auto& [symbol, function] : kSteps)
        if (op == symbol) return std::string(reversed ? "kl_op_r" : "kl_op_") + function;
    return "";
}

// Whether a chain is SQLite's own as written: "-" and "*" alone, or "&" and "|" alone, which
// SQLite's operators compute in T-SQL's order, with no conversion of a result.
bool IsSqlitesChain(const std::vector<Step>& steps) {
    const auto among = [&](const char* ops) {
        return std::all_of(steps.begin(), steps.end(), [&](const Step& s) {
            return s.op.size() == 1 && std::strchr(ops, s.op[0]) != nullptr && !s.negated &&
                   s.casts.empty() && s.exact.empty() && !s.reversed;
        });
    };
    return among("-*") || among("&|");
}

// The pass over one text: each expression typed, the conversions SQL Server makes where they meet
// recorded as CASTs around a range of tokens, and the chains of operators and the parentheses as the
// engine's text writes them.
class Typing {
public:
    Typing(const reader::Read& read, const ColumnOf& columnOf, const IndexOf& indexOf)
        : read_(read), columnOf_(columnOf), indexOf_(indexOf) {}

    void Run() {
        for (const Statement& s : read_.statements)
            TypeStatement(s);
    }
    // The text with the edits of one form written in.
    std::string Text(Forms form) const;
    TextEdits Engine() const;
    const std::vector<types::Hoist>& Hoists() const { return hoists_; }
    const std::vector<types::Separate>& Separates() const { return separates_; }

private:
    struct Item {
        const Expr* expr;
        std::string name; // the column it names in the result
        SqlType type;
    };
    // An edit: its text, the forms it is written in; or, after a token, the place where a range moved
    // there is written (its index in moves_).
    struct Mark {
        std::string text;
        unsigned forms;
        int move = -1;
    };
    // A range of tokens written after another token (types::Move): the edits before its first token
    // that go with it, the innermost `inside` of them.
    struct Moved {
        reader::TokenRange range;
        size_t inside;
    };

    void TypeStatement(const Statement& s);
    void TypeCtes(const std::vector<reader::Cte>& with, const Scope* outer);
    std::vector<Item> TypeQuery(const Query& q, const Scope* outer);
    std::vector<Item> TypeCore(const reader::SelectCore& core, const Scope* outer, Scope& scope);
    void AddSource(const TableRef& ref, Scope& scope);
    Source TableSource(const std::string& table, const std::string& alias);
    SqlType TypeExpr(const Expr& e, const Scope& scope);
    SqlType TypeChain(const Expr& top, const Scope& scope);
    SqlType TypeCall(const Expr& e, const Scope& scope);
    // The arguments of a text function that SQL Server reads as texts, converted as it converts them
    // (AsText); REPLICATE and REPLACE told the characters their result is cut at (Longest).
    void TextArguments(const Expr& call, const std::vector<const Expr*>& args,
                       const std::vector<SqlType>& types);
    // The arguments of the date functions as SQL Server takes them: DATEADD's number converted to an
    // int, its date's type told to the engine (a fourth argument naming a date, smalldatetime or
    // datetime2), which its result keeps; a part of the time of day of a DATE fails.
    void DateArguments(const Expr& call, const std::vector<const Expr*>& args,
                       const std::vector<SqlType>& types);
    // The arguments of a number function (ABS, ROUND, SQRT, ...) as SQL Server takes them: a date
    // refused by name (the engine would read its text), a text or a bit of the functions that keep
    // their argument's type (ABS, CEILING, FLOOR, ROUND, POWER, DEGREES, RADIANS) converted to a
    // float and ROUND's length to an int, and the ROUND of a decimal told the whole digits of its
    // type.
    void NumberArguments(const Expr& call, const std::vector<const Expr*>& args,
                         const std::vector<SqlType>& types);
    // The argument of an aggregate as SQL Server takes it: SUM, AVG, MAX and MIN of a bit fail; the
    // AVG of a whole number of an int or smaller type sums it as an int; LAG's and LEAD's default is
    // converted to their value's type.
    void AggregatedArguments(const Expr& call, const std::vector<const Expr*>& args,
                             const std::vector<SqlType>& types);
    // The arguments of a text function that SQL Server reads as whole numbers (a length, a start, a
    // count, a code): a text converted to int as SQL Server converts it ('x' fails). SUBSTRING of a
    // number or a date fails as SQL Server fails it.
    void CountArguments(const Expr& call, const std::vector<const Expr*>& args,
                        const std::vector<SqlType>& types);
    // NULLIF compares its arguments as SQL Server compares them and gives its first: the second
    // converted to the first's type; a first that SQL Server would convert to the second's for the
    // comparison is refused by name.
    void NullIfOperands(const Expr& call, const std::vector<const Expr*>& args,
                        const std::vector<SqlType>& types);
    SqlType TypeCase(const Expr& e, const Scope& scope);
    SqlType Column(const Expr& e, const Scope& scope);
    // A subquery or a derived table typed in the scope around it, and told whether it may be hoisted
    // (Frame).
    std::vector<Item> TypeSubquery(const Query& q, const Scope* around, bool expression = false);
    // The subqueries of a statement that read their outer queries' columns nested past what the
    // engine's parser holds: every kSeparateDepth levels, one written as a statement of its own.
    bool SeparateSubqueries();
    // The subqueries of a statement that nest deep written as its common table expressions.
    void HoistSubqueries(const Statement& s);
    // DROP INDEX as the engine's text writes it (TypeCallersText).
    void DropIndex(const Statement& s);
    // A column (its name in small letters) of a source.
    ColumnLookup Lookup(const Source& source, const std::string& name);
    // Each of `es` converted to the type of highest precedence among them (and `also`); that type.
    SqlType Meet(const std::vector<const Expr*>& es, const std::vector<SqlType>& types, SqlType also = {});
    // e (of type `from`) converted to `to` where SQL Server converts it and SQLite would not: a text to
    // a number or a date, a number to a date. Whether it was.
    bool Convert(const Expr& e, const SqlType& from, const SqlType& to, const std::string& alias = "",
                 unsigned forms = kBoth);
    // A column of a WHERE, GROUP BY or HAVING that names an alias of the select list and no column
    // of FROM: SQLite would read the alias, SQL Server fails.
    void CheckNotAlias(const Expr& e, const Scope& scope);
    void Wrap(reader::TokenRange range, const SqlType& to, const std::string& alias = "",
              unsigned forms = kBoth);
    void Enclose(reader::TokenRange range, const std::string& open, const std::string& close,
                 unsigned forms = kBoth);
    // The first and last tokens of a range that are not blanks (begin == end: none).
    std::pair<size_t, size_t> Solid(reader::TokenRange range) const;
    // The operator of a binary operation: the first token after its left operand.
    size_t OperatorOf(const Expr& e) const;
    void Replace(size_t token, const std::string& text, unsigned forms);
    // date - n written date + -(n): "+" moves a date by days, SQLite's "-" would read the date as a
    // number.
    void DaysBack(const Expr& e);
    // The chain of a spine written for the engine, flat (Spine, Step).
    void WriteChain(const Expr& top, const Spine& spine, const std::vector<Step>& steps,
                    const SqlType& result);
    // Parentheses dropped in the engine's text around what delimits itself.
    void DropParentheses(const Expr& e);
    // The parentheses the engine's text writes around a chain (WriteChain) dropped where the chain
    // starts another one, as a reversed link's right operand does.
    void DropChainParentheses(const Expr& e);
    // How deep the engine's text of e nests calls and parentheses, about: a chain as it is written.
    size_t Nesting(const Expr& e);
    // The link's left operand, and the links before it, written after its right operand as the step
    // of the reversed operator (Step::reversed).
    void WriteReversed(const Step& step, size_t inside);
    // The first token that is no blank at or after `token`, and the last one of a range.
    size_t SolidFrom(size_t token) const;
    size_t LastSolid(reader::TokenRange range) const;
    // A link a op b of exact operands of types a and b (a whole number written in the text as a
    // decimal of its digits) whose result is a decimal or money, computed exactly at the result's
    // scale: in T-SQL written as kl_decimal (SqliteDecimals.h), for the engine as a step of
    // kl_op_decimal (`step`); that result's type.
    SqlType ExactOperation(const Expr& e, SqlType a, SqlType b, SqlType result, Step& step);
    // SUM or AVG of decimals or money (of type `argument`), written through kl_decimal_sum or
    // kl_decimal_avg and brought to `result` by kl_decimal.
    void ExactAggregate(const Expr& e, const SqlType& argument, const SqlType& result);
    // A CAST or CONVERT of a value of a character type to a character type, written as kl_convert
    // told that its value is a text: a text in the engine's form of dates stays that text.
    void TextConversion(const Expr& e);
    // A value of type `from` assigned to a variable (DECLARE, SET, SELECT @v = ...) converted to the
    // variable's declared type, as SQL Server converts it: a text to a text stays a text.
    void Assign(const Expr& value, const SqlType& from, const std::string& variable);
    // Refuses the operands SQL Server refuses to an operator: a float's % (modulo), a number with a
    // fraction or a date beside &, | and ^, and under ~.
    static void CheckOperands(const Expr& e, const SqlType& a, const SqlType& b);
    // The result of a link `a op b` of a chain (`step`, after `steps`) written as SQL Server computes
    // it where the engine would not: datetimes added or taken as days (a text beside one converted
    // to a datetime), a text of two that are not of a large-value type cut at 8,000 bytes, a float
    // (or real) and a decimal of 38 digits converted to their type, so that past it they fail as SQL
    // Server fails.
    void CheckedResult(const Expr& e, const SqlType& a, const SqlType& b, const SqlType& result,
                       std::vector<Step>& steps, Step& step);
    // The left operand of a link (of type `from`) converted to `to` (Convert, Wrap): the first
    // operand of its chain enclosed, the result of the links before it as a step of theirs.
    void ConvertLeft(const Expr& left, const SqlType& from, const SqlType& to, std::vector<Step>& steps);
    void WrapLeft(const Expr& left, const SqlType& to, std::vector<Step>& steps);
    // The right operand of a link converted: enclosed, or, where the link is reversed, by steps
    // after it (Step::rightCasts).
    void ConvertRight(const Expr& right, const SqlType& from, const SqlType& to, Step& step);
    void WrapRight(const Expr& right, const SqlType& to, Step& step);
    // e, of a type WrittenByItsType, written as a CAST to its type, which its conversion to a text
    // reads (a CAST of the same type is left as it is).
    void MarkType(const Expr& e, const SqlType& type);
    // e converted to a text where SQL Server converts it implicitly (the argument of a text function,
    // an operand of LIKE): a date, a float or a money written as SQL Server writes it.
    void AsText(const Expr& e, const SqlType& type);

    const reader::Read& read_;
    const ColumnOf& columnOf_;
    const IndexOf& indexOf_;
    std::map<std::pair<std::string, std::string>, ColumnLookup> looked_; // (table, column), small letters
    std::map<std::string, SqlType> variables_;
    std::map<std::string, std::string> assignedAs_; // of each variable: AssignedTypeName
    std::vector<std::string> aliases_; // of the select list whose WHERE, GROUP BY or HAVING is typed
    std::vector<std::string> ordered_; // the names of the select list whose ORDER BY is typed
    std::map<std::string, Source> ctes_;
    std::map<size_t, std::vector<Mark>> opens_;  // before a token, the innermost first
    std::map<size_t, std::vector<Mark>> closes_; // after a token, the innermost first
    std::map<size_t, std::string> replaced_[2];  // a token written otherwise: in T-SQL, for the engine
    std::set<const Expr*> chains_;               // the tops of the chains written as steps
    // Where the parentheses of each chain written as steps are: the token before which and the index
    // of its mark there, the token after which and the index of its mark there.
    struct ChainParentheses {
        size_t open, openMark, close, closeMark;
    };
    std::map<const Expr*, ChainParentheses> chainParentheses_;
    std::vector<Moved> moves_;
    std::map<const Expr*, size_t> nesting_; // of the expressions Nesting has measured
    // The subqueries (and derived tables) being typed, the outermost first: the scope around each,
    // whether it may be written as a common table expression (it reads no column of a scope around
    // it, no column whose table the schema does not tell, and is not part of a common table
    // expression).
    struct Frame {
        const Scope* around;
        bool hoistable;
        // What it reads outside itself (the columns of the queries around it, the variables); and
        // whether it reads a column whose table the schema does not tell, or a common table
        // expression of the statement (which a statement of its own would not know).
        std::vector<const Expr*> outer = {};
        bool unknown = false;
    };
    std::vector<Frame> frames_;
    size_t inCtes_ = 0;                 // common table expressions being typed
    size_t deepest_ = 0;                // the deepest subquery of the statement
    std::vector<const Query*> hoisted_; // the subqueries of the statement that may be hoisted
    std::vector<types::Hoist> hoists_;
    // The subqueries of the statement in an expression that may be prepared as statements of their
    // own (SeparateQueries.h): how deep each is, what it reads outside itself.
    struct Separable {
        const Query* query;
        size_t depth;
        std::vector<const Expr*> outer;
        bool correlated;
    };
    std::vector<Separable> separable_;
    std::vector<types::Separate> separates_;
};

std::string Typing::Text(Forms form) const {
    std::string out;
    const std::map<size_t, std::string>& replaced = replaced_[form == kTSql ? 0 : 1];
    for (size_t i = 0; i < read_.tokens.size(); ++i) {
        if (auto it = opens_.find(i); it != opens_.end())
            for (auto o = it->second.rbegin(); o != it->second.rend(); ++o)
                if (o->forms & form) out += o->text;
        auto r = replaced.find(i);
        out += r != replaced.end() ? r->second : read_.tokens[i].text;
        if (auto it = closes_.find(i); it != closes_.end())
            for (const Mark& c : it->second)
                if (c.forms & form) out += c.text;
    }
    return out;
}

TextEdits Typing::Engine() const {
    TextEdits edits;
    // The edits before a token of the engine's text, from the mark `from` to the mark `to` (the
    // outermost first).
    const auto written = [&](const std::vector<Mark>& marks, size_t from, size_t to) {
        std::string out;
        for (size_t i = std::min(to, marks.size()); i > from; --i)
            if (marks[i - 1].forms & kEngine) out += marks[i - 1].text;
        return out;
    };
    // The moves that start at each token, the innermost first: each writes the edits before the token
    // from its inner one's to its own; what is outside the outermost stays before the token.
    std::map<size_t, std::vector<size_t>> starting;
    edits.moves.resize(moves_.size());
    for (size_t m = 0; m < moves_.size(); ++m) {
        edits.moves[m].range = moves_[m].range;
        starting[moves_[m].range.begin].push_back(m);
    }
    static const std::vector<Mark> kNone;
    for (auto& [token, moved] : starting) {
        std::sort(moved.begin(), moved.end(),
                  [&](size_t x, size_t y) { return moves_[x].range.end < moves_[y].range.end; });
        const auto marks = opens_.find(token);
        const std::vector<Mark>& at = marks == opens_.end() ? kNone : marks->second;
        size_t from = 0;
        for (const size_t m : moved) {
            const size_t to = std::max(from, moves_[m].inside);
            edits.moves[m].opening = written(at, from, to);
            from = to;
        }
        if (std::string outside = written(at, from, at.size()); !outside.empty())
            edits.before[token] = std::move(outside);
    }
    for (const auto& [token, marks] : opens_)
        if (std::string all = written(marks, 0, marks.size()); starting.count(token) == 0 && !all.empty())
            edits.before[token] = std::move(all);
    for (const auto& [token, marks] : closes_) {
        std::string out;
        for (const Mark& c : marks) {
            if (c.move >= 0) {
                edits.moves[static_cast<size_t>(c.move)].to = token;
                edits.moves[static_cast<size_t>(c.move)].lead = std::exchange(out, {});
            } else if (c.forms & kEngine) {
                out += c.text;
            }
        }
        if (!out.empty()) edits.after[token] = std::move(out);
    }
    edits.instead = replaced_[1];
    return edits;
}

std::pair<size_t, size_t> Typing::Solid(reader::TokenRange range) const {
    const auto& t = read_.tokens;
    size_t begin = range.begin, end = std::min(range.end, t.size());
    while (begin < end && !t[begin].Solid())
        ++begin;
    while (end > begin && !t[end - 1].Solid())
        --end;
    return {begin, end};
}

void Typing::Enclose(reader::TokenRange range, const std::string& open, const std::string& close,
                     unsigned forms) {
    const auto [begin, end] = Solid(range);
    if (begin == end) return;
    // Recorded after every edit inside its range: it opens before and closes after them.
    if (!open.empty()) opens_[begin].push_back({open, forms});
    closes_[end - 1].push_back({close, forms});
}

void Typing::Wrap(reader::TokenRange range, const SqlType& to, const std::string& alias, unsigned forms) {
    const std::string cast = " AS " + CastName(to) + ")";
    if (alias.empty()) return Enclose(range, "CAST(", cast, forms);
    // Named as the column it converts: in T-SQL's brackets, and as the engine's text names it.
    if (forms & kTSql)
        Enclose(range, "CAST(", cast + " AS [" + rtl::StringReplaceAll(alias, "]", "]]") + "]", kTSql);
    if (forms & kEngine) Enclose(range, "CAST(", cast + " AS " + reader::EngineName(alias), kEngine);
}

size_t Typing::OperatorOf(const Expr& e) const {
    const auto& t = read_.tokens;
    size_t op = e.args[0]->range.end;
    while (op < t.size() && !t[op].Solid())
        ++op;
    return op;
}

void Typing::Replace(size_t token, const std::string& text, unsigned forms) {
    if (forms & kTSql) replaced_[0][token] = text;
    if (forms & kEngine) replaced_[1][token] = text;
}

void Typing::DaysBack(const Expr& e) {
    const size_t op = OperatorOf(e);
    if (op >= read_.tokens.size() || read_.tokens[op].text != "-") return;
    Replace(op, "+ -(", kTSql);
    Enclose(e.args[1]->range, "", ")", kTSql);
}

void Typing::WriteChain(const Expr& top, const Spine& spine, const std::vector<Step>& steps,
                        const SqlType& result) {
    chains_.insert(&top);
    const auto [begin, end] = Solid(top.range);
    // The edits before a reversed link's left operand so far are its own, which move with it; the
    // chain's parentheses, and what encloses the chain, stay.
    std::vector<size_t> inside(steps.size(), 0);
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].reversed) {
            const auto marks = opens_.find(Solid(steps[i].node->args[0]->range).first);
            inside[i] = marks == opens_.end() ? 0 : marks->second.size();
        }
    ChainParentheses parentheses{begin, opens_[begin].size(), end - 1, 0};
    opens_[begin].push_back({"(", kEngine});
    for (const Expr* paren : spine.parens) {
        const auto [open, close] = Solid(paren->range);
        Replace(open, " ", kEngine);
        Replace(close - 1, " ", kEngine);
    }
    bool adds = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        adds = adds || step.op == "+";
        if (step.reversed) {
            WriteReversed(step, inside[i]);
            continue;
        }
        // A link of decimals or money is computed exactly (kl_op_decimal), told its operator, its
        // operands' scales and its result's type.
        const std::string function = step.exact.empty() ? StepFunction(step.op, false) : "kl_op_decimal";
        Replace(OperatorOf(*step.node), std::string(" REGEXP ") + function + (step.negated ? "(-(" : "("),
                kEngine);
        std::string close = step.negated ? "))" : step.exact + ")";
        for (const std::string& type : step.casts)
            close += " REGEXP kl_op_cast('" + type + "')";
        Enclose(step.node->args[1]->range, "", close, kEngine);
    }
    // A sum that may join texts compares them as the code collation does, as "+" of texts does.
    const Family family = FamilyOf(result);
    const bool text = adds && family != Family::Number && family != Family::Date;
    parentheses.closeMark = closes_[end - 1].size();
    closes_[end - 1].push_back({text ? std::string(") COLLATE ") + kCodeCollation : ")", kEngine});
    chainParentheses_[&top] = parentheses;
}

void Typing::WriteReversed(const Step& step, size_t inside) {
    const auto [leftBegin, leftEnd] = Solid(step.node->args[0]->range);
    const Expr& right = *step.node->args[1];
    Replace(OperatorOf(*step.node), " ", kEngine);
    DropChainParentheses(right);
    moves_.push_back({{leftBegin, leftEnd}, inside});
    std::vector<Mark>& after = closes_[LastSolid(right.range)];
    const std::string function = step.exact.empty() ? StepFunction(step.op, true) : "kl_op_decimal";
    std::string open;
    for (const std::string& type : step.rightCasts)
        open += " REGEXP kl_op_cast('" + type + "')";
    after.push_back({open + " REGEXP " + function + "(", kEngine});
    after.push_back({"", kEngine, static_cast<int>(moves_.size() - 1)});
    std::string close = step.exactReversed + ")";
    for (const std::string& type : step.casts)
        close += " REGEXP kl_op_cast('" + type + "')";
    after.push_back({close, kEngine});
}

void Typing::DropChainParentheses(const Expr& e) {
    const Expr* inner = &e;
    while (inner->kind == Expr::Kind::Parenthesis)
        inner = inner->args[0].get();
    const auto written = chainParentheses_.find(inner);
    if (written == chainParentheses_.end()) return;
    const ChainParentheses& p = written->second;
    opens_[p.open][p.openMark].text.clear();
    closes_[p.close][p.closeMark].text.clear();
}

size_t Typing::Nesting(const Expr& e) {
    if (const auto known = nesting_.find(&e); known != nesting_.end()) return known->second;
    size_t deepest = 0;
    switch (e.kind) {
    case Expr::Kind::Parenthesis:
        deepest = Nesting(*e.args[0]);
        break;
    case Expr::Kind::Subquery:
    case Expr::Kind::Exists:
        deepest = 1;
        break;
    default:
        for (const reader::ExprPtr& a : e.args)
            if (a) deepest = std::max(deepest, Nesting(*a) + 1);
    }
    nesting_[&e] = deepest;
    return deepest;
}

void Typing::DropParentheses(const Expr& e) {
    const Expr& inner = *e.args[0];
    switch (inner.kind) {
    case Expr::Kind::Literal:
    case Expr::Kind::Null:
    case Expr::Kind::Column:
    case Expr::Kind::Variable:
    case Expr::Kind::Parameter:
    case Expr::Kind::Call:
    case Expr::Kind::Cast:
    case Expr::Kind::Case:
    case Expr::Kind::Subquery:
    case Expr::Kind::Parenthesis:
        break;
    case Expr::Kind::Binary:
        if (chains_.count(&inner) != 0) break;
        return;
    default:
        return;
    }
    const auto [open, close] = Solid(e.range);
    if (close - open < 2) return;
    // A blank in their place: what stood on either side stays apart.
    Replace(open, " ", kEngine);
    Replace(close - 1, " ", kEngine);
}

size_t Typing::SolidFrom(size_t token) const {
    return Solid({token, read_.tokens.size()}).first;
}

size_t Typing::LastSolid(reader::TokenRange range) const {
    return Solid(range).second - 1;
}

SqlType Typing::ExactOperation(const Expr& e, SqlType a, SqlType b, SqlType result, Step& step) {
    if (!IsExact(a) || !IsExact(b)) return result;
    if (result.base == B::Numeric)
        result = DecimalResult(e.op, AsOperand(*e.args[0], a), AsOperand(*e.args[1], b));
    const size_t op = OperatorOf(e);
    if (op >= read_.tokens.size() || read_.tokens[op].text != e.op) return result;
    // A decimal written in the text goes as its digits, which kl_decimal reads exactly, where the
    // engine's number would hold no more than 15 of them.
    for (const auto& operand : e.args)
        if (operand->kind == Expr::Kind::Literal && operand->type.base == B::Numeric)
            Replace(SolidFrom(operand->range.begin), "'" + operand->text + "'", kBoth);
    step.exact = ", '" + e.op + "', " + std::to_string(ScaleOf(a)) + ", " + std::to_string(ScaleOf(b)) +
                 ", '" + DecimalTypeName(result) + "'";
    step.exactReversed = ", 'r" + e.op + "', " + std::to_string(ScaleOf(b)) + ", " +
                         std::to_string(ScaleOf(a)) + ", '" + DecimalTypeName(result) + "'";
    Replace(op, ",", kTSql);
    Enclose(e.range, "KL_DECIMAL(", step.exact + ")", kTSql);
    return result;
}

void Typing::ExactAggregate(const Expr& e, const SqlType& argument, const SqlType& result) {
    const bool sum = e.name == "SUM";
    Replace(SolidFrom(e.range.begin), sum ? "KL_DECIMAL_SUM" : "KL_DECIMAL_AVG", kBoth);
    // The exact sum brought to the result's scale (rounded: it has the argument's scale), the exact
    // average cut at it.
    Enclose(e.range, "KL_DECIMAL(",
            std::string(sum ? ", 0, '+', " : ", 1, '/', ") + std::to_string(ScaleOf(argument)) + ", 0, '" +
                DecimalTypeName(result) + "')");
}

void Typing::TextConversion(const Expr& e) {
    const std::string type = CastName(e.target.type);
    const size_t head = SolidFrom(e.range.begin), open = SolidFrom(head + 1), close = LastSolid(e.range);
    if (type.empty() || close >= read_.tokens.size() || read_.tokens[close].text != ")") return;
    Replace(head, "KL_CONVERT", kBoth);
    if (!e.convert) {
        // CAST(x AS type): KL_CONVERT('type', x, NULL, 'varchar').
        Replace(open, "('" + type + "', ", kBoth);
        for (size_t i = e.args[0]->range.end; i < close; ++i)
            Replace(i, "", kBoth);
        Replace(close, ", NULL, 'varchar')", kBoth);
        return;
    }
    // CONVERT(type, x[, style]): KL_CONVERT('type', x, style or NULL, 'varchar').
    for (size_t i = e.target.range.begin; i < e.target.range.end; ++i)
        Replace(i, i == SolidFrom(e.target.range.begin) ? "'" + type + "'" : "", kBoth);
    Replace(close, std::string(e.args.size() > 1 ? "" : ", NULL") + ", 'varchar')", kBoth);
}

void Typing::Assign(const Expr& value, const SqlType& from, const std::string& variable) {
    const auto to = assignedAs_.find(Lower(variable));
    const auto type = variables_.find(Lower(variable));
    if (to == assignedAs_.end() || to->second.empty() || type == variables_.end()) return;
    if (FamilyOf(from) == Family::Character && FamilyOf(type->second) == Family::Character)
        Enclose(value.range, "KL_CONVERT('" + to->second + "', ", ", NULL, 'varchar')");
    else
        Enclose(value.range, "CAST(", " AS " + to->second + ")");
}

void Typing::CheckOperands(const Expr& e, const SqlType& a, const SqlType& b) {
    const bool bitwise = e.op == "&" || e.op == "|" || e.op == "^" || e.op == "~";
    if (e.op != "%" && !bitwise) return;
    const auto refused = [&](const SqlType& t) {
        if (t.base == B::Float || t.base == B::Real) return true;
        return bitwise && (t.base == B::Numeric || t.base == B::Money || t.base == B::SmallMoney ||
                           FamilyOf(t) == Family::Date);
    };
    if (e.op == "~" && (refused(a) || FamilyOf(a) == Family::Character))
        throw EDatabaseError("Operand data type " + MessageName(a) + " is invalid for ~ operator.", 8117);
    if (e.op == "~" || !a.Known() || !b.Known() || a.base == B::Null || b.base == B::Null ||
        (!refused(a) && !refused(b)))
        return;
    const char* name = e.op == "%"   ? "modulo"
                       : e.op == "&" ? "boolean AND"
                       : e.op == "|" ? "boolean OR"
                                     : "boolean XOR";
    throw EDatabaseError("The data types " + MessageName(a) + " and " + MessageName(b) +
                             " are incompatible in the " + name + " operator.",
                         402);
}

void Typing::ConvertLeft(const Expr& left, const SqlType& from, const SqlType& to, std::vector<Step>& steps) {
    if (steps.empty()) {
        Convert(left, from, to);
    } else if (Convert(left, from, to, "", kTSql)) {
        steps.back().casts.push_back(CastName(to));
    }
}

void Typing::WrapLeft(const Expr& left, const SqlType& to, std::vector<Step>& steps) {
    if (steps.empty()) return Wrap(left.range, to);
    Wrap(left.range, to, "", kTSql);
    steps.back().casts.push_back(CastName(to));
}

void Typing::ConvertRight(const Expr& right, const SqlType& from, const SqlType& to, Step& step) {
    if (!step.reversed) {
        Convert(right, from, to);
    } else if (Convert(right, from, to, "", kTSql)) {
        step.rightCasts.push_back(CastName(to));
    }
}

void Typing::WrapRight(const Expr& right, const SqlType& to, Step& step) {
    if (!step.reversed) return Wrap(right.range, to);
    Wrap(right.range, to, "", kTSql);
    step.rightCasts.push_back(CastName(to));
}

void Typing::CheckedResult(const Expr& e, const SqlType& a, const SqlType& b, const SqlType& result,
                           std::vector<Step>& steps, Step& step) {
    // The link's result converted: a CAST around it in T-SQL, a step of its own for the engine.
    const auto convertLink = [&](const SqlType& to) {
        Wrap(e.range, to, "", kTSql);
        step.casts.push_back(CastName(to));
    };
    const Family fa = FamilyOf(a), fb = FamilyOf(b);
    const bool datetime =
        (fa == Family::Date || fb == Family::Date) && a.base != B::Date && b.base != B::Date;
    if ((e.op == "+" || e.op == "-") && FamilyOf(result) == Family::Date && datetime &&
        fa != Family::Number && fb != Family::Number) {
        // Days from 1900-01-01 added or taken: SQLite's "-" of two dates is 0, its "+" joins them.
        ConvertLeft(*e.args[0], a, Of(B::DateTime), steps);
        WrapLeft(*e.args[0], Of(B::Float), steps);
        ConvertRight(*e.args[1], b, Of(B::DateTime), step);
        WrapRight(*e.args[1], Of(B::Float), step);
        return convertLink(Of(B::DateTime));
    }
    if (e.op == "+" && fa == Family::Character && fb == Family::Character && a.length != SqlType::kMax &&
        b.length != SqlType::kMax && a.length + b.length > LongestText(result.base == B::NVarChar))
        return convertLink(result);
    const bool checked = e.op == "+" || e.op == "-" || e.op == "*" || e.op == "/";
    // (A link of decimals computed exactly fails past its precision itself.)
    if (checked && (result.base == B::Float || result.base == B::Real ||
                    (result.base == B::Numeric && result.precision == kMaxPrecision && step.exact.empty())))
        convertLink(result);
}

void Typing::MarkType(const Expr& e, const SqlType& type) {
    if (!WrittenByItsType(type) || (e.kind == Expr::Kind::Cast && CastName(e.target.type) == CastName(type)))
        return;
    Wrap(e.range, type);
}

void Typing::AsText(const Expr& e, const SqlType& type) {
    if (!WrittenByItsType(type) && FamilyOf(type) != Family::Date) return;
    MarkType(e, type);
    SqlType text = Of(B::VarChar);
    // As CAST(x AS VARCHAR) writes it; a decimal's digits, its sign and its point whatever their
    // number.
    text.length = type.base == B::Numeric ? std::max(30, type.precision + 2) : 30;
    Wrap(e.range, text);
}

bool Typing::Convert(const Expr& e, const SqlType& from, const SqlType& to, const std::string& alias,
                     unsigned forms) {
    const Family f = FamilyOf(from), t = FamilyOf(to);
    const bool needed = (f == Family::Character && (t == Family::Number || t == Family::Date)) ||
                        (f == Family::Number && t == Family::Date);
    if (!needed || CastName(to).empty()) return false;
    Wrap(e.range, to, alias, forms);
    return true;
}

SqlType Typing::Meet(const std::vector<const Expr*>& es, const std::vector<SqlType>& types, SqlType also) {
    SqlType t = also.Known() ? also : Of(B::Null);
    for (const SqlType& type : types)
        t = Higher(t, type);
    if (!t.Known()) return t;
    for (size_t i = 0; i < es.size(); ++i)
        Convert(*es[i], types[i], t);
    return t;
}

Source Typing::TableSource(const std::string& table, const std::string& alias) {
    Source source;
    if (auto cte = ctes_.find(Lower(table)); cte != ctes_.end())
        source = cte->second;
    else
        source.table = table;
    source.name = Lower(alias.empty() ? table : alias);
    return source;
}

ColumnLookup Typing::Lookup(const Source& source, const std::string& name) {
    if (!source.table.empty()) {
        auto key = std::make_pair(Lower(source.table), name);
        auto it = looked_.find(key);
        if (it == looked_.end()) it = looked_.emplace(std::move(key), columnOf_(source.table, name)).first;
        return it->second;
    }
    if (!source.known) return {};
    for (const auto& [column, type] : source.columns)
        if (column == name) return {ColumnLookup::Found::Column, type};
    return {ColumnLookup::Found::NoColumn, {}};
}

void Typing::AddSource(const TableRef& ref, Scope& scope) {
    switch (ref.kind) {
    case TableRef::Kind::Table:
        scope.sources.push_back(TableSource(ref.name, ref.alias));
        if (ctes_.count(Lower(ref.name)) != 0)
            for (Frame& frame : frames_)
                frame.unknown = true;
        break;
    case TableRef::Kind::Derived: {
        Source source;
        source.name = Lower(ref.alias);
        for (const Item& item : TypeSubquery(*ref.derived, scope.outer)) {
            source.known = source.known && item.expr != nullptr; // a * of columns not listed
            source.columns.emplace_back(Lower(item.name), item.type);
        }
        scope.sources.push_back(std::move(source));
        break;
    }
    case TableRef::Kind::Join:
        AddSource(*ref.left, scope);
        AddSource(*ref.right, scope);
        if (ref.on) TypeExpr(*ref.on, scope);
        break;
    }
}

SqlType Typing::Column(const Expr& e, const Scope& scope) {
    const std::string name = Lower(e.name), qualifier = Lower(e.qualifier);
    // A subquery around the scope the column is found in reads its outer query; one around a column
    // whose scope is not told may.
    const auto readsAround = [&](const Scope* where) {
        for (Frame& frame : frames_) {
            bool outside = where == nullptr;
            for (const Scope* s = frame.around; s != nullptr && !outside; s = s->outer)
                outside = s == where;
            if (!outside) continue;
            frame.hoistable = false;
            frame.unknown = frame.unknown || where == nullptr;
            frame.outer.push_back(&e);
        }
    };
    for (const Scope* s = &scope; s != nullptr; s = s->outer) {
        SqlType found;
        int matches = 0;
        bool unknownSource = false;
        for (const Source& source : s->sources) {
            if (!qualifier.empty() && source.name != qualifier) continue;
            const ColumnLookup lookup = Lookup(source, name);
            unknownSource = unknownSource || lookup.found == ColumnLookup::Found::NoTable;
            if (lookup.found == ColumnLookup::Found::Column) {
                found = lookup.type;
                ++matches;
            }
        }
        if (matches == 1 && !unknownSource) {
            readsAround(s);
            return found;
        }
        if (matches > 1 || unknownSource) {
            readsAround(nullptr);
            return {};
        }
    }
    // A row's number, which SQLite gives any table under these names, is no column of SQL Server's:
    // one where no table declares it (an ORDER BY may name the select list's).
    if (NamesTheRowNumber(name) && std::find(ordered_.begin(), ordered_.end(), name) == ordered_.end())
        throw EDatabaseError("Invalid column name '" + e.name + "'.", 207);
    readsAround(nullptr);
    return {};
}

std::vector<Typing::Item> Typing::TypeSubquery(const Query& q, const Scope* around, bool expression) {
    frames_.push_back({around, inCtes_ == 0});
    deepest_ = std::max(deepest_, frames_.size());
    std::vector<Item> items = TypeQuery(q, around);
    Frame& frame = frames_.back();
    if (frame.hoistable) hoisted_.push_back(&q);
    if (expression && inCtes_ == 0 && !frame.unknown)
        separable_.push_back({&q, frames_.size(), std::move(frame.outer), !frame.hoistable});
    frames_.pop_back();
    return items;
}

void Typing::DropIndex(const Statement& s) {
    const std::string on = indexOf_ ? indexOf_(s.index) : std::string();
    std::string written = "DROP INDEX ";
    // A text of this statement alone makes no index before it: one the schema does not hold is none.
    const bool none = on.empty() && indexOf_ && read_.statements.size() == 1 && !s.ifExists;
    if (none || (!on.empty() && !rtl::SameText(on, s.table))) {
        if (!s.ifExists)
            throw EDatabaseError("Cannot drop the index '" + s.table + "." + s.index +
                                     "', because it does not exist or you do not have permission.",
                                 3701);
        // Nothing to drop: the temporary schema holds no index of a caller's table.
        written += "IF EXISTS temp.";
    } else if (s.ifExists) {
        written += "IF EXISTS ";
    }
    written += reader::EngineName(s.index);
    const auto [begin, end] = Solid(s.range);
    for (size_t i = begin; i < end; ++i)
        Replace(i, i == begin ? written : "", kEngine);
}

void Typing::HoistSubqueries(const Statement& s) {
    const std::vector<const Query*> hoisted = std::exchange(hoisted_, {});
    const size_t deepest = std::exchange(deepest_, 0);
    const bool written = s.kind == Statement::Kind::Select || s.kind == Statement::Kind::Insert ||
                         s.kind == Statement::Kind::Update || s.kind == Statement::Kind::Delete;
    if (deepest <= kShallowSubqueries || !written || SeparateSubqueries()) return separable_.clear();
    separable_.clear();
    const std::vector<reader::Cte>& with = s.kind == Statement::Kind::Select ? s.query->with : s.with;
    for (const Query* q : hoisted) {
        types::Hoist h;
        h.range = q->range;
        h.name = "kl_subquery_" + std::to_string(hoists_.size() + 1);
        h.first = with.empty();
        h.at = with.empty() ? Solid(s.range).first : Solid(with.back().range).second - 1;
        hoists_.push_back(std::move(h));
    }
}

bool Typing::SeparateSubqueries() {
    if (std::none_of(separable_.begin(), separable_.end(),
                     [](const Separable& q) { return q.correlated && q.depth > kSeparateDepth; }))
        return false;
    // From the outermost: one nested kSeparateDepth levels within the statement or the nearest one
    // written so, whatever derived tables stand between.
    std::stable_sort(separable_.begin(), separable_.end(),
                     [](const Separable& a, const Separable& b) { return a.depth < b.depth; });
    std::vector<size_t> depths; // of the subqueries written so, by their place in separates_
    for (const Separable& q : separable_) {
        size_t within = q.depth;
        for (size_t i = separates_.size(); i-- > 0;)
            if (separates_[i].range.begin <= q.query->range.begin &&
                q.query->range.end <= separates_[i].range.end) {
                within = q.depth - depths[i];
                break;
            }
        if (within < kSeparateDepth) continue;
        // Each value read outside once, whatever the times it is read (the same column of the same
        // query, written alike).
        types::Separate separate{q.query->range, {}};
        std::map<std::string, size_t> parameterOf;
        for (const Expr* e : q.outer) {
            std::string shape;
            for (size_t i = e->range.begin; i < e->range.end; ++i)
                if (read_.tokens[i].Solid()) shape += Lower(read_.tokens[i].text);
            const auto [it, added] = parameterOf.emplace(shape, separate.parameters.size());
            if (added) separate.parameters.emplace_back();
            separate.parameters[it->second].push_back(e->range);
        }
        if (separate.parameters.size() > kMostOuterValues) continue;
        separates_.push_back(std::move(separate));
        depths.push_back(q.depth);
    }
    return true;
}

void Typing::CheckNotAlias(const Expr& e, const Scope& scope) {
    if (!e.qualifier.empty() || std::find(aliases_.begin(), aliases_.end(), Lower(e.name)) == aliases_.end())
        return;
    const std::string name = Lower(e.name);
    for (const Scope* s = &scope; s != nullptr; s = s->outer)
        for (const Source& source : s->sources)
            if (Lookup(source, name).found != ColumnLookup::Found::NoColumn) return;
    throw EDatabaseError("Invalid column name '" + e.name + "'.", 207);
}

SqlType Typing::TypeCase(const Expr& e, const Scope& scope) {
    // args: [the operand of a simple CASE], then each WHEN and its THEN, then the ELSE.
    const size_t start = e.simple ? 1 : 0;
    const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
    std::vector<const Expr*> compared, branches;
    std::vector<SqlType> comparedTypes, types;
    if (e.simple) {
        compared.push_back(e.args[0].get());
        comparedTypes.push_back(TypeExpr(*e.args[0], scope));
    }
    for (size_t w = start; w + 2 <= pairsEnd; w += 2) {
        const SqlType when = TypeExpr(*e.args[w], scope);
        if (e.simple) {
            compared.push_back(e.args[w].get());
            comparedTypes.push_back(when);
        }
        branches.push_back(e.args[w + 1].get());
        types.push_back(TypeExpr(*e.args[w + 1], scope));
    }
    if (e.hasElse) {
        branches.push_back(e.args.back().get());
        types.push_back(TypeExpr(*e.args.back(), scope));
    }
    // A simple CASE compares its operand with each WHEN.
    if (e.simple) Meet(compared, comparedTypes);
    return Meet(branches, types);
}

void Typing::TextArguments(const Expr& call, const std::vector<const Expr*>& args,
                           const std::vector<SqlType>& types) {
    if (!call.qualifier.empty() || args.size() != types.size()) return;
    const std::string& name = call.name;
    // SUBSTRING takes a text alone (SQL Server refuses a number there).
    const size_t texts = name == "REPLACE"                           ? 3
                         : name == "CHARINDEX" || name == "PATINDEX" ? 2
                         : name == "LEN" || name == "LEFT" || name == "RIGHT" || name == "UPPER" ||
                                 name == "LOWER" || name == "LTRIM" || name == "RTRIM" || name == "REPLICATE"
                             ? 1
                             : 0;
    for (size_t i = 0; i < std::min(texts, args.size()); ++i) {
        // A text or ntext, which of these functions PATINDEX alone reads.
        if ((types[i].base == B::Text || types[i].base == B::NText) && name != "PATINDEX")
            throw EDatabaseError("Argument data type " + MessageName(types[i]) + " is invalid for argument " +
                                     std::to_string(i + 1) + " of " + Lower(name) + " function.",
                                 8116);
        AsText(*args[i], types[i]);
    }
    if ((name == "REPLICATE" && args.size() == 2) || (name == "REPLACE" && args.size() == 3))
        if (const std::string longest = Longest(types[0]); !longest.empty())
            Enclose(args.back()->range, "", ", " + longest, kEngine);
}

void Typing::CountArguments(const Expr& call, const std::vector<const Expr*>& args,
                            const std::vector<SqlType>& types) {
    if (!call.qualifier.empty() || args.size() != types.size()) return;
    const std::string& name = call.name;
    const Family first = args.empty() ? Family::None : FamilyOf(types[0]);
    if (name == "SUBSTRING" && (first == Family::Number || first == Family::Date))
        throw EDatabaseError("Argument data type " + MessageName(types[0]) +
                                 " is invalid for argument 1 of substring function.",
                             8116);
    const size_t from = name == "LEFT" || name == "RIGHT" || name == "REPLICATE" || name == "SUBSTRING" ? 1
                        : name == "CHARINDEX"                                                           ? 2
                        : name == "SPACE" || name == "CHAR"                                             ? 0
                                                            : args.size();
    // SPACE and CHAR take an int, the others a bigint: a number of another type is converted to it
    // (a fraction cut, a value past it SQL Server's overflow).
    const SqlType whole = Of(name == "SPACE" || name == "CHAR" ? B::Int : B::BigInt);
    for (size_t i = from; i < args.size(); ++i) {
        if (FamilyOf(types[i]) == Family::Date)
            accepted::RefuseConstruct(name + " of a " + MessageName(types[i]) + " as argument " +
                                      std::to_string(i + 1));
        const bool number = FamilyOf(types[i]) == Family::Number && types[i].base != B::Bit;
        const bool fits = IsWholeNumber(types[i]) && Precedence(types[i].base) <= Precedence(whole.base);
        if (number && !fits)
            Wrap(args[i]->range, whole);
        else
            Convert(*args[i], types[i], Of(B::Int));
    }
}

void Typing::NullIfOperands(const Expr& call, const std::vector<const Expr*>& args,
                            const std::vector<SqlType>& types) {
    if (call.name != "NULLIF" || !call.qualifier.empty() || args.size() != 2 || types.size() != 2 ||
        !types[0].Known() || !types[1].Known() || types[0].base == B::Null || types[1].base == B::Null)
        return;
    if (Precedence(types[0].base) >= Precedence(types[1].base)) {
        Convert(*args[1], types[1], types[0]);
        return;
    }
    const Family a = FamilyOf(types[0]), b = FamilyOf(types[1]);
    if ((a == Family::Character && (b == Family::Number || b == Family::Date)) ||
        (a == Family::Number && b == Family::Date))
        accepted::RefuseConstruct("NULLIF of " + MessageName(types[0]) + " and " + MessageName(types[1]));
}

void Typing::DateArguments(const Expr& call, const std::vector<const Expr*>& args,
                           const std::vector<SqlType>& types) {
    if (!call.qualifier.empty() || call.args.empty() || args.size() != call.args.size() - 1) return;
    const std::string part = Lower(call.args[0]->name);
    const bool dateAdd = call.name == "DATEADD" && args.size() == 2;
    const SqlType& date = types.empty() ? SqlType{} : types.back();
    const bool timePart = part == "hour" || part == "hh" || part == "minute" || part == "mi" || part == "n" ||
                          part == "second" || part == "ss" || part == "s" || part == "millisecond" ||
                          part == "ms" || part == "microsecond" || part == "mcs" || part == "nanosecond" ||
                          part == "ns" || part == "tzoffset" || part == "tz";
    if ((dateAdd || call.name == "DATEPART") && date.base == B::Date && timePart)
        throw EDatabaseError("The datepart " + part + " is not supported by date function " +
                                 Lower(call.name) + " for data type date.",
                             9810);
    if (!dateAdd) return;
    if (types[0].Known() && types[0].base != B::Null && !IsWholeNumber(types[0]) && types[0].base != B::Bit)
        Wrap(args[0]->range, Of(B::Int));
    const char* named = date.base == B::Date            ? "date"
                        : date.base == B::SmallDateTime ? "smalldatetime"
                        : date.datetime2                ? "datetime2"
                                                        : nullptr;
    if (named != nullptr) Enclose(args[1]->range, "", std::string(", '") + named + "'", kEngine);
}

void Typing::NumberArguments(const Expr& call, const std::vector<const Expr*>& args,
                             const std::vector<SqlType>& types) {
    const accepted::Function* function = accepted::FindFunction(call.name);
    if (!call.qualifier.empty() || function == nullptr ||
        function->family != accepted::Function::Family::Number || args.size() != types.size() || args.empty())
        return;
    for (const SqlType& t : types)
        if (FamilyOf(t) == Family::Date) accepted::RefuseConstruct(call.name + " of a " + MessageName(t));
    if (call.name != "ABS" && call.name != "CEILING" && call.name != "FLOOR" && call.name != "ROUND" &&
        call.name != "POWER" && call.name != "DEGREES" && call.name != "RADIANS")
        return;
    if (FamilyOf(types[0]) == Family::Character || types[0].base == B::Bit)
        Wrap(args[0]->range, Of(B::Float));
    if (call.name != "ROUND" || args.size() < 2) return;
    Convert(*args[1], types[1], Of(B::Int));
    // The ROUND of a decimal keeps its type: kl_round is told its whole digits, past which the
    // rounded value overflows it (ROUND(999.5, 0) of a decimal(4, 1)).
    if (types[0].base == B::Numeric && types[0].precision > 0) {
        Replace(SolidFrom(call.range.begin), "kl_round", kEngine);
        Enclose(args.back()->range, "",
                (args.size() > 2 ? ", " : ", 0, ") + std::to_string(types[0].precision - types[0].scale),
                kEngine);
    }
}

void Typing::AggregatedArguments(const Expr& call, const std::vector<const Expr*>& args,
                                 const std::vector<SqlType>& types) {
    if (!call.qualifier.empty() || args.empty() || args.size() != types.size()) return;
    const std::string& name = call.name;
    if ((name == "SUM" || name == "AVG" || name == "MAX" || name == "MIN") && types[0].base == B::Bit)
        throw EDatabaseError("Operand data type bit is invalid for " + Lower(name) + " operator.", 8117);
    // The AVG of a tinyint, smallint or int sums them as an int (kl_avg_int).
    if (name == "AVG" && IsWholeNumber(types[0]) && types[0].base != B::BigInt)
        Replace(SolidFrom(call.range.begin), "kl_avg_int", kEngine);
    // LAG's and LEAD's default is of the type of their value.
    if ((name == "LAG" || name == "LEAD") && args.size() == 3) Convert(*args[2], types[2], types[0]);
}

SqlType Typing::TypeCall(const Expr& e, const Scope& scope) {
    const bool datePart = e.name == "DATEADD" || e.name == "DATEDIFF" || e.name == "DATEPART";
    std::vector<const Expr*> args;
    std::vector<SqlType> types;
    for (size_t i = datePart ? 1 : 0; i < e.args.size(); ++i) {
        if (e.args[i]->kind == Expr::Kind::Star) continue;
        args.push_back(e.args[i].get());
        types.push_back(TypeExpr(*e.args[i], scope));
    }
    if (e.over) {
        for (const auto& p : e.over->partition)
            TypeExpr(*p, scope);
        for (const auto& o : e.over->order)
            TypeExpr(*o, scope);
    }
    if (e.name == "COALESCE") return Meet(args, types);
    // ISNULL gives its first argument's type: the second is converted to it.
    if (e.name == "ISNULL" && types.size() == 2 && types[0].Known() && types[1].Known() &&
        types[1].base != B::Null && !CastName(types[0]).empty() && CastName(types[0]) != CastName(types[1]))
        Wrap(args[1]->range, types[0]);
    TextArguments(e, args, types);
    DateArguments(e, args, types);
    NumberArguments(e, args, types);
    AggregatedArguments(e, args, types);
    CountArguments(e, args, types);
    NullIfOperands(e, args, types);
    const SqlType result = FunctionResult(e.name, types);
    // POWER of a whole number is computed in its type, which the value alone does not tell (2 may be
    // a bigint's).
    if (e.name == "POWER" && e.qualifier.empty() && args.size() == 2 && IsWholeNumber(result))
        Enclose(args[1]->range, "", ", '" + CastName(result) + "'", kEngine);
    // POWER, DEGREES and RADIANS of a decimal or money are computed in float and converted to their
    // type: a decimal of 38 digits at the argument's scale (POWER(2.0, -100.0) is 0.0), money; past
    // it, SQL Server fails.
    if ((e.name == "POWER" || e.name == "DEGREES" || e.name == "RADIANS") && e.qualifier.empty() &&
        (result.base == B::Numeric || result.base == B::Money))
        Wrap(e.range, result);
    if ((e.name == "SUM" || e.name == "AVG") && e.qualifier.empty() && !types.empty() && IsExact(types[0]) &&
        !IsWholeNumber(types[0]) && types[0].base != B::Bit && result.Known())
        ExactAggregate(e, types[0], result);
    // An INT's sum, and a whole number's ABS, are of its type: past it, SQL Server fails; so does a
    // float's SUM or AVG that overflows.
    if ((e.name == "SUM" && result.base == B::Int && IsWholeNumber(types[0])) ||
        ((e.name == "ABS" || e.name == "ROUND" || e.name == "DEGREES" || e.name == "RADIANS") &&
         IsWholeNumber(result)) ||
        ((e.name == "SUM" || e.name == "AVG") && result.base == B::Float))
        Wrap(e.range, result);
    return result;
}

// A chain of binary operators, typed link by link from its first operand as SQL Server computes it.
// Each link's result is of the type ArithmeticResult gives; a text beside a number is converted to
// the number's type, a date less a number moves the date back, and a whole number's sum,
// difference, product or quotient is converted to its type (past it, SQL Server fails), and one of
// decimals or money computed exactly at its scale: in T-SQL as CASTs around the operands and the
// links (and kl_decimal), for the engine as the steps of the chain.
SqlType Typing::TypeChain(const Expr& top, const Scope& scope) {
    const Spine spine = SpineOf(top);
    SqlType acc = TypeExpr(*spine.first, scope);
    std::vector<Step> steps;
    size_t nesting = Nesting(*spine.first); // of the links so far as the engine's text writes them
    for (const Expr* e : spine.links) {
        const Expr& left = *e->args[0];
        const SqlType a = acc, b = TypeExpr(*e->args[1], scope);
        SqlType result = ArithmeticResult(e->op, a, b);
        CheckOperands(*e, a, b);
        Step step{e, e->op, false, {}, {}, {}, {}, false};
        if (e->op == "-" && FamilyOf(a) == Family::Date && FamilyOf(b) == Family::Number) {
            DaysBack(*e);
            step.op = "+";
            step.negated = true;
        }
        // A right operand that nests deeper than the links before it starts the chain's text, those
        // links written after it (WriteReversed), its conversions as steps of its own.
        const size_t right = Nesting(*e->args[1]);
        step.reversed = !step.negated && right >= kDeepOperand && right > nesting;
        nesting = step.reversed ? std::max(right, nesting + 1) : std::max(nesting, right + 2);
        // A text beside a number is converted to the number's type, as SQL Server converts it ('abc'
        // * 2 fails, where SQLite reads the number a text starts with); the result of the links
        // before, as a step of theirs.
        if (FamilyOf(result) == Family::Number) {
            const SqlType to = Higher(a, b);
            ConvertLeft(left, a, to, steps);
            ConvertRight(*e->args[1], b, to, step);
        }
        // A whole number's sum, difference, product or quotient is of its type: past it, SQL Server
        // fails.
        if ((e->op == "+" || e->op == "-" || e->op == "*" || e->op == "/") && IsWholeNumber(result)) {
            Wrap(e->range, result, "", kTSql);
            step.casts.push_back(CastName(result));
        }
        // A decimal or money result is computed exactly at its scale, each operand as converted.
        const bool arithmetic = e->op == "+" || e->op == "-" || e->op == "*" || e->op == "/" || e->op == "%";
        if (arithmetic &&
            (result.base == B::Numeric || result.base == B::Money || result.base == B::SmallMoney))
            result = ExactOperation(*e, FamilyOf(a) == Family::Character ? Higher(a, b) : a,
                                    FamilyOf(b) == Family::Character ? Higher(a, b) : b, result, step);
        CheckedResult(*e, a, b, result, steps, step);
        steps.push_back(std::move(step));
        acc = result;
    }
    nesting_[&top] = nesting;
    if (!IsSqlitesChain(steps)) WriteChain(top, spine, steps, acc);
    return acc;
}

SqlType Typing::TypeExpr(const Expr& e, const Scope& scope) {
    switch (e.kind) {
    case Expr::Kind::Literal:
        return e.type;
    case Expr::Kind::Null:
        return Of(B::Null);
    case Expr::Kind::Column:
        CheckNotAlias(e, scope);
        return Column(e, scope);
    case Expr::Kind::Variable: {
        for (Frame& frame : frames_)
            frame.outer.push_back(&e);
        auto it = variables_.find(Lower(e.name));
        return it == variables_.end() ? SqlType{} : it->second;
    }
    case Expr::Kind::Call:
        return TypeCall(e, scope);
    case Expr::Kind::Cast: {
        std::vector<SqlType> types;
        for (const auto& a : e.args)
            types.push_back(TypeExpr(*a, scope));
        // SQL Server converts a DATE to no number.
        if (types[0].base == B::Date && FamilyOf(e.target.type) == Family::Number)
            throw EDatabaseError("Explicit conversion from data type date to " + MessageName(e.target.type) +
                                     " is not allowed.",
                                 529);
        if (FamilyOf(types[0]) == Family::Character && FamilyOf(e.target.type) == Family::Character)
            TextConversion(e);
        else if (FamilyOf(e.target.type) == Family::Character)
            MarkType(*e.args[0], types[0]);
        return e.target.type;
    }
    case Expr::Kind::Case:
        return TypeCase(e, scope);
    case Expr::Kind::Unary: {
        const SqlType t = TypeExpr(*e.args[0], scope);
        CheckOperands(e, t, t);
        // The negation of a whole number is of its type (-(-2147483648) is past int); that of a
        // number written in the text (at most 2147483647 as an int) never leaves it.
        if (e.op == "-" && IsWholeNumber(t) && e.args[0]->kind != Expr::Kind::Literal) Wrap(e.range, t);
        // ~ keeps its operand's type: a tinyint's or a bit's bits alone (~CAST(0 AS TINYINT) is 255).
        if (e.op == "~" && (t.base == B::TinyInt || t.base == B::Bit))
            Enclose(e.range, "(", t.base == B::Bit ? " & 1)" : " & 255)");
        return t;
    }
    case Expr::Kind::Parenthesis: {
        const SqlType t = TypeExpr(*e.args[0], scope);
        DropParentheses(e);
        return t;
    }
    case Expr::Kind::Binary:
        return TypeChain(e, scope);
    case Expr::Kind::Like:
        // LIKE compares texts: a date, a float or a money as SQL Server writes it.
        for (size_t i = 0; i < e.args.size(); ++i) {
            const SqlType t = TypeExpr(*e.args[i], scope);
            if (i < 2) AsText(*e.args[i], t);
        }
        return {};
    case Expr::Kind::Comparison:
    case Expr::Kind::Between:
    case Expr::Kind::In: {
        std::vector<const Expr*> compared;
        std::vector<SqlType> types;
        for (const auto& a : e.args) {
            compared.push_back(a.get());
            types.push_back(TypeExpr(*a, scope));
        }
        SqlType also;
        if (e.subquery) {
            const std::vector<Item> items = TypeSubquery(*e.subquery, &scope, true);
            if (items.size() == 1) also = items[0].type;
        }
        if (!e.subquery || also.Known()) Meet(compared, types, also);
        return {};
    }
    case Expr::Kind::Subquery:
    case Expr::Kind::Exists: {
        const std::vector<Item> items = TypeSubquery(*e.subquery, &scope, true);
        return e.kind == Expr::Kind::Subquery && items.size() == 1 ? items[0].type : SqlType{};
    }
    default:
        for (const auto& a : e.args)
            TypeExpr(*a, scope);
        return {};
    }
}

std::vector<Typing::Item> Typing::TypeCore(const reader::SelectCore& core, const Scope* outer, Scope& scope) {
    scope.outer = outer;
    for (const auto& ref : core.from)
        AddSource(*ref, scope);
    // TOP (n) keeps its parentheses.
    if (core.top) TypeExpr(core.top->kind == Expr::Kind::Parenthesis ? *core.top->args[0] : *core.top, scope);
    std::vector<std::string> outerAliases = std::exchange(aliases_, {}); // a select list names none
    std::vector<Item> items;
    for (const auto& item : core.items) {
        if (item.expr->kind == Expr::Kind::Star) {
            items.push_back({nullptr, "*", {}});
            continue;
        }
        const SqlType type = TypeExpr(*item.expr, scope);
        std::string name = item.alias;
        if (name.empty() && item.expr->kind == Expr::Kind::Column) name = item.expr->name;
        if (!item.variable.empty()) {
            name.clear();
            Assign(*item.expr, type, item.variable);
        } else if (item.expr->kind == Expr::Kind::Variable && FamilyOf(type) == Family::Character &&
                   !CastName(type).empty()) {
            // A variable of a character type is a text whatever it holds, named as it is.
            Enclose(item.expr->range, "KL_CONVERT('" + CastName(type) + "', ",
                    ", NULL, 'varchar')" + (item.alias.empty() ? " AS [" + item.expr->name + "]" : ""));
        }
        items.push_back({item.expr.get(), name, type});
    }
    std::vector<std::string> aliases;
    for (const auto& item : core.items)
        if (!item.alias.empty()) aliases.push_back(Lower(item.alias));
    std::swap(aliases, aliases_);
    if (core.where) TypeExpr(*core.where, scope);
    for (const auto& g : core.groupBy)
        TypeExpr(*g, scope);
    if (core.having) TypeExpr(*core.having, scope);
    aliases_ = std::move(outerAliases);
    return items;
}

void Typing::TypeCtes(const std::vector<reader::Cte>& with, const Scope* outer) {
    ++inCtes_;
    for (const auto& cte : with) {
        Source source;
        source.known = false; // a recursive member reads it before its columns are known
        ctes_[Lower(cte.name)] = source;
        source.known = true;
        const std::vector<Item> items = TypeQuery(*cte.query, outer);
        for (size_t i = 0; i < items.size(); ++i) {
            source.known = source.known && items[i].expr != nullptr;
            source.columns.emplace_back(Lower(i < cte.columns.size() ? cte.columns[i] : items[i].name),
                                        items[i].type);
        }
        ctes_[Lower(cte.name)] = std::move(source);
    }
    --inCtes_;
}

std::vector<Typing::Item> Typing::TypeQuery(const Query& q, const Scope* outer) {
    TypeCtes(q.with, outer);
    std::vector<std::vector<Item>> cores;
    Scope first;
    for (size_t c = 0; c < q.cores.size(); ++c) {
        Scope scope;
        cores.push_back(TypeCore(q.cores[c], outer, scope));
        if (c == 0) first = std::move(scope);
    }
    std::vector<std::string> outerAliases = std::exchange(aliases_, {}); // ORDER BY may name them
    std::vector<std::string> named;
    for (const Item& item : cores[0])
        named.push_back(Lower(item.name));
    std::vector<std::string> outerOrdered = std::exchange(ordered_, std::move(named));
    for (const auto& o : q.orderBy)
        TypeExpr(*o, first);
    ordered_ = std::move(outerOrdered);
    aliases_ = std::move(outerAliases);
    std::vector<Item> result = cores[0];
    const bool aligned = std::all_of(cores.begin(), cores.end(), [&](const std::vector<Item>& items) {
        return items.size() == result.size() &&
               std::none_of(items.begin(), items.end(), [](const Item& i) { return i.expr == nullptr; });
    });
    if (cores.size() == 1 || !aligned) return result;
    // The branches of a UNION, EXCEPT or INTERSECT meet in the type of highest precedence.
    for (size_t column = 0; column < result.size(); ++column) {
        SqlType t = Of(B::Null);
        for (const auto& items : cores)
            t = Higher(t, items[column].type);
        if (!t.Known()) {
            result[column].type = {};
            continue;
        }
        for (size_t c = 0; c < cores.size(); ++c) {
            const reader::SelectItem& item = q.cores[c].items[column];
            const bool named = c > 0 || !item.alias.empty() || item.expr->kind != Expr::Kind::Column;
            Convert(*cores[c][column].expr, cores[c][column].type, t, named ? "" : item.expr->name);
        }
        result[column].type = t;
    }
    return result;
}

void Typing::TypeStatement(const Statement& s) {
    ctes_.clear();
    Scope scope;
    TypeCtes(s.with, nullptr);
    switch (s.kind) {
    case Statement::Kind::Select:
    case Statement::Kind::CreateView:
        TypeQuery(*s.query, nullptr);
        break;
    case Statement::Kind::Insert:
        if (s.query) TypeQuery(*s.query, nullptr);
        for (const auto& row : s.values)
            for (const auto& v : row)
                TypeExpr(*v, scope);
        break;
    case Statement::Kind::Update:
    case Statement::Kind::Delete:
        scope.sources.push_back(TableSource(s.table, s.alias));
        for (const auto& ref : s.from)
            AddSource(*ref, scope);
        for (const auto& a : s.assignments)
            TypeExpr(*a.value, scope);
        if (s.where) TypeExpr(*s.where, scope);
        break;
    case Statement::Kind::Declare:
        for (const auto& d : s.declarations) {
            const SqlType value = d.value ? TypeExpr(*d.value, scope) : SqlType{};
            if (!d.type.type.Known()) continue;
            variables_[Lower(d.variable)] = d.type.type;
            assignedAs_[Lower(d.variable)] = AssignedTypeName(d.type);
            if (d.value) Assign(*d.value, value, d.variable);
        }
        break;
    case Statement::Kind::SetVariable:
        for (const auto& a : s.assignments)
            Assign(*a.value, TypeExpr(*a.value, scope), a.column);
        break;
    case Statement::Kind::DropIndex:
        DropIndex(s);
        break;
    default:
        break;
    }
    HoistSubqueries(s);
}

} // namespace

bool NamesTheRowNumber(std::string_view column) {
    return rtl::SameText(column, "rowid") || rtl::SameText(column, "_rowid_") || rtl::SameText(column, "oid");
}

std::string TextEdits::Written() const {
    std::string out;
    for (const auto* edits : {&before, &instead, &after}) {
        for (const auto& [token, text] : *edits)
            out += std::to_string(token) + ':' + text + '\0';
        out += '\1';
    }
    for (const Hoist& h : hoists)
        out += std::to_string(h.range.begin) + '-' + std::to_string(h.range.end) + ':' + h.name + '@' +
               std::to_string(h.at) + (h.first ? "w" : ",") + '\0';
    for (const Move& m : moves)
        out += std::to_string(m.range.begin) + '-' + std::to_string(m.range.end) + '>' +
               std::to_string(m.to) + ':' + m.lead + '\1' + m.opening + '\0';
    for (const Separate& q : separates) {
        out += std::to_string(q.range.begin) + '-' + std::to_string(q.range.end) + '(';
        for (const auto& places : q.parameters)
            for (const reader::TokenRange& r : places)
                out += std::to_string(r.begin) + '-' + std::to_string(r.end) + ',';
        out += ")\0";
    }
    return out;
}

TypedText TypeCallersText(std::string_view text, const ColumnOf& columnOf, const IndexOf& indexOf) {
    TypedText typed;
    reader::Read read;
    try {
        read = reader::ReadCallersText(text);
    } catch (const EDatabaseError&) {
        typed.text = std::string(text); // refused where the statement is prepared
        return typed;
    }
    Typing typing(read, columnOf, indexOf);
    typing.Run();
    typed.text = typing.Text(kTSql);
    typed.engine = typing.Engine();
    typed.engine.hoists = typing.Hoists();
    typed.engine.separates = typing.Separates();
    typed.edited = !typed.engine.Empty() || typed.text != text;
    return typed;
}

std::string WithImplicitConversions(std::string_view text, const ColumnOf& columnOf) {
    return TypeCallersText(text, columnOf).text;
}

} // namespace data::sqlite::types
