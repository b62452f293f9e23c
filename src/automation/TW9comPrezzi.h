#pragma once
// The price object of a configured element. It works for its element through the hub's interface
// (TW9comGestoreBase), never the hub itself. The element owns it and makes a new one at every
// Reset; a price object of the hub itself has no element.
#include "core/TObjectW9.h"

class TW9comElemento;
class TW9comGestoreBase;

class TW9comPrezzi : public TObjectW9MTest {
public:
    // PElemento: the element that owns it (null for the hub's own).
    TW9comPrezzi(TW9comGestoreBase* PGestore, TW9comElemento* PElemento);
    ~TW9comPrezzi() override;
    TW9comPrezzi(const TW9comPrezzi&) = delete;
    TW9comPrezzi& operator=(const TW9comPrezzi&) = delete;

    TW9comGestoreBase* Gestore() const { return FGestore; }
    TW9comElemento* Elemento() const { return FElemento; }

private:
    TW9comGestoreBase* FGestore;
    TW9comElemento* FElemento;
};
