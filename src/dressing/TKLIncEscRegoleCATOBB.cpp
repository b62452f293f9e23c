#include "dressing/TKLIncEscRegoleCATOBB.h"

const TKLIncEscRegoleCATOBB* TKLIncEscElencoRegoleCATOBB::Cerca(const std::string& Pc_categoria) const {
    const auto trovato = FVoci.find(Pc_categoria);
    return trovato == FVoci.end() ? nullptr : trovato->second.get();
}

TKLIncEscRegoleCATOBB& TKLIncEscElencoRegoleCATOBB::Voce(const std::string& Pc_categoria) {
    auto& voce = FVoci[Pc_categoria];
    if (!voce) voce = std::make_unique<TKLIncEscRegoleCATOBB>();
    return *voce;
}
