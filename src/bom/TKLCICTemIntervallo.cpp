#include "bom/TKLCICTemIntervallo.h"

#include <utility>

TKLCICTemIntervallo* TKLCICTemListaIntervallo::Add(double Pn_da, double Pn_a) {
    // Bounds compare by value: ranges that differ below a hundredth stay apart.
    for (const auto& i : FIntervalli)
        if (i->Fn_da == Pn_da && i->Fn_a == Pn_a) return nullptr;
    auto i = std::make_unique<TKLCICTemIntervallo>();
    i->Fn_da = Pn_da;
    i->Fn_a = Pn_a;
    FIntervalli.push_back(std::move(i));
    return FIntervalli.back().get();
}
