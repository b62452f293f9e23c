#include "pricing/TKLCSGestoreMetodoCalcolo.h"

TKLCSCentroLavoro::TKLCSCentroLavoro()
    : FListaCentroLavoroData(new TKLObjectListW9), FListaBudgetPrev(new TKLObjectListW9) {}

TKLCSGestoreMetodoCalcolo::TKLCSGestoreMetodoCalcolo(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni), FListaMetodoCalcolo(new TKLCSListaMetodoCalcolo),
      FListaCentroLavoro(new TKLTRListaCentroLavoro), FListaRisorse(new TKLTRListaRisorsa) {}

// The rule manager, the rule dictionaries and the cost balances go first, then the resource,
// work-centre and method lists (each with Libera).
TKLCSGestoreMetodoCalcolo::~TKLCSGestoreMetodoCalcolo() {
    FGestoreRegoleDistinta.reset();
    FListaRegoleArticolo.Clear();
    FListaRegoleRaggr.Clear();
    FListaSaldoCosto.Clear();
    FListaRisorse.reset();
    FListaCentroLavoro.reset();
    FListaMetodoCalcolo.reset();
}
