#include "platform/data/FilterExpression.h"

#include "platform/data/DataError.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

#include <cctype>
#include <vector>

namespace data::detail {

struct FilterExpr {
    enum class Kind { And, Or, Not, Compare, IsNull, Column, Literal } kind = Kind::Literal;
    std::string op; // Compare: = <> < > <= >=
    bool negate = false;
    int column = -1;
    rtl::Variant literal;
    std::shared_ptr<FilterExpr> left, right;
};

namespace {

struct Token {
    enum class Kind { End, Name, String, Number, Op, LParen, RParen } kind = Kind::End;
    std::string text;
};

class Lexer {
public:
    explicit Lexer(std::string_view s) : s_(s) {}
    Token Next() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
        Token t;
        if (pos_ >= s_.size()) return t;
        char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            t.kind = Token::Kind::LParen;
        } else if (c == ')') {
            ++pos_;
            t.kind = Token::Kind::RParen;
        } else if (c == '\'') {
            t.kind = Token::Kind::String;
            ++pos_;
            while (true) {
                if (pos_ >= s_.size()) throw EDatasetError("Unterminated string in filter expression");
                if (s_[pos_] == '\'') {
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                        t.text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                t.text += s_[pos_++];
            }
        } else if (c == '[') {
            size_t end = s_.find(']', pos_);
            if (end == std::string_view::npos)
                throw EDatasetError("Unterminated field name in filter expression");
            t.kind = Token::Kind::Name;
            t.text = std::string(s_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = end + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '-' && pos_ + 1 < s_.size() &&
                    std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))) {
            t.kind = Token::Kind::Number;
            size_t start = pos_++;
            while (pos_ < s_.size() &&
                   (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.'))
                ++pos_;
            t.text = std::string(s_.substr(start, pos_ - start));
        } else if (c == '=' || c == '<' || c == '>') {
            t.kind = Token::Kind::Op;
            t.text = c;
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '=' || (c == '<' && s_[pos_] == '>'))) t.text += s_[pos_++];
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
                   static_cast<unsigned char>(c) >= 0x80) {
            t.kind = Token::Kind::Name;
            size_t start = pos_;
            while (pos_ < s_.size() &&
                   (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                    s_[pos_] == '.' || static_cast<unsigned char>(s_[pos_]) >= 0x80))
                ++pos_;
            t.text = std::string(s_.substr(start, pos_ - start));
        } else {
            throw EDatasetError(std::string("Invalid character '") + c + "' in filter expression");
        }
        return t;
    }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

class Parser {
public:
    Parser(std::string_view text, const std::function<int(std::string_view)>& lookup)
        : lex_(text), lookup_(lookup) {
        Advance();
    }
    std::shared_ptr<FilterExpr> Parse() {
        auto e = ParseOr();
        if (cur_.kind != Token::Kind::End)
            throw EDatasetError("Unexpected '" + cur_.text + "' in filter expression");
        return e;
    }

private:
    void Advance() { cur_ = lex_.Next(); }
    bool IsWord(const char* w) const { return cur_.kind == Token::Kind::Name && rtl::SameText(cur_.text, w); }

    std::shared_ptr<FilterExpr> ParseOr() {
        auto left = ParseAnd();
        while (IsWord("OR")) {
            Advance();
            auto node = std::make_shared<FilterExpr>();
            node->kind = FilterExpr::Kind::Or;
            node->left = left;
            node->right = ParseAnd();
            left = node;
        }
        return left;
    }
    std::shared_ptr<FilterExpr> ParseAnd() {
        auto left = ParseNot();
        while (IsWord("AND")) {
            Advance();
            auto node = std::make_shared<FilterExpr>();
            node->kind = FilterExpr::Kind::And;
            node->left = left;
            node->right = ParseNot();
            left = node;
        }
        return left;
    }
    std::shared_ptr<FilterExpr> ParseNot() {
        if (IsWord("NOT")) {
            Advance();
            auto node = std::make_shared<FilterExpr>();
            node->kind = FilterExpr::Kind::Not;
            node->left = ParseNot();
            return node;
        }
        return ParseComparison();
    }
    std::shared_ptr<FilterExpr> ParseComparison() {
        if (cur_.kind == Token::Kind::LParen) {
            Advance();
            auto e = ParseOr();
            if (cur_.kind != Token::Kind::RParen) throw EDatasetError("Missing ')' in filter expression");
            Advance();
            return e;
        }
        auto left = ParseOperand();
        if (IsWord("IS")) {
            Advance();
            auto node = std::make_shared<FilterExpr>();
            node->kind = FilterExpr::Kind::IsNull;
            if (IsWord("NOT")) {
                node->negate = true;
                Advance();
            }
            if (!IsWord("NULL")) throw EDatasetError("NULL expected in filter expression");
            Advance();
            node->left = left;
            return node;
        }
        if (cur_.kind != Token::Kind::Op) throw EDatasetError("Comparison expected in filter expression");
        auto node = std::make_shared<FilterExpr>();
        node->kind = FilterExpr::Kind::Compare;
        node->op = cur_.text;
        Advance();
        node->left = left;
        node->right = ParseOperand();
        return node;
    }
    std::shared_ptr<FilterExpr> ParseOperand() {
        auto node = std::make_shared<FilterExpr>();
        switch (cur_.kind) {
        case Token::Kind::String:
            node->kind = FilterExpr::Kind::Literal;
            node->literal = rtl::Variant(cur_.text);
            break;
        case Token::Kind::Number:
            node->kind = FilterExpr::Kind::Literal;
            if (cur_.text.find('.') != std::string::npos)
                node->literal = rtl::Variant(rtl::StrToFloat(cur_.text));
            else
                node->literal = rtl::Variant(rtl::StrToInt64(cur_.text));
            break;
        case Token::Kind::Name:
            if (rtl::SameText(cur_.text, "NULL")) {
                node->kind = FilterExpr::Kind::Literal;
                break;
            }
            node->kind = FilterExpr::Kind::Column;
            node->column = lookup_(cur_.text);
            if (node->column < 0) throw EDatasetError("Field '" + cur_.text + "' not found");
            break;
        default:
            throw EDatasetError("Operand expected in filter expression");
        }
        Advance();
        return node;
    }

    Lexer lex_;
    const std::function<int(std::string_view)>& lookup_;
    Token cur_;
};

rtl::Variant OperandValue(const FilterExpr& e, const Row& row) {
    if (e.kind == FilterExpr::Kind::Column) return row[static_cast<size_t>(e.column)];
    return e.literal;
}

bool IsNumeric(const rtl::Variant& v) {
    using K = rtl::Variant::Kind;
    return v.kind() == K::Integer || v.kind() == K::Int64 || v.kind() == K::Double ||
           v.kind() == K::Currency || v.kind() == K::Boolean;
}

bool Compare(const std::string& op, const rtl::Variant& a, const rtl::Variant& b,
             const FilterOptions& options) {
    if (a.IsNull() || b.IsNull()) return false;
    int cmp = 0;
    using K = rtl::Variant::Kind;
    if (a.kind() == K::String || b.kind() == K::String) {
        if (IsNumeric(a) || IsNumeric(b) || a.kind() == K::Date || b.kind() == K::Date) {
            // A number or date column compared with a text literal: compare as that kind.
            double x = 0, y = 0;
            try {
                x = a.kind() == K::String && b.kind() == K::Date ? rtl::IsoToDateTime(a.AsString())
                                                                 : a.AsFloat();
                y = b.kind() == K::String && a.kind() == K::Date ? rtl::IsoToDateTime(b.AsString())
                                                                 : b.AsFloat();
            } catch (const rtl::EConvertError&) {
                return false;
            }
            cmp = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            std::string x = a.AsString(), y = b.AsString();
            if (op == "=" && !options.noPartialCompare && !y.empty() && y.back() == '*') {
                y.pop_back();
                if (x.size() < y.size()) return false;
                x.resize(y.size());
                return options.caseInsensitive ? rtl::SameText(x, y) : x == y;
            }
            cmp = options.caseInsensitive ? rtl::CompareText(x, y) : rtl::CompareStr(x, y);
        }
    } else {
        double x = a.AsFloat(), y = b.AsFloat();
        cmp = x < y ? -1 : (x > y ? 1 : 0);
    }
    if (op == "=") return cmp == 0;
    if (op == "<>") return cmp != 0;
    if (op == "<") return cmp < 0;
    if (op == ">") return cmp > 0;
    if (op == "<=") return cmp <= 0;
    if (op == ">=") return cmp >= 0;
    return false;
}

} // namespace

std::shared_ptr<FilterExpr> ParseFilter(std::string_view text,
                                        const std::function<int(std::string_view)>& lookup) {
    return Parser(text, lookup).Parse();
}

bool EvaluateFilter(const FilterExpr& e, const Row& row, const std::vector<ColumnInfo>& columns,
                    const FilterOptions& options) {
    switch (e.kind) {
    case FilterExpr::Kind::And:
        return EvaluateFilter(*e.left, row, columns, options) &&
               EvaluateFilter(*e.right, row, columns, options);
    case FilterExpr::Kind::Or:
        return EvaluateFilter(*e.left, row, columns, options) ||
               EvaluateFilter(*e.right, row, columns, options);
    case FilterExpr::Kind::Not:
        return !EvaluateFilter(*e.left, row, columns, options);
    case FilterExpr::Kind::IsNull: {
        bool isNull = OperandValue(*e.left, row).IsNull();
        return e.negate ? !isNull : isNull;
    }
    case FilterExpr::Kind::Compare:
        return Compare(e.op, OperandValue(*e.left, row), OperandValue(*e.right, row), options);
    default:
        return OperandValue(e, row).AsBoolean();
    }
}

} // namespace data::detail
