#include "automation/TW9comPrezzi.h"

#include "automation/TW9comGestoreBase.h"

TW9comPrezzi::TW9comPrezzi(TW9comGestoreBase* PGestore, TW9comElemento* PElemento)
    : TObjectW9MTest(PGestore->GestoreConnessioni()), FGestore(PGestore), FElemento(PElemento) {}

TW9comPrezzi::~TW9comPrezzi() = default;
