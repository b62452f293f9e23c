#include "bom/TKLCicloLetture.h"

#include <memory>

TKLCicloLetture::TKLCicloLetture() : FFasi(std::make_unique<Fasi>()) {}
TKLCicloLetture::~TKLCicloLetture() = default;

bool TKLCicloLetture::Tieni(std::size_t PRighe) {
    if (FRigheTenute + PRighe > RigheMassime) return false;
    FRigheTenute += PRighe;
    return true;
}

const std::vector<TKLCICTemRigaQuery>* TKLCicloLetture::Tempi(const std::string& PChiave) const {
    const auto trovate = FTempi.find(PChiave);
    return trovate == FTempi.end() ? nullptr : &trovate->second;
}

void TKLCicloLetture::TieniTempi(const std::string& PChiave, const std::vector<TKLCICTemRigaQuery>& PRighe) {
    if (Tieni(PRighe.size() + 1)) FTempi.emplace(PChiave, PRighe);
}
