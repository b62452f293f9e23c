#pragma once
// The dressing rule grid's CATOBB rows (whether a category is mandatory), by category.
#include "core/TObjectW9.h"
#include "dressing/TKLIncEscElencoRegole.h"

#include <memory>
#include <string>
#include <unordered_map>

// The CATOBB rows of one category.
class TKLIncEscCATOBBElencoCategoria : public TKLIncEscElencoRegole {};
class TKLIncEscRegoleCATOBB : public TObjectW9 {
public:
    TKLIncEscCATOBBElencoCategoria Regole;
};
class TKLIncEscElencoRegoleCATOBB {
public:
    const TKLIncEscRegoleCATOBB* Cerca(const std::string& Pc_categoria) const;
    TKLIncEscRegoleCATOBB& Voce(const std::string& Pc_categoria);
    void Clear() { FVoci.clear(); }

private:
    std::unordered_map<std::string, std::unique_ptr<TKLIncEscRegoleCATOBB>> FVoci;
};
