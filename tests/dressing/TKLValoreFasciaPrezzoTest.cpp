// Price-band records: sheet values kept in call order, repeats included; copies that leave
// the source list and its items alone, also when a record copies its own list.
#include "dressing/TKLValoreFasciaPrezzo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Voci(const TKLListaIEVVariante& lista) {
    std::vector<std::string> out;
    for (const auto& v : lista)
        out.push_back(v->c_categoria() + "=" + v->c_valore());
    return out;
}

using Testi = std::vector<std::string>;

TEST(ValoreFasciaPrezzo, SheetValuesAreKeptInCallOrderRepeatsIncluded) {
    TKLValoreFasciaPrezzo v;
    EXPECT_TRUE(v.ListaVariantiScheda().empty());
    v.AddVarianteScheda("COL", "ROS");
    v.AddVarianteScheda("MAN", "M01");
    v.AddVarianteScheda("COL", "ROS");
    EXPECT_EQ(Voci(v.ListaVariantiScheda()), (Testi{"COL=ROS", "MAN=M01", "COL=ROS"}));
}

TEST(CategoriaValoreFasciaPrezzo, TravasaVariantiCopiesAndLeavesTheSourceAlone) {
    TKLCategoriaValoreFasciaPrezzo banda;
    {
        TKLValoreFasciaPrezzo candidato;
        candidato.AddVarianteScheda("COL", "ROS");
        candidato.AddVarianteScheda("MAN", "M01");
        const TKLIEVVariante* primo = candidato.ListaVariantiScheda()[0].get();

        banda.TravasaVarianti(TKLListaIEVVariante{});
        EXPECT_TRUE(banda.ListaVariantiScheda().empty()) << "an empty list adds nothing";

        banda.TravasaVarianti(candidato.ListaVariantiScheda());
        banda.TravasaVarianti(candidato.ListaVariantiScheda());
        EXPECT_EQ(Voci(banda.ListaVariantiScheda()), (Testi{"COL=ROS", "MAN=M01", "COL=ROS", "MAN=M01"}));
        EXPECT_EQ(Voci(candidato.ListaVariantiScheda()), (Testi{"COL=ROS", "MAN=M01"}));
        EXPECT_EQ(candidato.ListaVariantiScheda()[0].get(), primo) << "the source keeps its own items";
        EXPECT_NE(banda.ListaVariantiScheda()[0].get(), primo) << "the band holds copies";
    }
    // The band's copies outlive the candidate they came from (ASan reports any reuse).
    EXPECT_EQ(Voci(banda.ListaVariantiScheda()).size(), 4u);

    banda.TravasaVarianti(banda.ListaVariantiScheda());
    EXPECT_EQ(Voci(banda.ListaVariantiScheda()).size(), 8u) << "its own list: each item copied once";
    EXPECT_EQ(Voci(banda.ListaVariantiScheda())[7], "MAN=M01");
}

} // namespace
