#include "platform/data/sqlite/SetOptions.h"

#include "platform/data/DataError.h"
#include "platform/data/SqlLexer.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace data::sqlite {

namespace {

const AcceptedOption kAcceptedOptions[] = {
    {"NOCOUNT", {"ON", "OFF"}},
    {"ANSI_NULLS", {"ON"}},
    {"ANSI_WARNINGS", {"ON"}},
    {"ANSI_PADDING", {"ON"}},
    {"CONCAT_NULL_YIELDS_NULL", {"ON"}},
    {"QUOTED_IDENTIFIER", {"ON"}},
    {"ARITHABORT", {"ON", "OFF"}},
    {"NUMERIC_ROUNDABORT", {"OFF"}},
    {"XACT_ABORT", {"ON"}},
    {"DATEFIRST", {"7"}},
    {"DATEFORMAT", {"MDY"}},
    {"LANGUAGE", {"US_ENGLISH", "ENGLISH"}},
    {"ROWCOUNT", {"0"}},
    {"TRANSACTION",
     {"ISOLATION LEVEL READ COMMITTED", "ISOLATION LEVEL READ UNCOMMITTED", "ISOLATION LEVEL REPEATABLE READ",
      "ISOLATION LEVEL SERIALIZABLE", "ISOLATION LEVEL SNAPSHOT"}},
};

// A word of a value as the table holds it: in capitals, a text without its quotes (N'x' is X), a
// number without leading zeros.
std::string ValueWord(const std::string& word) {
    std::string w = word;
    if (w.size() >= 3 && (w[0] == 'N' || w[0] == 'n') && w[1] == '\'') w.erase(0, 1);
    if (w.size() >= 2 && w.front() == '\'' && w.back() == '\'') w = w.substr(1, w.size() - 2);
    // A number as its value (07 is 7).
    if (!w.empty() && w.find_first_not_of("0123456789") == std::string::npos)
        w = w.substr(std::min(w.find_first_not_of('0'), w.size() - 1));
    return rtl::UpperCase(w);
}

// The options of SET a, b, c value, each as a statement of its own ("SET a value", ...); none for a
// statement that sets one option, or that is no such list.
std::vector<std::string> EachOptionOfAList(std::string_view statement) {
    std::vector<std::string> names(1);
    std::string value;
    bool first = true; // SET itself
    for (const sql::Token& t : sql::Tokenize(statement)) {
        if (!t.Solid()) continue;
        if (first) {
            first = false;
        } else if (t.text == ",") {
            if (names.back().empty() || !value.empty()) return {};
            names.emplace_back();
        } else if (names.back().empty()) {
            names.back() = t.text;
        } else if (value.empty()) {
            value = t.text;
        } else {
            return {};
        }
    }
    if (names.size() < 2 || names.back().empty() || value.empty()) return {};
    std::vector<std::string> each;
    for (const std::string& name : names)
        each.push_back("SET " + name + " " + value);
    return each;
}

} // namespace

std::span<const AcceptedOption> AcceptedOptions() {
    return kAcceptedOptions;
}

void CheckSetOption(std::string_view statement) {
    // Options set ON or OFF together (SET ANSI_NULLS, QUOTED_IDENTIFIER ON): each with the value.
    if (const std::vector<std::string> each = EachOptionOfAList(statement); !each.empty()) {
        for (const std::string& one : each)
            CheckSetOption(one);
        return;
    }
    // The words after SET as written (N'us_english' one word).
    std::vector<std::string> words(1);
    for (const sql::Token& t : sql::Tokenize(statement)) {
        if (t.Solid())
            words.back() += t.text;
        else if (!words.back().empty())
            words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    if (!words.empty()) words.erase(words.begin()); // SET
    if (words.empty()) throw EDatabaseError("Incorrect syntax near 'SET'.", 102);
    const std::string name = rtl::UpperCase(words.front());
    std::string value;
    for (size_t i = 1; i < words.size(); ++i)
        value += (i > 1 ? " " : "") + ValueWord(words[i]);
    const auto option = std::find_if(std::begin(kAcceptedOptions), std::end(kAcceptedOptions),
                                     [&](const AcceptedOption& o) { return name == o.name; });
    if (option != std::end(kAcceptedOptions) &&
        std::any_of(option->values.begin(), option->values.end(), [&](const char* v) { return value == v; }))
        return;
    std::string written = "SET";
    for (const std::string& word : words)
        written += " " + word;
    const std::string kept = option != std::end(kAcceptedOptions)
                                 ? ": it computes with SET " + name + " " + *option->values.begin()
                                 : "";
    throw EDatabaseError(written + " is not run by the embedded database engine" + kept + ".");
}

} // namespace data::sqlite
