#pragma once
// The system's query: a data::Query with the system defaults (time-out from
// KLQueryTimeOut, read-only, exact and case-sensitive filters, right-trimmed texts).
#include "core/KLQueryTimeOut.h"
#include "platform/data/Query.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TQueryW9 : public data::Query {
public:
    TQueryW9();
    // Re-applies the defaults (after the object was set up from a stored description).
    void Loaded();

    bool InModificaDaDatiAziendali = false;
    bool SnapshotActive = false;
};

// A system query on the connection with the given text (set as SQL.SetText sets it), ready for
// its parameters.
std::unique_ptr<TQueryW9> NewQuery(data::Connection* connection, std::string_view sql);

// The current row's value of a field, for the readers of many columns.
std::string FieldText(const TQueryW9& query, const char* field);
int32_t FieldInteger(const TQueryW9& query, const char* field);
double FieldNumber(const TQueryW9& query, const char* field);

// A code as the catalogue spells it: `column` of the first row the query finds for it (its one
// parameter is named as the column, and codes compare as the schema's code columns compare them,
// without regard to letters), else the code as given.
std::string SpeltAsInCatalogue(data::Connection* connection, std::string_view sql, const char* column,
                               const std::string& code);

// The fields of a query read record by record (ForEachRecord below), each looked up by name on
// the first record only: the n-th field a record asks for is kept, and asked for by the same
// name (the same text in memory, as a literal is) in the next record it is given at once. A
// record that asks in another order only looks its fields up again.
class RecordFields {
public:
    explicit RecordFields(const TQueryW9& query) : query_(query) {}
    // Starts the next record.
    void Start() { asked_ = 0; }
    const data::Field& operator()(const char* field);
    std::string Text(const char* field) { return (*this)(field).AsString(); }
    // Text for the last read of the field in the record: its text is moved out of the record, not
    // copied (data::Field::TakeAsString).
    std::string TakeText(const char* field) { return (*this)(field).TakeAsString(); }
    int32_t Integer(const char* field) { return (*this)(field).AsInteger(); }
    double Number(const char* field) { return (*this)(field).AsFloat(); }

private:
    struct Slot {
        const char* name;
        const data::Field* field;
    };
    const TQueryW9& query_;
    std::vector<Slot> slots_;
    size_t asked_ = 0;
};

// Runs the query and hands each record's fields to `record` as the database reads it, keeping
// none (data::Query::ForEachRecord): for loads that copy every record into a cache of their own.
template <class F> void ForEachRecord(TQueryW9& query, F&& record) {
    RecordFields fields(query);
    query.ForEachRecord(nullptr, [&] {
        fields.Start();
        record(fields);
    });
}
