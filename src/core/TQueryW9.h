#pragma once
// The system's query: a data::Query with the system defaults (time-out from
// KLQueryTimeOut, read-only, exact and case-sensitive filters, right-trimmed texts).
#include "core/KLQueryTimeOut.h"
#include "platform/data/Query.h"

class TQueryW9 : public data::Query {
public:
    TQueryW9();
    // Re-applies the defaults (after the object was set up from a stored description).
    void Loaded();

    bool InModificaDaDatiAziendali = false;
    bool SnapshotActive = false;
};
