// The family and model pairs of a price list's rules: pairs by rule number in the query's
// order, only the rules of the list's heads, and a rule number asked for that has none.
#include "dressing/TKLGestoreIncEscFamMod.h"

#include "core/CacheProva.h"
#include "core/KLMessaggio.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// CacheWorld is a base, so db_ and Manager() are members of each test, with a world of its own.
class IncEscFamModTest : public ::testing::Test, public cachetest::CacheWorld {
protected:
    // Without in_linea the column gets an empty Variant, that is, a pair with no start date.
    void Riga(int regola, const char* famiglia, const char* modello, rtl::Variant in_linea = {}) {
        db_.Insert("delta_punti_fam_mod_riga", {{"n_inc_esc_fam_mod", regola},
                                                {"c_famiglia", famiglia},
                                                {"c_modello", modello},
                                                {"dt_in_linea", in_linea}});
    }
};

// Joins the pairs in the order of the list, so one comparison checks both content and order.
std::string Coppie(const TW9comListaFamiglieModelli& lista) {
    std::string testo;
    for (int i = 0; i < lista.Count(); ++i)
        testo += (i ? "," : "") + lista.GetFamigliaModello(i)->c_famiglia + "/" +
                 lista.GetFamigliaModello(i)->c_modello;
    return testo;
}

TEST_F(IncEscFamModTest, PairsOfTheListsRulesByRuleNumber) {
    // The two heads differ in price list: rule 7 belongs to LIS and rule 8 to ALTRO, so F9/M9 must
    // stay out of the load.
    db_.Insert("delta_punti_testa", {{"c_listino", "LIS"}, {"c_articolo", "ART"}, {"n_inc_esc_fam_mod", 7}});
    db_.Insert("delta_punti_testa",
               {{"c_listino", "ALTRO"}, {"c_articolo", "ART"}, {"n_inc_esc_fam_mod", 8}});
    const rtl::TDateTime prossimoMese = rtl::EncodeDate(2030, 1, 1);
    // Written in an order other than the expected one, so that reading the rows back as they were
    // inserted would fail the test.
    Riga(7, "F2", "M1");
    Riga(7, "F1", "M2", rtl::Variant::FromDate(prossimoMese));
    Riga(7, "F1", "M1");
    Riga(8, "F9", "M9");
    TKLGestoreIncEscFamMod gestore(Manager());
    gestore.Fc_listino = "LIS";
    gestore.LoadData();
    EXPECT_EQ(gestore.Count(), 1) << "only the rules of the list's heads";
    // Add finds the loaded rule 7. For a number it does not have, such as 9 below, it makes an
    // empty entry, which is why the count goes from 1 to 2.
    TW9comListaFamiglieModelli* lista = gestore.Add(7);
    EXPECT_EQ(Coppie(*lista), "F1/M1,F2/M1,F1/M2") << "by model, then family";
    TW9comFamigliaModello* futura = lista->GetFamigliaModelloDaDati("F1", "M2");
    ASSERT_NE(futura, nullptr);
    // The test stores no description for F1, and the code is expected in its place.
    EXPECT_EQ(futura->ds_famiglia, "F1");
    EXPECT_EQ(futura->fg_annullato, 0);
    EXPECT_EQ(futura->dt_in_linea, prossimoMese);
    // The date asked for is a month before the pair's start, 2030-01-01. The call also fills
    // messaggio, so the text is checked after it.
    EXPECT_FALSE(futura->GetArticoloAttivoAllaData(rtl::EncodeDate(2029, 12, 1), KLLinguaCompilata));
    EXPECT_NE(futura->messaggio.find("2030-01-01"), std::string::npos) << futura->messaggio;
    EXPECT_EQ(gestore.Add(9)->Count(), 0) << "a rule number without pairs: an empty list";
    EXPECT_EQ(gestore.Count(), 2);
}

} // namespace
