#include "bom/TKLCiclo.h"

#include "bom/KLAlbero.h"
#include "bom/TKLGestoreRegoleDistinta.h"

TKLCicloFaseNodo::TKLCicloFaseNodo(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

TKLCicloFaseNodo* TKLCicloFaseNodo::New() {
    FNodo = new TKLCicloFaseNodo(FGestoreConnessioni);
    return FNodo;
}

TKLCicloFaseNodo* TKLCicloFaseNodo::AddFiglio(TKLCicloFaseNodo* Nodo) {
    TKLCicloFaseNodo* nuovo = New();
    KLAppendiFiglio(Nodo, nuovo);
    return nuovo;
}

void TKLCicloFaseNodo::Delete() {
    KLScollega(this);
    KLLiberaSottoalbero(this);
}

void TKLCicloFaseNodo::DeleteFigli() {
    KLLiberaFigli(this);
}

TKLCiclo::TKLCiclo(TKLGestoreConnessioni* PGestoreConnessioni,
                   TKLGestoreRegoleDistinta* PGestoreRegoleDistinta)
    : TObjectW9MTest(PGestoreConnessioni),
      FGestoreRegoleDistinta(TKLGestoreRegoleDistinta::DatoOCreato(
          PGestoreConnessioni, PGestoreRegoleDistinta, FGestoreRegoleDistintaCreato)),
      FRadice(new TKLCicloFaseNodo(PGestoreConnessioni)) {}

TKLCiclo::~TKLCiclo() {
    FRadice->Delete();
}

TKLCicloFaseNodo* TKLCiclo::AddFiglio(TKLCicloFaseNodo* Nodo) {
    TKLCicloFaseNodo* ultimo = KLUltimoFiglio(Nodo);
    TKLCicloFaseNodo* nuovo = Nodo->AddFiglio(Nodo);
    nuovo->n_ordinamento = ultimo == nullptr ? 10 : ultimo->n_ordinamento + 10;
    return nuovo;
}
