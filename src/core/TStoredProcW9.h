#pragma once
// The system's stored-procedure call: a data::StoredProc with the system defaults.
#include "core/KLQueryTimeOut.h"
#include "platform/data/StoredProc.h"

#include <string>

class TStoredProcW9 : public data::StoredProc {
public:
    TStoredProcW9();
    void Loaded();

    const std::string& LimitazioneAccessoStored() const { return FLimitazioneAccessoStored; }
    void SetLimitazioneAccessoStored(std::string value) { FLimitazioneAccessoStored = std::move(value); }
    bool SnapshotActive = false;

private:
    std::string FLimitazioneAccessoStored;
};
