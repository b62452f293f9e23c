// The variable set and its variable handles, used directly as the library uses them.
#include "InterpreterLibraryProva.h"

#include <string>
#include <vector>

namespace interpreter_test {
namespace {

class VariableSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getInstanceByName(), nullptr) << interpreterPath();
        ASSERT_TRUE(set_);
    }
    VariableValue at(std::int32_t index) { return readVariable(*set_, index); }

    Held<IVariabili> set_{create<IVariabili>("IVariabili")};
};

TEST_F(VariableSetTest, KeepsCreationOrderAndOverwritesInPlace) {
    set_->ImpostaDouble("ret", 0.0);
    set_->ImpostaDouble("b", 1.0);
    set_->ImpostaStringa("a", "x");
    set_->ImpostaDouble("B", 7.0); // names are case-sensitive
    set_->ImpostaDouble("b", 2.0);
    set_->ImpostaStringa("ret", "testo"); // a number variable becomes a text one where it is

    ASSERT_EQ(set_->GetNumeroVariabili(), 4);
    const struct {
        const char* name;
        std::int32_t type;
        double number;
        const char* text;
    } expected[] = {
        {"ret", kTipoVariabileTesto, 0.0, "testo"},
        {"b", kTipoVariabileNumero, 2.0, "2"},
        {"a", kTipoVariabileTesto, 0.0, "x"},
        {"B", kTipoVariabileNumero, 7.0, "7"},
    };
    for (std::int32_t i = 0; i < 4; ++i) {
        VariableValue value = at(i);
        EXPECT_EQ(value.name, expected[i].name) << i;
        EXPECT_EQ(value.type, expected[i].type) << i;
        EXPECT_EQ(value.number, expected[i].number) << i;
        EXPECT_EQ(value.text, expected[i].text) << i;
    }
    EXPECT_EQ(set_->GetVariabile(-1), nullptr);
    EXPECT_EQ(set_->GetVariabile(4), nullptr);
}

TEST_F(VariableSetTest, EmptyingRestartsTheIndexes) {
    set_->ImpostaDouble("ret", 5.0);
    set_->ImpostaDouble("x", 1.0);
    set_->SvuotaVariabili();
    EXPECT_EQ(set_->GetNumeroVariabili(), 0);
    EXPECT_EQ(set_->GetVariabile(0), nullptr);

    set_->ImpostaDouble("x", 3.0);
    set_->ImpostaDouble("ret", 0.0);
    ASSERT_EQ(set_->GetNumeroVariabili(), 2);
    EXPECT_EQ(at(0).name, "x");
    EXPECT_EQ(at(0).number, 3.0);
    EXPECT_EQ(at(1).name, "ret");
}

TEST_F(VariableSetTest, NumbersReadAsTextAndTextsReadAsNumbers) {
    const struct {
        double number;
        const char* text;
    } numbers[] = {
        {25.0, "25"},    {12.5, "12.5"}, {0.1, "0.1"}, {-3.0, "-3"}, {1.0 / 3.0, "0.333333333333333"},
        {1e20, "1e+20"},
    };
    for (const auto& c : numbers) {
        set_->ImpostaDouble("n", c.number);
        EXPECT_EQ(at(0).text, c.text) << c.number;
    }
    const struct {
        const char* text;
        double number;
    } texts[] = {
        {"3.25", 3.25}, {" 3.25 ", 3.25}, {"-4", -4.0}, {"+4", 4.0},    {"1e3", 1000.0},
        {"", 0.0},      {"abc", 0.0},     {"1,5", 0.0}, {"12abc", 0.0},
    };
    for (const auto& c : texts) {
        set_->ImpostaStringa("n", c.text);
        EXPECT_EQ(at(0).type, kTipoVariabileTesto) << c.text;
        EXPECT_EQ(at(0).number, c.number) << c.text;
    }
}

TEST_F(VariableSetTest, AHandleWritesItsOwnVariable) {
    set_->ImpostaDouble("ret", 1.5);
    set_->ImpostaDouble("other", 2.0);
    VariabileInterprete* ret = set_->GetVariabile(0);
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(ret->AddRef(), 1u); // handles belong to the set
    EXPECT_EQ(ret->Release(), 1u);
    ret->ImpostaValoreStringa("A-01");
    EXPECT_EQ(at(0).type, kTipoVariabileTesto);
    EXPECT_EQ(at(0).text, "A-01");
    EXPECT_EQ(at(1).number, 2.0);
    ret->ImpostaValoreStringa(nullptr);
    EXPECT_EQ(at(0).text, "");
}

TEST_F(VariableSetTest, AnyTextIsAName) {
    const std::vector<std::string> names = {
        "NODOCORRENTE_1_orig", "GEST_COL.1", "nome con spazi", "àè€", "1B", ""};
    for (std::size_t i = 0; i < names.size(); ++i)
        set_->ImpostaDouble(names[i].c_str(), static_cast<double>(i));
    ASSERT_EQ(set_->GetNumeroVariabili(), static_cast<std::int32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(at(static_cast<std::int32_t>(i)).name, names[i]);
        EXPECT_EQ(at(static_cast<std::int32_t>(i)).number, static_cast<double>(i));
    }
    set_->ImpostaDouble(nullptr, 1.0);
    set_->ImpostaStringa(nullptr, "x");
    EXPECT_EQ(set_->GetNumeroVariabili(), static_cast<std::int32_t>(names.size()));
}

TEST_F(VariableSetTest, ARefillFindsOnlyTheNamesOfTheNewFill) {
    // Emptied sets keep their variable objects for the next fill: what a refill finds
    // must be exactly what it wrote, whatever the earlier fills held.
    for (int round = 0; round < 3; ++round) {
        set_->SvuotaVariabili();
        set_->ImpostaDouble("ret", 0.0);
        const int count = round == 1 ? 5 : 300; // fewer, then more names than before
        const std::string prefix = round == 2 ? "C" : "B";
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(i);
            if (i % 2)
                set_->ImpostaDouble(name.c_str(), round * 1000.0 + i);
            else
                set_->ImpostaStringa(name.c_str(), (std::to_string(round) + "/" + std::to_string(i)).c_str());
        }
        set_->ImpostaDouble((prefix + "3").c_str(), -1.0); // overwritten in place, not added
        ASSERT_EQ(set_->GetNumeroVariabili(), count + 1) << round;
        EXPECT_EQ(at(0).name, "ret");
        EXPECT_EQ(at(0).number, 0.0);
        for (int i = 0; i < count; ++i) {
            const VariableValue value = at(i + 1);
            const std::string name = prefix + std::to_string(i);
            ASSERT_EQ(value.name, name) << round;
            if (i == 3) {
                EXPECT_EQ(value.number, -1.0);
            } else if (i % 2) {
                EXPECT_EQ(value.type, kTipoVariabileNumero) << name;
                EXPECT_EQ(value.number, round * 1000.0 + i) << name;
            } else {
                EXPECT_EQ(value.type, kTipoVariabileTesto) << name;
                EXPECT_EQ(value.text, std::to_string(round) + "/" + std::to_string(i)) << name;
            }
        }
        EXPECT_EQ(set_->GetVariabile(count + 1), nullptr);
    }
    // The names of the first fill are gone: writing one creates it again at the end.
    set_->ImpostaDouble("B10", 1.0);
    EXPECT_EQ(set_->GetNumeroVariabili(), 302);
    EXPECT_EQ(at(301).name, "B10");
}

TEST_F(VariableSetTest, HoldsAtMostTheLimitAndRecoversAfterEmptying) {
    const std::int32_t limit = 100000; // the most variables a set of this interpreter holds
    for (std::int32_t i = 0; i <= limit; ++i)
        set_->ImpostaDouble(("x" + std::to_string(i)).c_str(), i);
    ASSERT_EQ(set_->GetNumeroVariabili(), limit);
    set_->ImpostaDouble("x7", -7.0); // existing names are still written
    EXPECT_EQ(at(7).number, -7.0);
    EXPECT_EQ(at(limit - 1).name, "x" + std::to_string(limit - 1));

    set_->SvuotaVariabili();
    EXPECT_EQ(set_->GetNumeroVariabili(), 0);
    set_->ImpostaStringa("ret", "a");
    set_->ImpostaDouble("x7", 3.0);
    ASSERT_EQ(set_->GetNumeroVariabili(), 2);
    EXPECT_EQ(at(1).name, "x7");
    EXPECT_EQ(at(1).number, 3.0);
}

TEST_F(VariableSetTest, HoldsAtMostTheByteLimitOfNamesAndTexts) {
    const std::size_t limit = std::size_t{64} << 20; // bytes of names and texts a set holds
    const std::string quarter(limit / 4, 'x');
    set_->ImpostaStringa("a", quarter.c_str());
    set_->ImpostaStringa("b", quarter.c_str());
    set_->ImpostaStringa("c", quarter.c_str());
    set_->ImpostaStringa("d", quarter.c_str()); // the names take the last bytes: refused
    ASSERT_EQ(set_->GetNumeroVariabili(), 3);
    set_->ImpostaStringa("c", ""); // overwriting gives its bytes back
    set_->ImpostaStringa("d", quarter.c_str());
    ASSERT_EQ(set_->GetNumeroVariabili(), 4);
    EXPECT_EQ(at(3).text.size(), quarter.size());

    // Through a variable's handle: a text beyond the bound leaves the old value.
    set_->GetVariabile(2)->ImpostaValoreStringa(quarter.c_str());
    EXPECT_EQ(at(2).text, "");
    set_->GetVariabile(3)->ImpostaValoreStringa("corto");
    set_->GetVariabile(2)->ImpostaValoreStringa(quarter.c_str());
    EXPECT_EQ(at(2).text.size(), quarter.size());
    EXPECT_EQ(at(3).text, "corto");

    // A number in place of a text gives its bytes back; a long name counts like a text.
    set_->ImpostaDouble("a", 1.0);
    set_->ImpostaDouble(std::string(limit / 4 - 64, 'n').c_str(), 2.0);
    EXPECT_EQ(set_->GetNumeroVariabili(), 5);
    set_->ImpostaDouble(std::string(limit / 4 + 64, 'm').c_str(), 3.0);
    EXPECT_EQ(set_->GetNumeroVariabili(), 5);

    // Emptying gives every byte back.
    set_->SvuotaVariabili();
    for (const char* name : {"a", "b", "c", "d"})
        set_->ImpostaStringa(name, quarter.substr(1).c_str());
    EXPECT_EQ(set_->GetNumeroVariabili(), 4);
}

} // namespace
} // namespace interpreter_test
