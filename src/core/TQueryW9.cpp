#include "core/TQueryW9.h"

#include "core/KLDefaultDataset.h"

TQueryW9::TQueryW9() {
    KLApplicaDefaultDataset(*this);
    InModificaDaDatiAziendali = false;
    SnapshotActive = false;
}

void TQueryW9::Loaded() {
    KLApplicaDefaultDatasetCaricato(*this);
}
