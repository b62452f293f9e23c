#pragma once
// The index of the dressing rule grid's INCESC rows (inclusion and exclusion of values) by
// category and category group.
#include "dressing/TKLIncEscCategoria.h"
#include "dressing/TKLIncEscElencoRegole.h"

#include <string>
#include <unordered_map>

// The INCESC rows of one index key.
class TKLGestioneIncEscRegoleTesta {
public:
    const TKLIncEscElencoRegole* Cerca(const std::string& PChiave) const;
    void Add(TKLIncEscCategoria* PRegola);
    void Clear();
    const TKLIncEscElencoRegole& QualsiasiCategoria() const { return FQualsiasiCategoria; }

private:
    std::unordered_map<std::string, TKLIncEscElencoRegole> FPerChiave;
    TKLIncEscElencoRegole FQualsiasiCategoria;
};
