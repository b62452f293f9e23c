#include "core/TdmBuffers.h"

TdmBuffers::TdmBuffers(KLDatabase* PConnessionePrimaria, TKLGesDatiAziendali* PKLGesDatiAziendali,
                       KLAPPENV* PKLGesAPPENV)
    : FConnessionePrimaria(PConnessionePrimaria), FKLGesDatiAziendali(PKLGesDatiAziendali),
      FKLGesAPPENV(PKLGesAPPENV) {}

TdmBuffers::~TdmBuffers() = default;

void TdmBuffers::RefreshAll() {
    // No cache is held yet: nothing to drop.
}
