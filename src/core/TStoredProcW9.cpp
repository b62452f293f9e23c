#include "core/TStoredProcW9.h"

TStoredProcW9::TStoredProcW9() {
    SnapshotActive = false;
    FLimitazioneAccessoStored.clear();
    ApplyDefaults();
}

void TStoredProcW9::ApplyDefaults() {
    CommandTimeout = KLQueryTimeOut;
    SetFilterOptions(data::FilterOptions{false, true});
    SetReadOnly(true);
    TrimFixedChar = true;
    TrimVarChar = true;
}

void TStoredProcW9::Loaded() {
    bool readOnly = ReadOnly();
    ApplyDefaults();
    SetReadOnly(readOnly);
}
