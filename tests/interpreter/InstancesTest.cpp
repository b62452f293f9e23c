// get_InstanceByName: which names give which objects, and who owns them.
#include "InterpreterLibraryProva.h"

namespace interpreter_test {
namespace {

TEST(InstanceByName, MakesANewEvaluatorOfVersionTwoAndAnEmptyVariableSetPerCall) {
    GetInstanceByNameFunction* function = getInstanceByName();
    ASSERT_NE(function, nullptr) << interpreterPath();

    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(function("IValutatore", &first), S_OK);
    ASSERT_EQ(function("IValutatore", &second), S_OK);
    ASSERT_NE(first, nullptr);
    // Neither object has been released yet, so two different addresses mean two separate objects.
    EXPECT_NE(first, second);
    // The raw pointers carry no reference; from here the two holders own the objects and release
    // them at the end of the test.
    Held<IValutatore2> evaluator(static_cast<IValutatore2*>(first));
    Held<IValutatore2> other(static_cast<IValutatore2*>(second));
    EXPECT_EQ(evaluator->GetVersione(), 2);

    void* set = nullptr;
    ASSERT_EQ(function("IVariabili", &set), S_OK);
    ASSERT_NE(set, nullptr);
    Held<IVariabili> variables(static_cast<IVariabili*>(set));
    EXPECT_EQ(variables->GetNumeroVariabili(), 0);
}

TEST(InstanceByName, OtherNamesFailWithANullInstance) {
    GetInstanceByNameFunction* function = getInstanceByName();
    ASSERT_NE(function, nullptr) << interpreterPath();
    // Near misses of the two valid names, in number, case and a trailing space, together with
    // interface names that cannot be created. The match has to be exact.
    for (const char* name :
         {"", "IValutatore2", "ivalutatore", "IVariabili ", "IKeloCallBack", "VariabileInterprete"}) {
        // A value that is neither null nor a real address, and is not dereferenced: it tells a
        // cleared pointer from one left untouched.
        void* instance = reinterpret_cast<void*>(0x1); // must be cleared
        EXPECT_LT(function(name, &instance), 0) << name;
        EXPECT_EQ(instance, nullptr) << name;
    }
    void* instance = reinterpret_cast<void*>(0x1);
    EXPECT_LT(function(nullptr, &instance), 0);
    EXPECT_EQ(instance, nullptr);
    // With nowhere to put the instance, even a valid name must fail.
    EXPECT_LT(function("IVariabili", nullptr), 0);
}

// The returned pointer carries no reference: the holder's first AddRef makes the count 1
// and its Release frees the object (LeakSanitizer and AddressSanitizer watch both).
TEST(InstanceByName, TheHoldersReferenceIsTheOnlyOne) {
    for (const char* name : {"IValutatore", "IVariabili"}) {
        // Held as a raw pointer, because a holder would take a reference of its own and spoil the
        // counts checked here.
        IUnknown* object = create<IUnknown>(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->AddRef(), 1u) << name;

        void* same = nullptr;
        // Success adds a reference, taking the count from 1 to 2, so the Release below must answer
        // 1. Asking for IUnknown has to give back the same address.
        ASSERT_EQ(object->QueryInterface(IID_IUnknown, &same), S_OK) << name;
        EXPECT_EQ(same, object) << name;
        EXPECT_EQ(object->Release(), 1u) << name;

        const IID unknownInterface = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
        void* none = reinterpret_cast<void*>(0x1);
        // A refusal must clear the pointer and add no reference; an extra one would show in the
        // last Release, which expects 0.
        EXPECT_EQ(object->QueryInterface(unknownInterface, &none), E_NOINTERFACE) << name;
        EXPECT_EQ(none, nullptr) << name;

        // The last reference goes here, so the object must not be used after this line.
        EXPECT_EQ(object->Release(), 0u) << name;
    }
}

// The library's pattern: store with one AddRef, evaluate, release once when done.
TEST(InstanceByName, TheLibrarysUsePatternLeavesNothingBehind) {
    for (int context = 0; context < 3; ++context) {
        Held<IValutatore2> evaluator(create<IValutatore2>("IValutatore"));
        Held<IVariabili> variables(create<IVariabili>("IVariabili"));
        ASSERT_TRUE(evaluator);
        ASSERT_TRUE(variables);
        // Set first, so that "ret" takes index 0, where the result is read.
        variables->ImpostaDouble("ret", 0.0);
        variables->ImpostaDouble("B1", context);
        ASSERT_EQ(evaluator->ValutaEspressione("ret = string.rep('x', 1000) .. B1", variables.get(), nullptr),
                  0)
            << evaluator->GetTestoErrore();
        // The contexts 0 to 2 have one digit each and enter as integers, so the text is 1000
        // letters plus one character.
        EXPECT_EQ(readVariable(*variables, 0).text.size(), 1001u);
    }
}

} // namespace
} // namespace interpreter_test
