#include "platform/data/SqlParser.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlParser, RepeatedNamesShareOneParameterAndOneNumber) {
    auto p = data::ParseSql("SELECT * FROM t WHERE a = :x AND b = :Y OR c = :X");
    EXPECT_EQ(p.markers, (std::vector<std::string>{"x", "Y", "X"}));
    EXPECT_EQ(p.names, (std::vector<std::string>{"x", "Y"}));
    EXPECT_EQ(p.positional, "SELECT * FROM t WHERE a = ? AND b = ? OR c = ?");
    EXPECT_EQ(p.numbered, "SELECT * FROM t WHERE a = ?1 AND b = ?2 OR c = ?1");
}

TEST(SqlParser, SkipsLiteralsCommentsVariablesAndDoubleColons) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"SELECT ':a' , \":b\", [:c] FROM t WHERE x = :d", {"d"}},
        {"SELECT 'it''s :a' FROM t -- :b\nWHERE x = :c /* :e */", {"c"}},
        {"DECLARE @v T INSERT INTO @v VALUES (:a) EXEC dbo.p @v, :b", {"a", "b"}},
        {"SELECT x::int FROM t WHERE @@version = :v", {"v"}},
        {"SELECT 1", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data::ParseSql(c.text).names, c.names) << c.text;
}

TEST(SqlParser, ProcedureCallText) {
    data::ProcedureCallText call;
    ASSERT_TRUE(data::ParseProcedureCall(
        "{:RETURN_VALUE = CALL w9_sp_get_ultimo_numero (:c_numeratore, :n_anno)}", call));
    EXPECT_EQ(call.procedure, "w9_sp_get_ultimo_numero");
    EXPECT_TRUE(call.hasResult);
    EXPECT_EQ(call.resultName, "RETURN_VALUE");
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"c_numeratore", "n_anno"}));

    ASSERT_TRUE(data::ParseProcedureCall(" { CALL dbo.p } ", call));
    EXPECT_EQ(call.procedure, "dbo.p");
    EXPECT_FALSE(call.hasResult);
    EXPECT_TRUE(call.arguments.empty());

    ASSERT_TRUE(data::ParseProcedureCall("{? = CALL p (?, @b)}", call));
    EXPECT_EQ(call.arguments, (std::vector<std::string>{"", "b"}));

    EXPECT_FALSE(data::ParseProcedureCall("SELECT 1", call));
    EXPECT_FALSE(data::ParseProcedureCall("{CALL p (1, 2)}", call));
}

} // namespace
