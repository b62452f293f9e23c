#pragma once
// The defaults every system query and stored-procedure call is given: command
// time-out from KLQueryTimeOut, exact and case-sensitive filters, read-only,
// right-trimmed fixed and variable texts.
#include "core/KLQueryTimeOut.h"
#include "platform/data/Dataset.h"

template <class DatasetWithTimeout> void ApplyDatasetDefaults(DatasetWithTimeout& ds) {
    ds.CommandTimeout = KLQueryTimeOut;
    ds.SetFilterOptions(data::FilterOptions{false, true}); // exact match, case-sensitive
    ds.SetReadOnly(true);
    ds.TrimFixedChar = true;
    ds.TrimVarChar = true;
}

// After the object was set up from a stored description: the same defaults, but
// read-only stays as set (there are no cached updates in this model).
template <class DatasetWithTimeout> void ApplyLoadedDatasetDefaults(DatasetWithTimeout& ds) {
    const bool readOnly = ds.ReadOnly();
    ApplyDatasetDefaults(ds);
    ds.SetReadOnly(readOnly);
}
