#pragma once
// Rows of price-list tables for the pricing tests: dates, releases of a list.
#include "fixtures/TestDatabase.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <string>
#include <utility>
#include <vector>

namespace listiniprova {

inline rtl::TDateTime Giorno(int anno, int mese, int giorno) {
    return rtl::EncodeDate(anno, mese, giorno);
}

// A release row of list c_listino: its kind (1 delta points, 2 coefficients), family and model,
// whether it is complete, and its editorial dates: the current one, then the past ones in order
// (the rest stay null).
inline void Rilascio(fixtures::TestDatabase& db, const std::string& c_listino, int fg_tipo_rilascio,
                     const std::string& c_famiglia, const std::string& c_modello, int fg_rilascio_completo,
                     const std::vector<rtl::TDateTime>& editoriali) {
    std::vector<std::pair<std::string, rtl::Variant>> valori = {
        {"c_listino", rtl::Variant(c_listino)},
        {"fg_tipo_rilascio", rtl::Variant(fg_tipo_rilascio)},
        {"c_famiglia", rtl::Variant(c_famiglia)},
        {"c_modello", rtl::Variant(c_modello)},
        {"fg_rilascio_completo", rtl::Variant(fg_rilascio_completo)}};
    for (std::size_t i = 0; i < editoriali.size(); ++i)
        valori.emplace_back(i == 0 ? std::string("dt_rilascio_editoriale")
                                   : "dt_rilascio_edt_passato_" + std::to_string(i),
                            rtl::Variant::FromDate(editoriali[i]));
    db.Insert("rilasci_listino", valori);
}

} // namespace listiniprova
