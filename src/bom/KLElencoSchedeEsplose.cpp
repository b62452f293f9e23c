#include "bom/KLElencoSchedeEsplose.h"

#include "catalogue/TKLdmSchedaTecnica.h"

#include <algorithm>

namespace {

// Appends a text with its length, so no two different lists of texts give one content.
void Pezzo(std::string& PContenuto, const std::string& PTesto) {
    PContenuto += std::to_string(PTesto.size());
    PContenuto += ':';
    PContenuto += PTesto;
}

} // namespace

std::string KLElencoSchedeEsplose::Contenuto(const TKLdmSchedaTecnica& PScheda) {
    std::string contenuto;
    Pezzo(contenuto, PScheda.GetFamiglia());
    Pezzo(contenuto, PScheda.GetModello());
    Pezzo(contenuto, std::to_string(PScheda.GetDim1()));
    Pezzo(contenuto, std::to_string(PScheda.GetDim2()));
    Pezzo(contenuto, std::to_string(PScheda.GetDim3()));
    const TKLListaSchedaTecnicaCategorie& valori = PScheda.SchedaTecnicaCategorie();
    Pezzo(contenuto, std::to_string(valori.Count()));
    for (int i = 0; i < valori.Count(); ++i) {
        const TKLSchedaTecnicaCategorie& voce = *valori.GetDaIdx(i);
        Pezzo(contenuto, voce.Categoria());
        Pezzo(contenuto, voce.GruppoCategoria());
        Pezzo(contenuto, voce.Valore());
    }
    return contenuto;
}

void KLElencoSchedeEsplose::Aggiungi(const std::string& Pc_scheda, const TKLdmSchedaTecnica* PScheda) {
    std::string contenuto = Contenuto(*PScheda);
    FPerContenuto[contenuto].push_back({Pc_scheda, PScheda});
    FContenutiPerScheda.emplace(PScheda, std::move(contenuto));
    ++FCount;
}

std::string KLElencoSchedeEsplose::Cerca(const TKLdmSchedaTecnica& PScheda) const {
    const auto trovato = FPerContenuto.find(Contenuto(PScheda));
    if (trovato == FPerContenuto.end() || trovato->second.empty()) return {};
    return trovato->second.front().codice;
}

void KLElencoSchedeEsplose::Rimuovi(const TKLdmSchedaTecnica* PScheda) {
    const auto [primo, ultimo] = FContenutiPerScheda.equal_range(PScheda);
    for (auto it = primo; it != ultimo; ++it) {
        const auto voci = FPerContenuto.find(it->second);
        if (voci == FPerContenuto.end()) continue;
        std::vector<Voce>& lista = voci->second;
        const auto prima = lista.size();
        lista.erase(
            std::remove_if(lista.begin(), lista.end(), [&](const Voce& v) { return v.scheda == PScheda; }),
            lista.end());
        FCount -= static_cast<int>(prima - lista.size());
        if (lista.empty()) FPerContenuto.erase(voci);
    }
    FContenutiPerScheda.erase(PScheda);
}

void KLElencoSchedeEsplose::Clear() {
    FPerContenuto.clear();
    FContenutiPerScheda.clear();
    FCount = 0;
}
