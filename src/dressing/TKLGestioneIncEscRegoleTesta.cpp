#include "dressing/TKLGestioneIncEscRegoleTesta.h"

const TKLIncEscElencoRegole* TKLGestioneIncEscRegoleTesta::Cerca(const std::string& PChiave) const {
    const auto trovato = FPerChiave.find(PChiave);
    return trovato == FPerChiave.end() ? nullptr : &trovato->second;
}

void TKLGestioneIncEscRegoleTesta::Add(TKLIncEscCategoria* PRegola) {
    const DressingRuleRecord& riga = PRegola->Riga();
    if (IsAnyCode(riga.c_categoria) && IsAnyCode(riga.c_gruppo_categoria))
        FQualsiasiCategoria.Add(PRegola);
    else
        FPerChiave[riga.c_categoria + "-" + riga.c_gruppo_categoria].Add(PRegola);
}

void TKLGestioneIncEscRegoleTesta::Clear() {
    FPerChiave.clear();
    FQualsiasiCategoria.Clear();
}
