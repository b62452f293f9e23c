// A customer of a brand: the shipping zone and the customer's warehouse, with the main warehouse
// of the brand's company when the customer has none.
#include "pricing/TKLGesNomi.h"
#include "ConsegneProva.h"
#include "core/CacheProva.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GesNomi : public cachetest::CacheTest {
protected:
    GesNomi() {
        consegne::Anagrafiche(db_);
        db_.Exec("INSERT INTO clienti (c_nome, c_marchio, c_zona_spedizione, c_magazzino_cliente) VALUES "
                 "(8, 'B1', 'Z2', 'MX'), (7, 'B0', 'Z3', '*')");
    }
};

TEST_F(GesNomi, ZoneAndWarehouseOfACustomerOfABrand) {
    struct Caso {
        int cliente;
        const char* marchio;
        bool trovato;
        const char* zona; // after the question; "PRIMA" is what it held before
        const char* magazzino;
    };
    const Caso casi[] = {
        {7, "B1", true, "Z1", "M1"},     // no own warehouse: the company's main one
        {8, "B1", true, "Z2", "MX"},     // its own warehouse
        {9, "B1", false, "PRIMA", "M1"}, // no row for the brand
        {7, "B0", true, "Z3", "*"},      // a brand without company
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::to_string(c.cliente) + " " + c.marchio);
        TKLGesNomi nomi(Manager());
        nomi.SetNome(c.cliente);
        nomi.Setc_marchio(c.marchio);
        nomi.Setc_zona_spedizione("PRIMA");
        EXPECT_EQ(nomi.GetZonaSpedizioniMarchio(), c.trovato);
        EXPECT_EQ(nomi.c_zona_spedizione(), c.zona);
        EXPECT_EQ(nomi.Get_magazzino_cliente(), c.magazzino);
        EXPECT_EQ(nomi.c_magazzino_cliente(), c.magazzino);
        EXPECT_EQ(nomi.c_nome(), c.cliente);
    }
}

TEST_F(GesNomi, EachQuestionIsOneQueryOfTheCustomerRow) {
    TKLGesNomi nomi(Manager());
    nomi.SetNome(8);
    nomi.Setc_marchio("B1");
    Statements();
    nomi.GetZonaSpedizioniMarchio();
    EXPECT_EQ(Statements(), 1u);
    nomi.Get_magazzino_cliente();
    EXPECT_EQ(Statements(), 1u) << "an own warehouse needs no company";
}

} // namespace
