#pragma once
// The report objects of one connection manager. It keeps the references it is
// created with (the print-server client holder is accepted and not kept); the
// report operations are added with printing.
#include "core/TObjectW9.h"

class KLAPPENV;
class TKLGesDatiAziendali;
class TKLGestoreCRApplication;
class TPrinter;

class TKLCSTAppCRReports : public TObjectW9MT {
public:
    TKLCSTAppCRReports(KLDatabase* PConnessionePrimaria, TKLGesDatiAziendali* PKLGesDatiAziendali,
                       KLAPPENV* PKLGesAPPENV, TKLGestoreCRApplication* /*Pgestore*/, TPrinter* PStampante)
        : TObjectW9MT(PConnessionePrimaria), FKLGesDatiAziendali(PKLGesDatiAziendali),
          FKLGesAPPENV(PKLGesAPPENV), FStampante(PStampante) {}
    TKLCSTAppCRReports(const TKLCSTAppCRReports&) = delete;
    TKLCSTAppCRReports& operator=(const TKLCSTAppCRReports&) = delete;

    TKLGesDatiAziendali* KLGesDatiAziendali() const { return FKLGesDatiAziendali; }
    KLAPPENV* KLGesAPPENV() const { return FKLGesAPPENV; }
    TPrinter* Stampante() const { return FStampante; }

private:
    TKLGesDatiAziendali* FKLGesDatiAziendali;
    KLAPPENV* FKLGesAPPENV;
    TPrinter* FStampante;
};
