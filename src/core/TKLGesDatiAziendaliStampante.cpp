// The printer's current printer.
#include "core/TKLGesDatiAziendali.h"

#include "core/TPrinter.h"

#include <algorithm>

std::string TKLGesDatiAziendali::StampanteDiSistema() {
    if (FStampante == nullptr) return {};
    const auto& elenco = FStampante->Printers();
    if (!FStampanteLetta || std::find(elenco.begin(), elenco.end(), FNomeStampante) == elenco.end()) {
        const int i = FStampante->PrinterIndex();
        FNomeStampante = i >= 0 && i < static_cast<int>(elenco.size()) ? elenco[static_cast<std::size_t>(i)]
                                                                       : std::string();
        FStampanteLetta = true;
    }
    return FNomeStampante;
}
