#include "dressing/TKLValoreFasciaPrezzo.h"

void TKLValoreFasciaPrezzo::AddVarianteScheda(const std::string& Pc_categoria, const std::string& Pc_valore) {
    FListaVariantiScheda.push_back(std::make_unique<TKLIEVVariante>(Pc_categoria, Pc_valore));
}

void TKLCategoriaValoreFasciaPrezzo::TravasaVarianti(const TKLListaIEVVariante& PListaVariantiScheda) {
    // Counted before appending: the given list may be this record's own.
    const std::size_t n = PListaVariantiScheda.size();
    FListaVariantiScheda.reserve(FListaVariantiScheda.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        const TKLIEVVariante& v = *PListaVariantiScheda[i];
        FListaVariantiScheda.push_back(std::make_unique<TKLIEVVariante>(v.c_categoria(), v.c_valore()));
    }
}
