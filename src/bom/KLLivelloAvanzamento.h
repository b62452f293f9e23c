#pragma once
// A progress level opened for the length of a scope: closed however the scope ends.
#include "core/TKLGestoreConnessioni.h"

#include <string>

class LivelloAvanzamento {
public:
    LivelloAvanzamento(TKLGestoreConnessioni* PGestore, const std::string& PTitolo) : FGestore(PGestore) {
        FGestore->KLProgressBarCrea(PTitolo);
    }
    ~LivelloAvanzamento() { FGestore->KLProgressBarLibera(); }
    LivelloAvanzamento(const LivelloAvanzamento&) = delete;
    LivelloAvanzamento& operator=(const LivelloAvanzamento&) = delete;

private:
    TKLGestoreConnessioni* FGestore;
};
