#pragma once
// A progress level opened for the length of a scope: closed however the scope ends.
#include "core/TKLGestoreConnessioni.h"

#include <string>

class ProgressLevel {
public:
    ProgressLevel(TKLGestoreConnessioni* PGestore, const std::string& PTitolo) : FGestore(PGestore) {
        FGestore->KLProgressBarCrea(PTitolo);
    }
    ~ProgressLevel() { FGestore->KLProgressBarLibera(); }
    ProgressLevel(const ProgressLevel&) = delete;
    ProgressLevel& operator=(const ProgressLevel&) = delete;

private:
    TKLGestoreConnessioni* FGestore;
};
