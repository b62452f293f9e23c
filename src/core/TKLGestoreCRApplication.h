#pragma once
// Holder of the print-server client of one connection manager. It keeps the
// references it is created with; the client itself is added with printing.
#include "core/TObjectW9.h"

class KLAPPENV;

class TKLGestoreCRApplication : public TObjectW9MT {
public:
    TKLGestoreCRApplication(KLDatabase* PConnessionePrimaria, KLAPPENV* PKLGesAPPENV)
        : TObjectW9MT(PConnessionePrimaria), FKLGesAPPENV(PKLGesAPPENV) {}
    TKLGestoreCRApplication(const TKLGestoreCRApplication&) = delete;
    TKLGestoreCRApplication& operator=(const TKLGestoreCRApplication&) = delete;

    KLAPPENV* KLGesAPPENV() const { return FKLGesAPPENV; }

private:
    KLAPPENV* FKLGesAPPENV;
};
