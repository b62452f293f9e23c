// Every SQL text marked in the sources (see platform/data/SqlCatalog.h) goes
// through the dialect layer and prepares against a database made from schema/.
#include "fixtures/TestDatabase.h"
#include "fixtures/TextFiles.h"
#include "platform/data/DataError.h"
#include "platform/data/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Collects the SQL texts marked by macros in the source tree and prepares them against a test
// database, so a text that does not fit the schema fails here without its code being run. The
// folder walk hands each file to a scanner that finds the macro names, and the scanner has a small
// literal reader join the pieces of the argument into one text. What cannot be read is carried
// along as a problem with its place, and reported by the final test. The reader and scanner are
// first checked on a made-up source.
struct MarkedText {
    std::string macro;
    std::string text;
    std::string where;
    std::string problem; // not empty when the argument is not made of string literals only
};

// Reads the string literals that make up a macro argument starting at pos
// (just after the opening parenthesis); pos ends after the closing one.
std::string ReadLiterals(const std::string& s, size_t& pos, std::string& problem) {
    std::string out;
    while (pos < s.size()) {
        char c = s[pos];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos;
        } else if (c == '/' && pos + 1 < s.size() && s[pos + 1] == '/') {
            // Without a further newline pos becomes npos, which ends the loop.
            pos = s.find('\n', pos);
        } else if (c == ')') {
            // Parentheses inside a literal are consumed by the branches below, so this one closes
            // the macro.
            ++pos;
            return out;
        } else if (c == 'R' && pos + 1 < s.size() && s[pos + 1] == '"') {
            size_t open = s.find('(', pos);
            // Builds the closing mark from what stands between the quote and the parenthesis: R"(
            // gives )" and R"x( gives )x".
            std::string delim = ")" + s.substr(pos + 2, open - pos - 2) + "\"";
            size_t close = s.find(delim, open);
            out += s.substr(open + 1, close - open - 1);
            pos = close + delim.size();
        } else if (c == '"') {
            ++pos;
            while (pos < s.size() && s[pos] != '"') {
                if (s[pos] == '\\' && pos + 1 < s.size()) {
                    char e = s[++pos];
                    // Any other escaped character stands for itself, which covers the quote and
                    // the backslash.
                    out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                } else {
                    out += s[pos];
                }
                ++pos;
            }
            ++pos;
        } else {
            problem = "the argument is not a string literal";
            size_t close = s.find(')', pos);
            // Moves past the next closing parenthesis, or to the end of the source, so the caller
            // can go on scanning from there.
            pos = close == std::string::npos ? s.size() : close + 1;
            return out;
        }
    }
    return out;
}

std::vector<MarkedText> FindMarkedTexts(const std::string& source, const std::string& file) {
    std::vector<MarkedText> out;
    static const char* const macros[] = {"KL_SQL_SAMPLE", "KL_SQL_SERVER", "KL_SQLITE", "KL_SQL"};
    size_t pos = 0;
    // All four names begin with KL_SQL, so one search finds each of them. The scan reads raw text:
    // a marked call inside a comment is collected too.
    while ((pos = source.find("KL_SQL", pos)) != std::string::npos) {
        bool identifierBefore =
            pos > 0 && (std::isalnum(static_cast<unsigned char>(source[pos - 1])) || source[pos - 1] == '_');
        std::string macro;
        for (const char* m : macros) {
            size_t n = std::char_traits<char>::length(m);
            // The parenthesis must follow directly, so KL_SQL does not match at KL_SQLITE( or at a
            // name used without arguments.
            if (source.compare(pos, n, m) == 0 && pos + n < source.size() && source[pos + n] == '(') {
                macro = m;
                break;
            }
        }
        if (macro.empty() || identifierBefore) {
            // Steps over the six characters of KL_SQL; without this the search would find the same
            // place forever.
            pos += 6;
            continue;
        }
        size_t line =
            static_cast<size_t>(std::count(source.begin(), source.begin() + static_cast<long>(pos), '\n')) +
            1;
        size_t arg = pos + macro.size() + 1;
        MarkedText t;
        t.macro = macro;
        t.where = file + ":" + std::to_string(line);
        t.text = ReadLiterals(source, arg, t.problem);
        out.push_back(t);
        // Resuming after the argument keeps the SQL text itself from being scanned for macro
        // names.
        pos = arg;
    }
    return out;
}

std::vector<MarkedText> AllMarkedTexts() {
    std::vector<MarkedText> all;
    // The sources are looked for in src, next to the schema folder.
    fs::path src = fs::path(fixtures::SchemaFolder()).parent_path() / "src";
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        if (entry.path().filename() == "SqlCatalog.h") continue; // the macros themselves
        auto found =
            FindMarkedTexts(fixtures::ReadFile(entry.path()), fs::relative(entry.path(), src).string());
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

TEST(SqlCatalog, ReadsMarkedTextsAsTheCompilerDoes) {
    std::string source =
        "q.SQL.Add(KL_SQL(\"SELECT a \"\n   \"FROM t -- \\\"x\\\"\\n\" // note\n \"WHERE b = :b\"));\n"
        "const char* s = KL_SQLITE(R\"(SELECT 1)\");  MY_KL_SQL(\"no\"); KL_SQL(name);";
    auto texts = FindMarkedTexts(source, "f.cpp");
    // The three are KL_SQL, KL_SQLITE and KL_SQL(name). MY_KL_SQL is left out because an
    // identifier character precedes the name.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].macro, "KL_SQL");
    EXPECT_EQ(texts[0].text, "SELECT a FROM t -- \"x\"\nWHERE b = :b");
    EXPECT_EQ(texts[0].where, "f.cpp:1");
    EXPECT_EQ(texts[1].macro, "KL_SQLITE");
    EXPECT_EQ(texts[1].text, "SELECT 1");
    EXPECT_FALSE(texts[2].problem.empty());
}

TEST(SqlCatalog, EveryMarkedTextPreparesAgainstTheSchema) {
    fixtures::TestDatabase db;
    auto connection = db.Connect();
    // An empty list would let the loop below pass with nothing checked, so one text known to exist
    // is looked for first.
    auto texts = AllMarkedTexts();
    // The connection's own start-up statement is always among them.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const MarkedText& t) { return t.text == "SET ANSI_WARNINGS OFF"; }));
    for (const auto& t : texts) {
        SCOPED_TRACE(t.where + " " + t.macro);
        EXPECT_TRUE(t.problem.empty()) << t.problem;
        // Server texts are checked for being plain literals but not prepared here.
        if (t.macro == "KL_SQL_SERVER" || !t.problem.empty()) continue;
        try {
            data::sqlite::CheckStatement(*connection->GetBackend(), t.text, t.macro != "KL_SQLITE");
        } catch (const std::exception& e) {
            // Recording the failure instead of stopping lets one run list all the texts that do
            // not prepare.
            ADD_FAILURE() << e.what() << "\n" << t.text;
        }
    }
}

} // namespace
