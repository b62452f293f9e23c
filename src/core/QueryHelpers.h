#pragma once
// Helpers of the readers and writers that work through the system's query: a text parameter that
// is NULL when empty, the records of a query as rows, and what is read once and kept.
#include "core/TQueryW9.h"
#include "platform/data/Param.h"

#include <memory>
#include <string>
#include <vector>

// A text parameter, NULL (of the text kind) when the text is empty.
inline void SetTextOrNull(data::Param& param, const std::string& text) {
    if (text.empty()) {
        param.SetDataType(data::FieldType::String);
        param.Clear();
    } else {
        param.SetAsAnsiString(text);
    }
}

// Every record of the query as a Row, in order: `fill` (RecordFields&, Row&) fills a new row from
// each record.
template <class Row, class Fill> std::vector<Row> ReadRows(TQueryW9& query, Fill&& fill) {
    std::vector<Row> rows;
    ForEachRecord(query, [&](RecordFields& fields) { fill(fields, rows.emplace_back()); });
    return rows;
}

// What `read` gives, read on the first need and kept in `kept` for the next ones. Only a read that
// ends is kept: one that fails (throws) leaves `kept` empty, and the next need reads again.
template <class T, class Read> const T& ReadOnce(std::shared_ptr<const T>& kept, Read&& read) {
    if (!kept) kept = std::make_shared<const T>(read());
    return *kept;
}
// The same for a cache the caller owns and fills (`read` gives a std::unique_ptr<T>).
template <class T, class Read> T& ReadOnce(std::unique_ptr<T>& kept, Read&& read) {
    if (!kept) kept = read();
    return *kept;
}
