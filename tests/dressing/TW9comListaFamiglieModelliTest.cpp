// Family and model pairs of price-list articles: lookups by index and by family and model,
// whether a pair is active at a date (each rule and its message, dates written as dates), and
// the price-list article list (an article added twice is the first one, translations).
#include "dressing/TW9comListaFamiglieModelli.h"

#include "core/KLMessaggio.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const rtl::TDateTime Oggi = rtl::EncodeDate(2026, 12, 13);

TEST(ListaFamiglieModelli, PairsByIndexAndByFamilyAndModel) {
    TW9comListaFamiglieModelli lista;
    lista.Add("F1", "F1", "M1", "M1", 0, 0, 0, 0, 1);
    lista.Add("F1", "F1", "M2", "M2", 0, 0, 0, 1, 0);
    lista.Add("F1", "F1", "M1", "seconda", 0, 0, 1, 0, 0);
    ASSERT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista.GetFamigliaModello(1)->c_modello, "M2");
    EXPECT_EQ(lista.GetFamigliaModello(1)->fg_fuori_linea_commerciale, 1);
    EXPECT_EQ(lista.GetFamigliaModello(0)->fg_in_catalogo, 1);
    TW9comFamigliaModello* primo = lista.GetFamigliaModelloDaDati("F1", "M1");
    ASSERT_NE(primo, nullptr);
    EXPECT_EQ(primo->ds_modello, "M1") << "the first pair with that family and model";
    EXPECT_EQ(lista.GetFamigliaModelloDaDati("F1", "M3"), nullptr);
    EXPECT_EQ(lista.GetFamigliaModelloDaDati("F", "1M1"), nullptr) << "family and model are not run together";
}

TEST(FamigliaModello, GetArticoloAttivoAllaDataFirstFailingRuleDecides) {
    struct Caso {
        const char* nome;
        int32_t annullato, fuori_linea;
        rtl::TDateTime dt_fuori_linea, dt_in_linea;
        bool attivo;
        std::string messaggio;
    };
    const rtl::TDateTime prossimoMese = rtl::EncodeDate(2027, 1, 13);
    const Caso casi[] = {
        {"plain", 0, 0, 0, 0, true, "prima"},
        {"cancelled", 1, 1, Oggi, prossimoMese, false, "ARTICOLO <> ANNULLATO NEL LISTINO SCELTO"},
        {"out of line", 0, 1, Oggi, 0, false, "ARTICOLO <> FUORI LINEA COMMERCIALE NEL LISTINO SCELTO"},
        {"out of line since today", 0, 0, Oggi, 0, false,
         "ARTICOLO <> FUORI LINEA COMMERCIALE DALLA DATA 2026-12-13 NEL LISTINO SCELTO"},
        {"out of line from tomorrow", 0, 0, Oggi + 1, 0, true, "prima"},
        {"in line next month", 0, 0, 0, prossimoMese, false,
         "ARTICOLO <> SARA' IN LINEA COMMERCIALE DALLA DATA 2027-01-13 NEL LISTINO SCELTO"},
        {"in line since today", 0, 0, 0, Oggi, true, "prima"},
    };
    for (const Caso& c : casi) {
        TW9comFamigliaModello coppia;
        coppia.fg_annullato = c.annullato;
        coppia.fg_fuori_linea_commerciale = c.fuori_linea;
        coppia.dt_fuori_linea = c.dt_fuori_linea;
        coppia.dt_in_linea = c.dt_in_linea;
        coppia.messaggio = "prima";
        EXPECT_EQ(coppia.GetArticoloAttivoAllaData(Oggi, KLLinguaCompilata), c.attivo) << c.nome;
        EXPECT_EQ(coppia.messaggio, c.messaggio) << c.nome;
    }
}

TEST(FamigliaModello, MessageInTheCallersLanguage) {
    SetLanguageMessages("EN", {{106872, "ITEM <@1> CANCELLED"}});
    TW9comFamigliaModello coppia;
    coppia.fg_annullato = 1;
    EXPECT_FALSE(coppia.GetArticoloAttivoAllaData(Oggi, "EN"));
    EXPECT_EQ(coppia.messaggio, "ITEM <> CANCELLED");
    FreeLanguageMessages();
}

TEST(ListaArticoloListino, AnArticleAddedTwiceIsTheFirstOne) {
    TW9comListaArticoloListino lista;
    TW9comArticoloListino* a = lista.AddArticolo("ART1", "Base", "60 cm");
    a->listaModelli().Add("F1", "F1", "M1", "M1", 0, 0, 0, 0, 1);
    TW9comArticoloListino* b = lista.AddArticolo("ART1", "Altra", "");
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->ds_estesa, "Base");
    EXPECT_EQ(b->listaModelli().Count(), 1);
    lista.AddArticolo("ART2", "Pensile", "");
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.GetArticoloListino(1)->c_articolo, "ART2");
    EXPECT_EQ(lista.GetArticolo("ART2"), lista.GetArticoloListino(1));
    EXPECT_EQ(lista.GetArticolo("ART3"), nullptr);
}

} // namespace
