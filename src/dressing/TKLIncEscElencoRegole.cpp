#include "dressing/TKLIncEscElencoRegole.h"

#include <algorithm>

void TKLIncEscElencoRegole::Sort() {
    std::stable_sort(FRegole.begin(), FRegole.end(), TCompareIncEscGVARegola());
}
