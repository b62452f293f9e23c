#include "core/TQueryW9.h"

TQueryW9::TQueryW9() {
    ApplyDefaults();
    InModificaDaDatiAziendali = false;
    SnapshotActive = false;
}

void TQueryW9::ApplyDefaults() {
    CommandTimeout = KLQueryTimeOut;
    SetFilterOptions(data::FilterOptions{false, true}); // exact match, case-sensitive
    SetReadOnly(true);
    TrimFixedChar = true;
    TrimVarChar = true;
}

void TQueryW9::Loaded() {
    // Read-only stays as set: there are no cached updates in this model.
    bool readOnly = ReadOnly();
    ApplyDefaults();
    SetReadOnly(readOnly);
}
