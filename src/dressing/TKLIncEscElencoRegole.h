#pragma once
// A list of the dressing rule grid's rows, and their order by load ordinal.
#include "dressing/TKLIncEscCategoria.h"

#include <cstddef>
#include <vector>

// A list of rule rows (not owned), in the order they were added.
class TKLIncEscElencoRegole {
public:
    int Count() const { return static_cast<int>(FRegole.size()); }
    TKLIncEscCategoria* Items(int Pn_idx) const { return FRegole.at(static_cast<std::size_t>(Pn_idx)); }
    void Add(TKLIncEscCategoria* PRegola) { FRegole.push_back(PRegola); }
    void Clear() { FRegole.clear(); }
    // Sorts by n_regola ascending (TCompareIncEscGVARegola).
    void Sort();
    std::vector<TKLIncEscCategoria*>::const_iterator begin() const { return FRegole.begin(); }
    std::vector<TKLIncEscCategoria*>::const_iterator end() const { return FRegole.end(); }

private:
    std::vector<TKLIncEscCategoria*> FRegole;
};

// Orders rule rows by n_regola ascending.
struct TCompareIncEscGVARegola {
    bool operator()(const TKLIncEscCategoria* a, const TKLIncEscCategoria* b) const {
        return a->n_regola() < b->n_regola();
    }
};
