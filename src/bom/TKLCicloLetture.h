#pragma once
// The rows the cycle explosions of one tree read, kept for the next cycles of the same tree so
// that the cycle of a part met again reads nothing: the phase and material rows by the article
// read, the time rows by the values their query is run with. At most a bound of rows is kept;
// beyond it rows are read each time. Rows are kept only once read whole. It also keeps the
// queries the cycles of the tree run, so that each text is parsed once per tree. Made by the
// driver of the cycles of a tree for one explosion of them; a cycle uses it while its Letture
// is set.
#include "bom/CycleQueries.h"
#include "bom/CycleRows.h"
#include "bom/TKLCICTemRigaQuery.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TKLCicloLetture {
public:
    TKLCicloLetture();
    ~TKLCicloLetture();
    TKLCicloLetture(const TKLCicloLetture&) = delete;
    TKLCicloLetture& operator=(const TKLCicloLetture&) = delete;

    // The bound: the rows of a few hundred articles.
    static constexpr std::size_t RigheMassime = 20000;
    // Whether PRighe more rows may be kept; when so they count as kept.
    bool Tieni(std::size_t PRighe);
    // The time rows kept under a key, null when none.
    const std::vector<TKLCICTemRigaQuery>* Tempi(const std::string& PChiave) const;
    void TieniTempi(const std::string& PChiave, const std::vector<TKLCICTemRigaQuery>& PRighe);
    // The phase and material rows of the articles read.
    struct Fasi {
        std::unordered_map<std::string, std::shared_ptr<const std::vector<kl_ciclo_righe::RigaFase>>> fasi;
        std::unordered_map<std::string, std::shared_ptr<const kl_ciclo_righe::RigheMateriali>> materiali;
    };
    Fasi& RigheFasi() { return *FFasi; }
    // The queries of the tree's cycles (made by the cycles on first use).
    CycleQueries& Queries() { return FQueries; }

private:
    CycleQueries FQueries;
    std::unordered_map<std::string, std::vector<TKLCICTemRigaQuery>> FTempi;
    std::unique_ptr<Fasi> FFasi;
    std::size_t FRigheTenute = 0;
};
