#pragma once
// The holder of the print application object of one connection manager: empty, since the print
// server is reached by each report object's own client (core/TReportKelo.h).
#include "core/TObjectW9.h"

class KLAPPENV;

class TKLGestoreCRApplication : public TObjectW9MT {
public:
    TKLGestoreCRApplication(KLDatabase* PConnessionePrimaria, KLAPPENV* PKLGesAPPENV)
        : TObjectW9MT(PConnessionePrimaria), FKLGesAPPENV(PKLGesAPPENV) {}
    TKLGestoreCRApplication(const TKLGestoreCRApplication&) = delete;
    TKLGestoreCRApplication& operator=(const TKLGestoreCRApplication&) = delete;

    KLAPPENV* KLGesAPPENV() const { return FKLGesAPPENV; }
    // The print application object: there is none.
    void* CRApplication() const { return nullptr; }

private:
    KLAPPENV* FKLGesAPPENV;
};
