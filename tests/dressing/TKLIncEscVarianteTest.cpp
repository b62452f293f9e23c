// Condition trees: how a node combines its children, category tests with negation, variable
// tests with every operator and type (the regular expression included), dimension tests with
// 15-digit rounding, tests on a container, and the errors that reach the caller.
#include "dressing/TKLIncEscVariante.h"

#include "catalogue/TKLListaSchedaTecnicaCategorie.h"
#include "catalogue/TKLdmSchedaTecnica.h"
#include "core/KLMessaggio.h"
#include "dressing/KLConfrontoRegole.h"
#include "dressing/RegoleVestizioneProva.h"
#include "dressing/TVskElementoVariabili.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

RuleConditionRecord Categoria(const std::string& c, const std::string& g, const std::string& v,
                              int32_t no = 0) {
    RuleConditionRecord r = regoleprova::CondizioneCategoria(1, c, g, v);
    r.fg_operatore_not = no;
    return r;
}

RuleConditionRecord Variabile(const std::string& nome, int32_t operatore, const std::string& valore) {
    RuleConditionRecord r;
    r.c_variabile = nome;
    r.fg_tipo_operatore = operatore;
    r.n_valore = valore;
    return r;
}

RuleConditionRecord Dimensione(int32_t asse, int32_t operatore, double n_dim) {
    RuleConditionRecord r;
    r.fg_tipo_dimensione = asse;
    r.fg_tipo_operatore = operatore;
    r.n_dim = n_dim;
    return r;
}

// A node with children; its own test holds unless given (a dimension test of an operator
// outside 0 to 5).
std::unique_ptr<TKLIncEscVariante> Nodo(int32_t fg_operatore, std::vector<RuleConditionRecord> figli,
                                        RuleConditionRecord proprio = Dimensione(0, 9, 0)) {
    proprio.fg_operatore = fg_operatore;
    auto nodo = std::make_unique<TKLIncEscVariante>(proprio);
    for (const auto& f : figli)
        nodo->Figli().Add(std::make_unique<TKLIncEscVariante>(f));
    return nodo;
}

class Condizioni : public ::testing::Test {
protected:
    Condizioni() {
        regoleprova::RiempiScheda(scheda, {{"COL", "GCOL", "ROS"}, {"MAN", "GMAN", "M01"}});
        scheda.GetDaIdx(1)->ValoreNS = "MNS";
        scheda.GetDaIdx(1)->c_valore[2] = "S3";
        variabili.AddVariabile("INT", "12", 1, 0);
        variabili.AddVariabile("TXT", "12", 0, 0);
        variabili.AddVariabile("FLT", "0.30", 2, 0);
        variabili.AddVariabile("DAT", "2024-05-15", 4, 0);
        variabili.AddVariabile("COD", "ANTA-VETRO-12", 0, 0);
        variabili.AddVariabile("BAD", "dodici", 1, 0);
    }
    bool Valuta(const TKLIncEscVariante& nodo, const TW9ComContenitore* contenitore = nullptr,
                double x = 0.1 + 0.2) {
        return ValutaCondizione(nodo, &scheda, contenitore, x, 600, 0, &variabili, KLLinguaCompilata);
    }
    bool Valuta(const RuleConditionRecord& riga) { return Valuta(TKLIncEscVariante(riga)); }

    TKLListaSchedaTecnicaCategorie scheda;
    TVskElementoVariabili variabili;
};

TEST_F(Condizioni, CategoryTests) {
    struct {
        RuleConditionRecord riga;
        bool attesa;
    } casi[] = {
        {Categoria("COL", "GCOL", "ROS"), true},
        {Categoria("COL", "*", "ROS"), true}, // a named category: the group is not compared
        {Categoria("COL", "GCOL", "BIA"), false},
        {Categoria("COL", "GCOL", "ROS", 1), false}, // negated: the sheet holds it
        {Categoria("COL", "GCOL", "BIA", 1), true},  // negated: the sheet lacks it
        {Categoria("*", "GMAN", "M01"), true},       // any category of the group
        {Categoria("*", "GCOL", "M01"), false},
        {Categoria("MAN", "GMAN", "MNS"), true}, // the non-significant value
        {Categoria("XXX", "GXXX", "*"), false},  // a category the sheet does not have
        {Categoria("XXX", "GXXX", "*", 1), true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.riga.c_categoria + "/" + c.riga.c_gruppo_categoria + "/" + c.riga.c_valore + " not " +
                     std::to_string(c.riga.fg_operatore_not));
        EXPECT_EQ(Valuta(c.riga), c.attesa);
    }
    // "*" with sub-value patterns: every pattern "*" or equal to the sheet value's.
    RuleConditionRecord secondari = Categoria("MAN", "GMAN", "*");
    secondari.c_valori[2] = "S3";
    EXPECT_TRUE(Valuta(secondari));
    secondari.c_valori[2] = "S4";
    EXPECT_FALSE(Valuta(secondari));
    // Without sheet values a list never holds, even an empty one.
    TKLIncEscElencoVarianti vuota;
    EXPECT_TRUE(VerificaCondizioni(vuota, &scheda, nullptr, 0, 0, 0, nullptr, KLLinguaCompilata));
    EXPECT_FALSE(VerificaCondizioni(vuota, nullptr, nullptr, 0, 0, 0, nullptr, KLLinguaCompilata));
}

TEST_F(Condizioni, VariableTestsByOperatorAndType) {
    struct {
        const char* nome;
        int32_t operatore;
        const char* valore;
        bool attesa;
    } casi[] = {
        {"INT", 0, "12", true},       {"INT", 1, "12", false},        {"INT", 2, "9", true},
        {"INT", 3, "13", false},      {"INT", 4, "12", true},         {"INT", 5, "12", false},
        {"TXT", 2, "9", false}, // the text "12" sorts before "9"
        {"TXT", 1, "9", true},        {"TXT", 4, "12", true},         {"FLT", 4, "0.3", true},
        {"FLT", 1, "0.31", true},     {"DAT", 3, "2024-05-15", true}, {"DAT", 2, "2024-05-16", false},
        {"INT", 7, "12", false},      {"MISSING", 4, "12", false}, // no such variable
        {"COD", 6, "VETRO", true},                                 // found anywhere in the value
        {"COD", 6, "^VETRO", false},  {"COD", 6, "vetro", false},  // case-sensitive
        {"COD", 6, "-[0-9]+$", true}, {"COD", 6, "X*", false},     // an empty match does not count
        {"COD", 6, "A*", true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.nome) + " op " + std::to_string(c.operatore) + " " + c.valore);
        EXPECT_EQ(Valuta(Variabile(c.nome, c.operatore, c.valore)), c.attesa);
    }
    // Without variables every variable test fails.
    EXPECT_FALSE(ValutaCondizione(TKLIncEscVariante(Variabile("INT", 4, "12")), &scheda, nullptr, 0, 0, 0,
                                  nullptr, KLLinguaCompilata));
}

TEST_F(Condizioni, VariableErrorsRaise113849) {
    struct {
        const char* nome;
        int32_t operatore;
        const char* valore;
        const char* valoreVariabile;
    } casi[] = {
        {"BAD", 4, "12", "dodici"},             // the variable's value is no integer
        {"INT", 4, "1.0", "12"},                // nor is the rule's
        {"FLT", 2, "abc", "0.30"},              // a number that is not one
        {"DAT", 4, "2024-13-45", "2024-05-15"}, // a date outside the calendar
        {"COD", 6, "([A-Z]", "ANTA-VETRO-12"},  // an invalid regular expression
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.nome) + " " + c.valore);
        try {
            Valuta(Variabile(c.nome, c.operatore, c.valore));
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.what(),
                      KLMessaggio(KLLinguaCompilata, 113849, {c.nome, c.valoreVariabile, c.valore}));
        }
    }
}

TEST_F(Condizioni, RunawayPatternIsAnErrorNotAHang) {
    variabili.AddVariabile("LONG", std::string(40, 'a') + "!", 0, 0);
    EXPECT_THROW(Valuta(Variabile("LONG", 6, "^(a+)+$")), rtl::Exception);
}

TEST_F(Condizioni, DimensionTestsRoundTo15Digits) {
    // x is 0.1 + 0.2, y 600.
    EXPECT_TRUE(Valuta(Dimensione(0, 4, 0.3)));
    EXPECT_FALSE(Valuta(Dimensione(0, 5, 0.3)));
    EXPECT_TRUE(Valuta(Dimensione(1, 3, 600)));
    EXPECT_FALSE(Valuta(Dimensione(1, 3, 600.01)));
    EXPECT_TRUE(Valuta(Dimensione(2, 4, 0)));  // z
    EXPECT_TRUE(Valuta(Dimensione(7, 4, 0)));  // any other axis reads 0
    EXPECT_TRUE(Valuta(Dimensione(0, 9, 99))); // any other operator holds
    EXPECT_EQ(RoundTo15Digits(0.1 + 0.2), 0.3);
    EXPECT_NE(0.1 + 0.2, 0.3);
}

// The rounding gives what the 15-digit text gives, bit for bit (whole numbers, which take no
// text, included), and a situation's dimensions read by several nodes, and read again, are the
// rounded ones.
TEST_F(Condizioni, RoundingWithoutTextGivesWhatTheTextGives) {
    const auto comeTesto = [](double x) { return rtl::StrToFloat(rtl::FloatToStr(x, '.'), '.'); };
    for (const double x : {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           600.0,
                           720.0,
                           -560.0,
                           4096.0,
                           123456789012345.0,
                           -999999999999999.0,
                           999999999999999.5,
                           1e15,
                           1e15 + 2,
                           -1e15,
                           2e15,
                           1e17,
                           0.1 + 0.2,
                           650.00005,
                           1.0 / 3,
                           -2.5,
                           0x1p-60,
                           1e-300,
                           9007199254740993.0}) {
        SCOPED_TRACE(x);
        const double atteso = comeTesto(x);
        const double ottenuto = RoundTo15Digits(x);
        EXPECT_EQ(ottenuto, atteso);
        EXPECT_EQ(std::signbit(ottenuto), std::signbit(atteso));
    }
    // x and y each tested twice in one list of nodes, in both orders.
    TKLIncEscElencoVarianti nodi;
    for (const auto& riga : {Dimensione(0, 4, 0.3), Dimensione(1, 3, 600), Dimensione(0, 5, 0.4),
                             Dimensione(1, 4, 600), Dimensione(2, 4, 0)})
        nodi.Add(std::make_unique<TKLIncEscVariante>(riga));
    const TKLIncEscSituazione situazione(&scheda, nullptr, 0.1 + 0.2, 600.0000000000001, -0.0, &variabili,
                                         KLLinguaCompilata);
    EXPECT_TRUE(VerificaCondizioni(nodi, situazione));
    EXPECT_TRUE(VerificaCondizioni(nodi, situazione)) << "read again";
    EXPECT_EQ(situazione.Dimensione(0), 0.3);
    EXPECT_EQ(situazione.Dimensione(1), 600.0);
    EXPECT_FALSE(std::signbit(situazione.Dimensione(2)));
}

TEST_F(Condizioni, ChildrenByOperator) {
    const auto vera = Categoria("COL", "GCOL", "ROS");
    const auto falsa = Categoria("COL", "GCOL", "BIA");
    struct {
        const char* nome;
        int32_t operatore;
        std::vector<RuleConditionRecord> figli;
        bool attesa;
    } casi[] = {
        {"0: all hold", 0, {vera, vera}, true},
        {"0: one fails", 0, {vera, falsa}, false},
        {"1: none holds", 1, {falsa, falsa}, true},
        {"1: one holds", 1, {falsa, vera}, false},
        {"2: all hold", 2, {vera, vera}, true},
        {"2: one fails", 2, {falsa, vera}, false},
        {"3: no children holds", 3, {}, true},
        {"3: three failing", 3, {falsa, falsa, falsa}, false},
        {"3: one holding among failing", 3, {falsa, vera, falsa}, true},
        {"other: children do not count", 5, {falsa}, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Valuta(*Nodo(c.operatore, c.figli)), c.attesa);
    }
    // Operator 0 with every child holding: the node's own test decides.
    EXPECT_FALSE(Valuta(*Nodo(0, {vera}, falsa)));
    EXPECT_TRUE(Valuta(*Nodo(0, {vera}, vera)));
    // Operators other than 0 do not run their own test.
    EXPECT_TRUE(Valuta(*Nodo(2, {vera}, falsa)));
}

TEST_F(Condizioni, ContainerTests) {
    cachetest::CacheWorld mondo; // a container's sheet needs a connection manager
    regoleprova::ContenitoreInMemoria contenitore(mondo.Manager(), {});
    contenitore.SchedaTecnica().SchedaTecnicaCategorie().AddValore("FIN", "GFIN", "ROV");
    contenitore.n_dim_x = 900;
    RuleConditionRecord sulContenitore = Categoria("FIN", "GFIN", "ROV");
    sulContenitore.fg_proprieta_regola = 1;
    EXPECT_TRUE(Valuta(TKLIncEscVariante(sulContenitore), &contenitore));
    EXPECT_FALSE(Valuta(TKLIncEscVariante(sulContenitore), nullptr)); // no container: fails
    EXPECT_FALSE(Valuta(Categoria("FIN", "GFIN", "ROV")));            // not in the element's sheet
    RuleConditionRecord dimensione = Dimensione(0, 4, 900);
    dimensione.fg_proprieta_regola = 1;
    EXPECT_TRUE(Valuta(TKLIncEscVariante(dimensione), &contenitore));
    EXPECT_FALSE(Valuta(TKLIncEscVariante(Dimensione(0, 4, 900)), &contenitore)); // the element's own x
}

TEST_F(Condizioni, NodeWithCodesAndVariableIsACategoryTest) {
    RuleConditionRecord riga = Categoria("COL", "GCOL", "ROS");
    riga.c_variabile = "MISSING";
    riga.fg_tipo_operatore = 4;
    EXPECT_TRUE(Valuta(riga));
}

TEST_F(Condizioni, TooDeepATreeIsRefused) {
    auto radice = Nodo(0, {});
    TKLIncEscVariante* foglia = radice.get();
    for (int i = 0; i < 1500; ++i) {
        RuleConditionRecord r;
        foglia->Figli().Add(std::make_unique<TKLIncEscVariante>(r));
        foglia = foglia->Figli().Items(0);
    }
    EXPECT_THROW(Valuta(*radice), rtl::Exception);
}

} // namespace
