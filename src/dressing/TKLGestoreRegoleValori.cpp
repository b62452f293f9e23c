#include "dressing/TKLGestoreRegoleValori.h"

#include "dressing/TKLIEDValGestore.h"
#include "dressing/TKLIEVValGestore.h"
#include "dressing/TKLRDGestoreVariantiTecniche.h"

TKLGestoreRegoleValori::TKLGestoreRegoleValori(TKLGestoreConnessioni* PGestoreConnessioni)
    : TObjectW9MTest(PGestoreConnessioni) {}

TKLGestoreRegoleValori::~TKLGestoreRegoleValori() = default;

TKLIEVValGestore* TKLGestoreRegoleValori::GOBJGestoreIEV() {
    if (FGestoreIEV == nullptr)
        FGestoreIEV = std::make_unique<TKLIEVValGestore>(FGestoreConnessioni, GOBJGestoreVT());
    return FGestoreIEV.get();
}

TKLIEDValGestore* TKLGestoreRegoleValori::GOBJGestoreIED() {
    if (FGestoreIED == nullptr) FGestoreIED = std::make_unique<TKLIEDValGestore>(FGestoreConnessioni);
    return FGestoreIED.get();
}

TKLRDGestoreVariantiTecniche* TKLGestoreRegoleValori::GOBJGestoreVT() {
    if (FGestoreVT == nullptr)
        FGestoreVT = std::make_unique<TKLRDGestoreVariantiTecniche>(FGestoreConnessioni);
    return FGestoreVT.get();
}
