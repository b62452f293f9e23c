/*
 * Checks the catalogue of numbered messages: the compiled texts, the filling of placeholders, and
 * the texts of other languages laid over them with SetLanguageMessages. Two assertions at the top
 * are settled during compilation and concern how the look-ups may be called. The other tests run
 * against the catalogue itself. Loaded texts are shared by the whole process, so the fixture frees
 * them after each test and the next one starts from the compiled texts.
 */
#include "core/KLMessaggio.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

// A text that reaches a user is made in the language of the environment in force: no look-up of
// the catalogue can be called without naming a language, so leaving it out fails to compile.
template <class N>
concept MessaggioSenzaLingua = requires(N n, std::span<const rtl::Variant> argomenti) {
    // The calls depend on the template parameter, so one that does not compile makes its
    // requirement false instead of stopping the build. The requirements are joined with "or": a
    // single call accepted without a language makes the concept true.
    KLMessaggio(n);
}
|| requires(N n) {
    KLMessaggio(n, {"x"});
}
|| requires(N n, std::span<const rtl::Variant> a) {
    KLMessaggioDaIndice(n, a);
}
|| requires(N n) {
    MessageText(n);
}
|| requires(N n, std::vector<int> v) {
    KLMessaggioDaCodice(v, v, n);
};
static_assert(!MessaggioSenzaLingua<int>);
// The counterpart of the assertion above, which would also hold if these functions were renamed or
// took other arguments. Here the same calls, with a language, must compile.
static_assert(requires(std::string l, std::span<const rtl::Variant> a, std::vector<int> v) {
    KLMessaggio(l, 100001);
    KLMessaggio(l, 100001, {"x"});
    KLMessaggioDaIndice(100001, a, l);
    MessageText(100001, l);
    KLMessaggioDaCodice(v, v, 1, l);
});

class KLMessaggioTest : public ::testing::Test {
protected:
    void TearDown() override { FreeLanguageMessages(); }
};

TEST_F(KLMessaggioTest, CompiledTextWithArgument) {
    EXPECT_EQ(KLMessaggio(KLLinguaCompilata, 112136, {"Interprete.dll"}), "DLL Interprete.dll NON TROVATA");
    EXPECT_EQ(KLMessaggio(KLLinguaCompilata, 100545), "COMMIT TRAN");
    EXPECT_EQ(KLMessaggio(KLLinguaCompilata, 106854, {"EUR"}), "VALUTA EUR NON TROVATA");
}

TEST_F(KLMessaggioTest, NumbersOutsideTheCatalogue) {
    struct Caso {
        int numero;
        const char* atteso;
    };
    // The index shown is the number less 100000, so 115783 gives 15783 and 99999 gives -1. The
    // last row is the smallest 32-bit int: less 100000 it is -2147583648, which no longer fits 32
    // bits, so the subtraction has to be done in a wider type.
    const Caso casi[] = {{100000, "INDICE NON VALIDO 0"},
                         {99999, "INDICE NON VALIDO -1"},
                         {115783, "INDICE NON VALIDO 15783"},
                         {0, "INDICE NON VALIDO -100000"},
                         {-2147483647 - 1, "INDICE NON VALIDO -2147583648"}};
    for (const auto& caso : casi)
        EXPECT_EQ(KLMessaggio(KLLinguaCompilata, caso.numero, {"x"}), caso.atteso) << caso.numero;
}

TEST_F(KLMessaggioTest, EveryNumberOfTheCatalogueResolvesAndKeepsItsArguments) {
    for (int n = KLPrimoMessaggio; n <= KLUltimoMessaggio; ++n) {
        const std::string testo = KLMessaggio(KLLinguaCompilata, n, {"ARG-UNO"});
        // An ASSERT, so that a broken catalogue stops at the first bad number instead of reporting
        // thousands.
        ASSERT_EQ(testo.find("INDICE NON VALIDO"), std::string::npos) << n;
        // A text with placeholders shows the argument; a text without any shows none.
        if (MessageText(n, KLLinguaCompilata, 1).find("@1") != std::string::npos) {
            EXPECT_NE(testo.find("ARG-UNO"), std::string::npos) << n;
        }
    }
    // A number without a text of its own keeps every argument visible.
    EXPECT_EQ(KLMessaggio(KLLinguaCompilata, 100001, {"a", 7}), "MESSAGGIO 100001: a 7");
    // Without arguments the colon goes too. The number is one below 115783, the first one refused
    // at the upper end.
    EXPECT_EQ(KLMessaggio(KLLinguaCompilata, 115782), "MESSAGGIO 115782");
}

TEST_F(KLMessaggioTest, SubstitutionTable) {
    struct Caso {
        std::string testo;
        std::vector<rtl::Variant> argomenti;
        std::string atteso;
    };
    // Twelve values, so that placeholders with two digits have an argument of their own.
    std::vector<rtl::Variant> dodici;
    for (int i = 1; i <= 12; ++i)
        dodici.emplace_back("v" + std::to_string(i));
    // Arguments go in from the last to the first. In "<@2>" the second argument first gives
    // "<@1>", which the first one then turns into "<Z>"; in the opposite order "<@1>" would
    // remain.
    const std::vector<Caso> casi = {
        {"@1 e @2", {"a", "b", "c"}, "a e b"}, // a third argument is ignored
        {"@1-@1", {"x"}, "x-x"},               // every occurrence
        {"@10/@1/@12", dodici, "v10/v1/v12"},  // @10 next to @1
        {"@12", {"A"}, "A2"},                  // too few arguments: @1 eats the start of @12
        {"@1 @2 @3", {"x"}, "x @2 @3"},        // missing arguments stay as written
        {"<@2>", {"Z", "@1"}, "<Z>"},          // an argument's own @1 is replaced in turn
        {"@1|@2|@3|@4", {int64_t{-5}, 2.5, true, false}, "-5|2.5|True|False"},
        {"@1|@2", {rtl::Variant(), rtl::Variant::FromCurrency(12345)}, "|1.2345"},
        {"@1", {0.1 + 0.2}, "0.3"},
    };
    // The last rows also settle how values become text: an empty Variant gives nothing, a currency
    // is held in ten-thousandths, so 12345 prints as 1.2345, and 0.1 + 0.2, which is slightly off
    // 0.3 in binary, prints as 0.3.
    for (const auto& caso : casi)
        EXPECT_EQ(KLSostituisciParametri(caso.testo, caso.argomenti), caso.atteso) << caso.testo;
}

TEST_F(KLMessaggioTest, LanguageOverrideFallsBackToCompiledTexts) {
    SetLanguageMessages("EN", {{112136, "LIBRARY @1 NOT FOUND"}, {99999, "ignored"}});
    EXPECT_EQ(KLMessaggio("EN", 112136, {"x.so"}), "LIBRARY x.so NOT FOUND");
    EXPECT_EQ(KLMessaggio("EN", 106854, {"EUR"}), "VALUTA EUR NON TROVATA");
    // The text given for 99999 has no effect, because the range of numbers is respected for loaded
    // texts too.
    EXPECT_EQ(KLMessaggio("EN", 99999), "INDICE NON VALIDO -1");
    // Without a language the compiled text is used.
    EXPECT_EQ(KLMessaggio(KLLinguaCompilata, 112136, {"x.so"}), "DLL x.so NON TROVATA");
    EXPECT_EQ(KLMessaggio("", 112136, {"x.so"}), "DLL x.so NON TROVATA");
}

TEST_F(KLMessaggioTest, TwoLanguagesDoNotSeeEachOthersTexts) {
    SetLanguageMessages("EN", {{100545, "COMMIT (EN)"}, {100546, "BEGIN (EN)"}});
    SetLanguageMessages("DE", {{100545, "COMMIT (DE)"}});
    EXPECT_EQ(KLMessaggio("EN", 100545), "COMMIT (EN)");
    EXPECT_EQ(KLMessaggio("DE", 100545), "COMMIT (DE)");
    // DE has no text for this number and gets the compiled one, not the one loaded for EN.
    EXPECT_EQ(KLMessaggio("DE", 100546), "BEGIN TRAN");
    // Loading a language again replaces its texts; texts it no longer has are not kept.
    SetLanguageMessages("EN", {{100546, "BEGIN (EN2)"}});
    EXPECT_EQ(KLMessaggio("EN", 100545), "COMMIT TRAN");
    EXPECT_EQ(KLMessaggio("EN", 100546), "BEGIN (EN2)");
    // Replacing the texts of EN leaves those of DE alone.
    EXPECT_EQ(KLMessaggio("DE", 100545), "COMMIT (DE)");
}

TEST_F(KLMessaggioTest, MessageByCode) {
    const std::vector<int> numeri = {107016, 107017, 107018};
    // The two lists run in parallel. Code 2 stands at positions 1 and 2, and the first match
    // decides: position 1 holds 107017, the text for Tuesday.
    EXPECT_EQ(KLMessaggioDaCodice(numeri, {1, 2, 2}, 2, KLLinguaCompilata), "Martedì");
    EXPECT_EQ(KLMessaggioDaCodice(numeri, {1, 2, 2}, 9, KLLinguaCompilata), "NESSUNA DESCRIZIONE");
    // Empty lists give the same fallback text as a code that is not in the list.
    EXPECT_EQ(KLMessaggioDaCodice({}, {}, 0, KLLinguaCompilata), "NESSUNA DESCRIZIONE");
}

TEST_F(KLMessaggioTest, OperatorKeywords) {
    const std::array<std::string, 10> attesi = {">",  ">=",    "<",    "<=",     "=",
                                                "<>", "WORDS", "LIKE", "LIBERO", "SQL-LIBERO"};
    // The comparison covers the positions too, so reordering the keywords fails here even if none
    // is missing.
    EXPECT_EQ(OperatorKeywords(), attesi);
}

TEST_F(KLMessaggioTest, SqlServerErrorTextsKeepTheirQuotesAndLineBreaks) {
    // The arguments carry no quotes, so the quotes around the names in the result belong to the
    // catalogue text.
    EXPECT_EQ(KLMessaggio(KLLinguaCompilata, 100554,
                          {"UN VALORE DUPLICATO NEL CAMPO", "c_valuta", "tab_valute", "PK_tab_valute"}),
              "INSERIMENTO DI UN VALORE DUPLICATO NEL CAMPO\n\"c_valuta\"\nDELL'ARCHIVIO\n\"tab_valute\"\n\n"
              "ERRORE SQL SERVER N. 2627.\nVIOLAZIONE DEL VINCOLO DI CHIAVE PRIMARIA \"PK_tab_valute\"");
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // beginning of the text.
    EXPECT_EQ(MessageText(100559, KLLinguaCompilata)
                  .rfind("AGGIORNAMENTO DEL RECORD NON CONSENTITO. IL CAMPO\n", 0),
              0u);
}

} // namespace
