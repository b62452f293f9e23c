// The table of what the embedded engine runs from a caller's text, held to what proves it: each of
// its functions, types, statements and SET options has a case in the pass-through's table tests
// (the library's, through GetSQLResult, and those of the reader and engine of a caller's text).
#include "fixtures/CppLiterals.h"
#include "fixtures/TextFiles.h"
#include "platform/data/sqlite/Accepted.h"
#include "platform/data/sqlite/SetOptions.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace accepted = data::sqlite::accepted;

const std::filesystem::path kSource = KELO_SOURCE_DIR;

// The texts of a C++ source's string literals in capitals, each run of adjacent literals as the
// compiler joins them on a line of its own.
std::string LiteralsOf(const std::string& source) {
    std::string out;
    for (const fixtures::LiteralGroup& group : fixtures::SourceReader(source).Groups())
        out += "\n" + group.text;
    return rtl::UpperCase(out);
}

// The literals of the pass-through's table tests: the library's (a caller's texts through
// GetSQLResult: PassThrough*.cpp, CallersTables*.cpp) and those of the reader and the engine of a
// caller's text.
std::string CaseTexts() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSource / "tests/library")) {
        const std::string name = entry.path().filename().string();
        if ((name.rfind("PassThrough", 0) == 0 || name.rfind("CallersTables", 0) == 0) &&
            entry.path().extension() == ".cpp")
            files.push_back(entry.path());
    }
    for (const auto& entry : std::filesystem::directory_iterator(kSource / "tests/platform/data/sqlite"))
        if (entry.path().filename().string().rfind("Callers", 0) == 0) files.push_back(entry.path());
    std::string texts;
    for (const auto& file : files) {
        const std::string source = fixtures::ReadFile(file);
        EXPECT_FALSE(source.empty()) << file;
        texts += LiteralsOf(source);
    }
    return texts;
}

bool IsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#';
}

// A text without the blanks that end it (a line's end kept: a statement may start after it).
std::string_view TrimmedEnd(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The text before `at` without the blanks that end it.
std::string_view Before(const std::string& text, size_t at) {
    return TrimmedEnd(std::string_view(text).substr(0, at));
}

// The text after `at` without the blanks that start it.
std::string_view After(const std::string& text, size_t at) {
    std::string_view after = std::string_view(text).substr(at);
    while (!after.empty() && std::isspace(static_cast<unsigned char>(after.front())))
        after.remove_prefix(1);
    return after;
}

// Whether `word` (in capitals) stands in `texts` as a word where `fits` holds for the texts before
// and after it.
template <class Fits> bool StandsAsWord(const std::string& texts, const std::string& word, Fits fits) {
    for (size_t at = texts.find(word); at != std::string::npos; at = texts.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at > 0 && IsWordCharacter(texts[at - 1])) || (end < texts.size() && IsWordCharacter(texts[end])))
            continue;
        if (fits(Before(texts, at), After(texts, end))) return true;
    }
    return false;
}

bool EndsWithWord(std::string_view text, std::string_view word) {
    return text.size() >= word.size() && text.substr(text.size() - word.size()) == word &&
           (text.size() == word.size() || !IsWordCharacter(text[text.size() - word.size() - 1]));
}

// Whether the text before a word ends with a variable's name (DECLARE @v INT).
bool EndsWithVariable(std::string_view before) {
    size_t start = before.size();
    while (start > 0 && IsWordCharacter(before[start - 1]))
        --start;
    return start < before.size() && before[start] == '@';
}

// Whether the text before a word ends with a column's name that starts a column's definition:
// "(c" or ", c" (CREATE TABLE t (c INT, d DATE)).
bool EndsWithColumnName(std::string_view before) {
    size_t start = before.size();
    while (start > 0 && IsWordCharacter(before[start - 1]))
        --start;
    if (start == before.size()) return false;
    const std::string_view rest = TrimmedEnd(before.substr(0, start));
    return !rest.empty() && (rest.back() == '(' || rest.back() == ',');
}

TEST(AcceptedTableCases, EachFunctionOfTheTableIsCalledByACase) {
    const std::string texts = CaseTexts();
    for (const accepted::Function& f : accepted::Functions())
        EXPECT_TRUE(StandsAsWord(
            texts, f.name,
            [](std::string_view, std::string_view after) { return !after.empty() && after.front() == '('; }))
            << "no case of the pass-through's table tests calls " << f.name;
}

TEST(AcceptedTableCases, EachTypeOfTheTableIsComputedWithByACase) {
    const std::string texts = CaseTexts();
    for (const accepted::Type& t : accepted::Types())
        EXPECT_TRUE(StandsAsWord(texts, t.name,
                                 [](std::string_view before, std::string_view) {
                                     return EndsWithWord(before, "AS") ||
                                            (!before.empty() && before.back() == '(' &&
                                             EndsWithWord(before.substr(0, before.size() - 1), "CONVERT")) ||
                                            EndsWithVariable(before) || EndsWithColumnName(before);
                                 }))
            << "no case of the pass-through's table tests converts to, declares or makes a column of "
            << t.name;
}

TEST(AcceptedTableCases, EachStatementOfTheTableIsSentByACase) {
    const std::string texts = CaseTexts();
    for (const accepted::StatementStart& s : accepted::Statements()) {
        // The statement's first word at the start of a text or after the end of a statement.
        const bool sent = StandsAsWord(texts, s.first, [&](std::string_view before, std::string_view after) {
            const bool starts = before.empty() || before.back() == '\n' || before.back() == ';';
            return starts &&
                   (s.second == nullptr || (after.rfind(s.second, 0) == 0 &&
                                            (after.size() == std::string(s.second).size() ||
                                             !IsWordCharacter(after[std::string(s.second).size()]))));
        });
        EXPECT_TRUE(sent) << "no case of the pass-through's table tests sends " << s.first << " "
                          << (s.second ? s.second : "");
    }
}

TEST(AcceptedTableCases, EachSetOptionOfTheTableIsSetByACase) {
    const std::string texts = CaseTexts();
    for (const data::sqlite::AcceptedOption& o : data::sqlite::AcceptedOptions())
        EXPECT_TRUE(StandsAsWord(
            texts, o.name,
            [](std::string_view before, std::string_view) { return EndsWithWord(before, "SET"); }))
            << "no case of the pass-through's table tests sets " << o.name;
}

} // namespace
