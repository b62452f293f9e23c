#pragma once
// The connection manager's holder of the stored-procedure wrappers that the
// article views and the numbering service run. It keeps the references it is
// created with; the wrappers are added with the code that runs them.
#include "core/TObjectW9.h"

class KLDatabase;
class KLAPPENV;

class TdtmStoreProcedure : public TObjectW9 {
public:
    TdtmStoreProcedure(KLDatabase* PConnessionePrimaria, KLDatabase* PConnessioneSecondaria,
                       KLAPPENV* PKLGesAPPENV, bool PSonoInUnDBRivenditore)
        : FConnessionePrimaria(PConnessionePrimaria), FConnessioneSecondaria(PConnessioneSecondaria),
          FKLGesAPPENV(PKLGesAPPENV), FSonoInUnDBRivenditore(PSonoInUnDBRivenditore) {}
    TdtmStoreProcedure(const TdtmStoreProcedure&) = delete;
    TdtmStoreProcedure& operator=(const TdtmStoreProcedure&) = delete;

    KLDatabase* ConnessionePrimaria() const { return FConnessionePrimaria; }
    KLDatabase* ConnessioneSecondaria() const { return FConnessioneSecondaria; }
    KLAPPENV* KLGesAPPENV() const { return FKLGesAPPENV; }
    bool SonoInUnDBRivenditore() const { return FSonoInUnDBRivenditore; }

private:
    KLDatabase* FConnessionePrimaria;
    KLDatabase* FConnessioneSecondaria;
    KLAPPENV* FKLGesAPPENV;
    bool FSonoInUnDBRivenditore;
};
