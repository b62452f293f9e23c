#pragma once
// The connection manager's holder of the MRP/ATP stored-procedure wrappers. It
// keeps the references it is created with; the wrappers are added with their
// declarations.
#include "core/TObjectW9.h"

class KLDatabase;
class KLAPPENV;

class TdtmStoreProcedureMRPATP : public TObjectW9 {
public:
    TdtmStoreProcedureMRPATP(KLDatabase* PConnessionePrimaria, KLDatabase* PConnessioneSecondaria,
                             KLAPPENV* PKLGesAPPENV)
        : FConnessionePrimaria(PConnessionePrimaria), FConnessioneSecondaria(PConnessioneSecondaria),
          FKLGesAPPENV(PKLGesAPPENV) {}
    TdtmStoreProcedureMRPATP(const TdtmStoreProcedureMRPATP&) = delete;
    TdtmStoreProcedureMRPATP& operator=(const TdtmStoreProcedureMRPATP&) = delete;

    KLDatabase* ConnessionePrimaria() const { return FConnessionePrimaria; }
    KLDatabase* ConnessioneSecondaria() const { return FConnessioneSecondaria; }
    KLAPPENV* KLGesAPPENV() const { return FKLGesAPPENV; }

private:
    KLDatabase* FConnessionePrimaria;
    KLDatabase* FConnessioneSecondaria;
    KLAPPENV* FKLGesAPPENV;
};
