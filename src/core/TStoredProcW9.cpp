#include "core/TStoredProcW9.h"

#include "core/KLDefaultDataset.h"

TStoredProcW9::TStoredProcW9() {
    SnapshotActive = false;
    FLimitazioneAccessoStored.clear();
    ApplyDatasetDefaults(*this);
}

void TStoredProcW9::Loaded() {
    ApplyLoadedDatasetDefaults(*this);
}
