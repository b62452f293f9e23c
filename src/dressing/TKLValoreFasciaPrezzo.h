#pragma once
// Price-band records. A price band is a value of a category whose group is managed by
// bands; it carries a numbered value rule and a numbered dimension rule, and the price-list
// engine admits for an element the band values whose two rules admit the element's sheet.
// These plain records carry a candidate band value, the band chosen for a category, and
// the sheet values that satisfied the value rule's atoms while the candidate was tested
// (TKLIEVValGestore::RegolaInclusa records them). No database access.
#include "core/TObjectW9.h"

#include <memory>
#include <string>
#include <vector>

// One sheet value: category and value code.
class TKLIEVVariante : public TObjectW9 {
public:
    TKLIEVVariante(std::string Pc_categoria, std::string Pc_valore)
        : Fc_categoria(std::move(Pc_categoria)), Fc_valore(std::move(Pc_valore)) {}

    const std::string& c_categoria() const { return Fc_categoria; }
    const std::string& c_valore() const { return Fc_valore; }

private:
    std::string Fc_categoria;
    std::string Fc_valore;
};

// An owning list of sheet values, in the order they were added.
using TKLListaIEVVariante = std::vector<std::unique_ptr<TKLIEVVariante>>;

// A candidate band value of the price-list engine: its code, the numbers of the value and
// dimension rules that must admit the element, its priority, and the sheet values recorded
// while its value rule was tested.
class TKLValoreFasciaPrezzo : public TObjectW9 {
public:
    TKLValoreFasciaPrezzo() = default;
    TKLValoreFasciaPrezzo(const TKLValoreFasciaPrezzo&) = delete;
    TKLValoreFasciaPrezzo& operator=(const TKLValoreFasciaPrezzo&) = delete;

    std::string c_valore;
    int n_inc_esc_var = 0;
    int n_inc_esc_dim = 0;
    int n_priorita_fp = 0;

    const TKLListaIEVVariante& ListaVariantiScheda() const { return FListaVariantiScheda; }
    // Appends a sheet value; the same pair added twice is held twice, in call order.
    void AddVarianteScheda(const std::string& Pc_categoria, const std::string& Pc_valore);

private:
    TKLListaIEVVariante FListaVariantiScheda;
};

// The band admitted for a category: category, group and value, with copies of the sheet
// values that decided it.
class TKLCategoriaValoreFasciaPrezzo : public TObjectW9 {
public:
    TKLCategoriaValoreFasciaPrezzo() = default;
    TKLCategoriaValoreFasciaPrezzo(const TKLCategoriaValoreFasciaPrezzo&) = delete;
    TKLCategoriaValoreFasciaPrezzo& operator=(const TKLCategoriaValoreFasciaPrezzo&) = delete;

    std::string c_categoria;
    std::string c_gruppo_categoria;
    std::string c_valore;

    const TKLListaIEVVariante& ListaVariantiScheda() const { return FListaVariantiScheda; }
    // Appends a copy of every item of PListaVariantiScheda, in its order; the given list is
    // not changed and keeps its items. Given this record's own list, its items are copied
    // once (the list doubles).
    void TravasaVarianti(const TKLListaIEVVariante& PListaVariantiScheda);

private:
    TKLListaIEVVariante FListaVariantiScheda;
};
