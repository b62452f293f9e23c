// Guard of the SQL catalogue: the catalogue test prepares only the texts
// marked with KL_SQL / KL_SQL_SAMPLE / KL_SQL_SERVER / KL_SQLITE (pieces of
// texts built at run time: KL_SQL_PART; see platform/data/SqlCatalog.h).
// This test reads every source of src/ as the compiler would (comments skipped, adjacent literals joined, raw
// literals read) and fails on each string literal that reads as the start of an SQL statement but sits
// outside a marker, naming its file and line.
#include "fixtures/TestDatabase.h"
#include "fixtures/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A run of adjacent string literals (joined as the compiler joins them).
struct LiteralGroup {
    std::string text;
    size_t line = 0;     // line of the first literal holding more than blanks
    bool marked = false; // the whole group is the argument of a marker
};

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsMarker(const std::string& identifier) {
    return identifier == "KL_SQL" || identifier == "KL_SQL_SERVER" || identifier == "KL_SQLITE" ||
           identifier == "KL_SQL_SAMPLE" || identifier == "KL_SQL_PART";
}

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Reads a C++ source: every group of adjacent string literals outside comments
// and character literals, with the two tokens before it.
class SourceReader {
public:
    explicit SourceReader(const std::string& source) : s_(source) {}

    std::vector<LiteralGroup> Groups() {
        std::vector<LiteralGroup> out;
        while (pos_ < s_.size()) {
            if (SkipBlankOrComment()) continue;
            const char c = s_[pos_];
            if (StartsLiteral()) {
                LiteralGroup group;
                group.marked =
                    tokens_.size() >= 2 && tokens_.back() == "(" && IsMarker(tokens_[tokens_.size() - 2]);
                ReadGroup(group);
                out.push_back(group);
                Push("\"");
            } else if (c == '\'') {
                SkipCharLiteral();
                Push("'");
            } else if (IsIdentifierChar(c)) {
                size_t start = pos_;
                while (pos_ < s_.size() &&
                       (IsIdentifierChar(s_[pos_]) || (s_[pos_] == '\'' && start < pos_ &&
                                                       std::isdigit(static_cast<unsigned char>(s_[start])))))
                    ++pos_; // digit separators belong to the number
                Push(s_.substr(start, pos_ - start));
            } else {
                Push(std::string(1, c));
                Advance();
            }
        }
        return out;
    }

private:
    void Advance() {
        if (s_[pos_] == '\n') ++line_;
        ++pos_;
    }

    void Push(std::string token) {
        tokens_.push_back(std::move(token));
        if (tokens_.size() > 2) tokens_.erase(tokens_.begin());
    }

    bool SkipBlankOrComment() {
        if (std::isspace(static_cast<unsigned char>(s_[pos_]))) {
            Advance();
            return true;
        }
        if (s_.compare(pos_, 2, "//") == 0) {
            while (pos_ < s_.size() && s_[pos_] != '\n')
                ++pos_;
            return true;
        }
        if (s_.compare(pos_, 2, "/*") == 0) {
            pos_ += 2;
            while (pos_ < s_.size() && s_.compare(pos_, 2, "*/") != 0)
                Advance();
            pos_ = std::min(s_.size(), pos_ + 2);
            return true;
        }
        return false;
    }

    // At a literal, with an optional encoding prefix and raw marker.
    bool StartsLiteral() const {
        size_t p = pos_;
        for (const char* prefix : {"u8", "u", "U", "L"}) {
            if (s_.compare(p, std::char_traits<char>::length(prefix), prefix) == 0) {
                p += std::char_traits<char>::length(prefix);
                break;
            }
        }
        if (p < s_.size() && s_[p] == 'R') ++p;
        return p < s_.size() && s_[p] == '"';
    }

    void ReadLiteral(LiteralGroup& group) {
        const size_t startLine = line_;
        while (s_[pos_] != '"' && s_[pos_] != 'R')
            ++pos_; // encoding prefix
        std::string text;
        if (s_[pos_] == 'R') {
            const size_t open = s_.find('(', pos_);
            const std::string close = ")" + s_.substr(pos_ + 2, open - pos_ - 2) + "\"";
            size_t end = s_.find(close, open);
            if (end == std::string::npos) end = s_.size();
            text = s_.substr(open + 1, end - open - 1);
            while (pos_ < std::min(s_.size(), end + close.size()))
                Advance();
        } else {
            ++pos_;
            while (pos_ < s_.size() && s_[pos_] != '"' && s_[pos_] != '\n') {
                if (s_[pos_] == '\\' && pos_ + 1 < s_.size()) {
                    const char e = s_[++pos_];
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                } else {
                    text += s_[pos_];
                }
                ++pos_;
            }
            ++pos_;
        }
        if (group.line == 0 && !IsBlank(text)) group.line = startLine;
        group.text += text;
    }

    void ReadGroup(LiteralGroup& group) {
        const size_t firstLine = line_;
        do {
            ReadLiteral(group);
            while (pos_ < s_.size() && SkipBlankOrComment()) {
            }
        } while (pos_ < s_.size() && StartsLiteral());
        if (group.line == 0) group.line = firstLine;
    }

    void SkipCharLiteral() {
        ++pos_;
        while (pos_ < s_.size() && s_[pos_] != '\'' && s_[pos_] != '\n') {
            if (s_[pos_] == '\\') ++pos_;
            ++pos_;
        }
        ++pos_;
    }

    const std::string& s_;
    size_t pos_ = 0;
    size_t line_ = 1;
    std::vector<std::string> tokens_;
};

// True when the text, after optional blanks, begins an SQL statement or call.
bool LooksLikeSql(const std::string& text) {
    static const std::regex start(
        // "INSERT statement conflicted ..." and the like are SQL Server's message texts.
        R"(^\s*(?!(INSERT|UPDATE|DELETE|MERGE)\s+statement\b)()"
        R"(SELECT(\s*$|\s+(TOP\b|DISTINCT\b|CASE\b|\*|@|\d|'|N'|[\w.\[\]]+\s*(,|\(|=|\+|-|\*|\bFROM\b|\bAS\b|$)))|)"
        R"(INSERT\s+(INTO\s+)?[\w\[@#]|UPDATE\s+([\w\[\].@#]+(\s+SET\s|\s+WITH\s*\()|[\w\[\].@#]*[_.\[@#][\w\[\].@#]*\s*$)|)"
        R"(DELETE\s+(FROM\s|[\w\[\].@#]+\s+(FROM|WHERE)\s)|MERGE\s+(INTO\s+)?[\w\[]|)"
        R"(EXEC(UTE)?\s+[\w\[@]|DECLARE\s+@|WITH\s+\w+(\s*\([^)]*\))?\s+AS\s*\(|)"
        R"(SET\s+(NOCOUNT|ANSI_\w+|LOCK_TIMEOUT|QUOTED_IDENTIFIER|XACT_ABORT|ROWCOUNT|DATEFORMAT|)"
        R"(TRANSACTION\s+ISOLATION|IMPLICIT_TRANSACTIONS)\b|)"
        R"(\{\s*(:RETURN_VALUE|\?\s*=\s*CALL|CALL)\b|IF\s+(NOT\s+)?EXISTS\s*\(|)"
        R"((CREATE|DROP|ALTER)\s+(TABLE|VIEW|INDEX|UNIQUE\s+INDEX|PROCEDURE|PROC|FUNCTION|TRIGGER)\s|)"
        R"(TRUNCATE\s+TABLE\s))",
        std::regex::icase | std::regex::ECMAScript);
    return std::regex_search(text, start);
}

struct Place {
    std::string file;
    size_t line;
    bool operator<(const Place& o) const { return file != o.file ? file < o.file : line < o.line; }
};

// Where every unmarked literal group that reads as SQL starts.
std::vector<Place> UnmarkedSqlPlaces(const std::string& source, const std::string& file) {
    std::vector<Place> out;
    for (const LiteralGroup& group : SourceReader(source).Groups())
        if (!group.marked && LooksLikeSql(group.text)) out.push_back({file, group.line});
    return out;
}

// "file:line" of every unmarked literal group that reads as SQL.
std::vector<std::string> UnmarkedSql(const std::string& source, const std::string& file) {
    std::vector<std::string> out;
    for (const Place& place : UnmarkedSqlPlaces(source, file))
        out.push_back(place.file + ":" + std::to_string(place.line));
    return out;
}

TEST(UnmarkedSql, TellsStatementsFromOtherTexts) {
    struct Case {
        const char* text;
        bool sql;
    } cases[] = {
        {"SELECT c_x FROM t", true},
        {"  \n select 1", true},
        {"SELECT ", true},
        {"INSERT INTO t (a) VALUES (1)", true},
        {"UPDATE dbo.t SET a = 1", true},
        {"update tab_valute", true},
        {"UPDATE t SET ", true},
        {"update failed", false},
        {"DELETE FROM t", true},
        {"DELETE t WHERE a = 1", true},
        {"EXEC dbo.w9_sp_x @a = 1", true},
        {"execute p", true},
        {"WITH x AS (SELECT 1) SELECT * FROM x", true},
        {"DECLARE @v TABLE (a INT)", true},
        {"SET NOCOUNT ON", true},
        {"SET ANSI_WARNINGS OFF", true},
        {"{:RETURN_VALUE = CALL dbo.p (:a)}", true},
        {"{? = CALL p}", true},
        {"IF EXISTS (SELECT 1)", true},
        {"CREATE TABLE t (a INT)", true},
        {"SELECT a, b", true},
        {"SELECT COUNT(*) FROM t", true},
        {"SELECT c_x ", true},
        {"SELECT TOP 1 a", true},
        {"SELECT @@version", true},
        {"Select the article", false},
        {"Selection of the article failed", false},
        {"Update of the prices failed: ", false},
        {"Delete", false},
        {"DELETE statement conflicted with COLUMN REFERENCE", false},
        {"UPDATE statement", false},
        {"BEGIN TRAN", false},
        {"With the given value", false},
        {"Settings", false},
        {"set the value", false},
        {"Execution failed", false},
        {"{:a}", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeSql(c.text), c.sql) << c.text;
}

TEST(UnmarkedSql, ReadsSourcesAsTheCompilerDoes) {
    const std::string source =
        "// \"SELECT in a comment\"\n"                                                 // 1
        "/* \"DELETE FROM t\"\n */ auto a = KL_SQL(\"SELECT 1\");\n"                   // 2-3
        "auto b = KL_SQL_SERVER( // note\n \"SELECT \"\n \"2\");\n"                    // 4-6
        "auto c = \"  \"\n"                                                            // 7
        "         \"SELECT x \" // first line holds blanks only\n"                     // 8
        "         \"FROM t\";\n"                                                       // 9
        "q.SQL.Add(\"UPDATE t SET a = 1\");\n"                                         // 10
        "auto d = KL_SQL(\"SELECT 1\") + std::string(\"INSERT INTO t VALUES (1)\");\n" // 11
        "char e = '\"'; auto f = 1'000; auto g = R\"x(EXEC dbo.p)\" \")x\";\n"         // 12
        "auto h = u8\"Select the article\"; auto i = L\"{? = CALL p}\";\n"             // 13
        "MY_KL_SQL(\"SELECT 3\");\n"                                                   // 14
        "auto j = KL_SQL_PART(\"SELECT a \") + x + KL_SQL_PART(\"FROM t\");\n";        // 15
    EXPECT_EQ(UnmarkedSql(source, "f.cpp"), (std::vector<std::string>{"f.cpp:8", "f.cpp:10", "f.cpp:11",
                                                                      "f.cpp:12", "f.cpp:13", "f.cpp:14"}));
}

TEST(UnmarkedSql, EverySqlTextOfTheSourcesIsMarked) {
    const fs::path src = fs::path(fixtures::SchemaFolder()).parent_path() / "src";
    // The embedded engine's own SQLite (its procedure table, temporary tables,
    // the keywords the dialect layer looks for) is how the engine works, not
    // a text the system sends; the markers are for the latter.
    const fs::path engine = src / "platform" / "data" / "sqlite";
    std::vector<Place> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        if (entry.path().filename() == "SqlCatalog.h") continue; // the markers themselves
        if (entry.path().parent_path() == engine) continue;
        auto unmarked =
            UnmarkedSqlPlaces(fixtures::ReadFile(entry.path()), fs::relative(entry.path(), src).string());
        found.insert(found.end(), unmarked.begin(), unmarked.end());
    }
    std::sort(found.begin(), found.end());
    std::string list;
    for (const auto& place : found)
        list += "\n  " + place.file + ":" + std::to_string(place.line);
    EXPECT_TRUE(found.empty())
        << found.size()
        << " SQL texts outside KL_SQL / KL_SQL_SAMPLE / KL_SQL_SERVER / KL_SQLITE / KL_SQL_PART:" << list;
}

} // namespace
