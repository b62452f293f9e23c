// The T-SQL to SQLite rewriter and the reader of a caller's text on any text: they never crash, and
// what they write stays within a bounded multiple of what they read.
#include "platform/data/DataError.h"
#include "platform/data/sqlite/CallersText.h"
#include "platform/data/sqlite/Dialect.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const std::string out = data::sqlite::TranslateStatement(text);
        if (out.size() > 8 * size + 1024) std::abort(); // a rewrite that feeds on itself
        data::sqlite::FindOverride(text);
        data::sqlite::CollapseSpaces(text);
    } catch (const data::EDatabaseError&) {
        // A text the rewriter refuses, with SQL Server's syntax message: fine.
    }
    try {
        const std::string read = data::sqlite::CallersText(text);
        if (read.size() > 8 * size + 1024) std::abort();
    } catch (const data::EDatabaseError&) {
        // A text the reader refuses, naming what it does not run: fine.
    }
    return 0;
}
