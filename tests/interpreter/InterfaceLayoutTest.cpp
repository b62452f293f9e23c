// The slot of every method of the interpreter's interfaces, and calls by slot on the
// objects of the built shared object, as the library makes them.
#include "InterpreterLibraryProva.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace interpreter_test {
namespace {

// Under the Itanium C++ ABI a pointer to a virtual member function holds 1 plus the
// byte offset of its slot in the virtual table.
template <typename Member> std::ptrdiff_t slotOf(Member member) {
    // Such a pointer is two words, the function part and an adjustment of the object's address. A
    // platform with another layout fails to compile here instead of giving wrong slots.
    static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t raw[2];
    // Copying the bytes is the permitted way to look inside, as a member pointer cannot be cast to
    // an integer.
    std::memcpy(raw, &member, sizeof raw);
    // With 8-byte pointers, slot 4 lies at byte 32 and is held as 33: the remainder by 8 is 1, and
    // (33 - 1) / 8 gives back 4. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    EXPECT_EQ(raw[0] % static_cast<std::ptrdiff_t>(sizeof(void*)), 1) << "not a virtual member";
    return (raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

struct SlotCase {
    const char* method;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
};

TEST(InterfaceLayout, EveryMethodSitsAtItsSlot) {
    // The expected numbers are written by hand, so moving, adding or removing a virtual method in
    // an interface shows up as a shifted slot. IUnknown takes slots 0 to 2, which is why each
    // interface goes on at 3. IValutatore2 is checked against the same numbers as IValutatore, so
    // that one may stand in for the other in calls by slot.
    const SlotCase cases[] = {
        {"IUnknown::QueryInterface", slotOf(&IUnknown::QueryInterface), 0},
        {"IUnknown::AddRef", slotOf(&IUnknown::AddRef), 1},
        {"IUnknown::Release", slotOf(&IUnknown::Release), 2},

        {"IValutatore::GetVersione", slotOf(&IValutatore::GetVersione), 3},
        {"IValutatore::ValutaEspressione", slotOf(&IValutatore::ValutaEspressione), 4},
        {"IValutatore::Reserved5", slotOf(&IValutatore::Reserved5), 5},
        {"IValutatore::Reserved6", slotOf(&IValutatore::Reserved6), 6},
        {"IValutatore::GetTestoErrore", slotOf(&IValutatore::GetTestoErrore), 7},

        {"IValutatore2::GetVersione", slotOf(&IValutatore2::GetVersione), 3},
        {"IValutatore2::ValutaEspressione", slotOf(&IValutatore2::ValutaEspressione), 4},
        {"IValutatore2::Reserved5", slotOf(&IValutatore2::Reserved5), 5},
        {"IValutatore2::Reserved6", slotOf(&IValutatore2::Reserved6), 6},
        {"IValutatore2::GetTestoErrore", slotOf(&IValutatore2::GetTestoErrore), 7},

        {"IVariabili::Reserved3", slotOf(&IVariabili::Reserved3), 3},
        {"IVariabili::GetNumeroVariabili", slotOf(&IVariabili::GetNumeroVariabili), 4},
        {"IVariabili::GetVariabile", slotOf(&IVariabili::GetVariabile), 5},
        {"IVariabili::Reserved6", slotOf(&IVariabili::Reserved6), 6},
        {"IVariabili::ImpostaDouble", slotOf(&IVariabili::ImpostaDouble), 7},
        {"IVariabili::ImpostaStringa", slotOf(&IVariabili::ImpostaStringa), 8},
        {"IVariabili::Reserved9", slotOf(&IVariabili::Reserved9), 9},
        {"IVariabili::Reserved10", slotOf(&IVariabili::Reserved10), 10},
        {"IVariabili::SvuotaVariabili", slotOf(&IVariabili::SvuotaVariabili), 11},

        {"VariabileInterprete::Reserved3", slotOf(&VariabileInterprete::Reserved3), 3},
        {"VariabileInterprete::GetNome", slotOf(&VariabileInterprete::GetNome), 4},
        {"VariabileInterprete::Reserved5", slotOf(&VariabileInterprete::Reserved5), 5},
        {"VariabileInterprete::GetTipo", slotOf(&VariabileInterprete::GetTipo), 6},
        {"VariabileInterprete::Reserved7", slotOf(&VariabileInterprete::Reserved7), 7},
        {"VariabileInterprete::Reserved8", slotOf(&VariabileInterprete::Reserved8), 8},
        {"VariabileInterprete::GetValoreStringa", slotOf(&VariabileInterprete::GetValoreStringa), 9},
        {"VariabileInterprete::GetValoreDouble", slotOf(&VariabileInterprete::GetValoreDouble), 10},
        {"VariabileInterprete::Reserved11", slotOf(&VariabileInterprete::Reserved11), 11},
        {"VariabileInterprete::ImpostaValoreStringa", slotOf(&VariabileInterprete::ImpostaValoreStringa), 12},

        {"IKeloCallBack::GetVersione", slotOf(&IKeloCallBack::GetVersione), 3},
        {"IKeloCallBack::DammiPrimoFiglio", slotOf(&IKeloCallBack::DammiPrimoFiglio), 4},
        {"IKeloCallBack::DammiNodoSuccessivo", slotOf(&IKeloCallBack::DammiNodoSuccessivo), 5},
        {"IKeloCallBack::DammiNodoPadre", slotOf(&IKeloCallBack::DammiNodoPadre), 6},
        {"IKeloCallBack::DammiPrimaLavorazione", slotOf(&IKeloCallBack::DammiPrimaLavorazione), 7},
        {"IKeloCallBack::DammiLavorazioneSuccessiva", slotOf(&IKeloCallBack::DammiLavorazioneSuccessiva), 8},
    };
    for (const SlotCase& c : cases)
        EXPECT_EQ(c.slot, c.expected) << c.method;
}

// The function in slot `slot` of an object's virtual table, called with the object first.
template <typename Function> Function slotFunction(void* object, std::size_t slot) {
    // The first word of the object points to its virtual table. The object itself is passed as a
    // hidden first argument, so a plain function type that names it first fits the call, provided
    // that the other parameters and the result match the method exactly; the compiler cannot check
    // this.
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Function>(table[slot]);
}

TEST(InterfaceLayout, ObjectsOfTheSharedObjectAnswerByPosition) {
    ASSERT_NE(getInstanceByName(), nullptr) << interpreterPath();
    Held<IVariabili> variables(create<IVariabili>("IVariabili"));
    Held<IValutatore2> evaluator(create<IValutatore2>("IValutatore"));
    ASSERT_TRUE(variables);
    ASSERT_TRUE(evaluator);
    // From here on only untyped pointers are used, so nothing below can fall back on the interface
    // declarations. The holders above still own both objects.
    void* set = variables.get();
    void* eval = evaluator.get();

    // The first variable set takes index 0, from which "ret" is fetched further down.
    slotFunction<void (*)(void*, const char*, double)>(set, 7)(set, "ret", 0.0);
    slotFunction<void (*)(void*, const char*, double)>(set, 7)(set, "B1", 12.5);
    slotFunction<void (*)(void*, const char*, const char*)>(set, 8)(set, "T", "abc");
    // "ret", B1 and T make three.
    EXPECT_EQ(slotFunction<std::int32_t (*)(void*)>(set, 4)(set), 3);

    EXPECT_EQ(slotFunction<std::int32_t (*)(void*)>(eval, 3)(eval), 2);
    // Writes 12.5 * 2 = 25 into "ret", which the reads by position below look for.
    EXPECT_EQ((slotFunction<std::int32_t (*)(void*, const char*, void*, void*)>(eval, 4)(eval, "B1*2", set,
                                                                                         nullptr)),
              0);
    // The unfinished formula must fail and leave "ret" alone, since 25 is still expected there
    // afterwards.
    EXPECT_LT((slotFunction<std::int32_t (*)(void*, const char*, void*, void*)>(eval, 4)(eval, "B1 *", set,
                                                                                         nullptr)),
              0);
    // Copied into a string at once, so the check does not depend on how long the evaluator keeps
    // its text.
    std::string error = slotFunction<const char* (*)(void*)>(eval, 7)(eval);
    EXPECT_NE(error.find("syntax error"), std::string::npos) << error;

    // A pointer to the variable inside the set, with slots of its own: 4 for the name, 6 for the
    // type, 9 for the text, 10 for the number and 12 for writing a text.
    void* ret = slotFunction<void* (*)(void*, std::int32_t)>(set, 5)(set, 0);
    ASSERT_NE(ret, nullptr);
    EXPECT_STREQ(slotFunction<const char* (*)(void*)>(ret, 4)(ret), "ret");
    EXPECT_EQ(slotFunction<std::int32_t (*)(void*)>(ret, 6)(ret), kTipoVariabileNumero);
    EXPECT_EQ(slotFunction<double (*)(void*)>(ret, 10)(ret), 25.0);
    // A number can be read as text too, and a whole one comes without decimals.
    EXPECT_STREQ(slotFunction<const char* (*)(void*)>(ret, 9)(ret), "25");
    // Writing a text through the variable also changes its type, from number to text, as the next
    // check shows.
    slotFunction<void (*)(void*, const char*)>(ret, 12)(ret, "testo");
    EXPECT_EQ(slotFunction<std::int32_t (*)(void*)>(ret, 6)(ret), kTipoVariabileTesto);
    EXPECT_STREQ(slotFunction<const char* (*)(void*)>(ret, 9)(ret), "testo");

    // Empties the set, which must then count 0. The variable fetched above belongs to the old
    // contents and is not used after this.
    slotFunction<void (*)(void*)>(set, 11)(set);
    EXPECT_EQ(slotFunction<std::int32_t (*)(void*)>(set, 4)(set), 0);
}

} // namespace
} // namespace interpreter_test
