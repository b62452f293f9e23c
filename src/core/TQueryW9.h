#pragma once
// The system's query: a data::Query with the system defaults (time-out from
// KLQueryTimeOut, read-only, exact and case-sensitive filters, right-trimmed texts).
#include "core/KLQueryTimeOut.h"
#include "platform/data/Query.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
