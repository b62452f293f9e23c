#pragma once
// Loads the built interpreter shared object the way the library does (dlopen with
// RTLD_LOCAL, the export found with dlsym, never unloaded) and gives the tests owning
// holders of its objects.
#include "platform/com/Interprete.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace interpreter_test {

inline std::string interpreterPath() {
    return std::string(KELO_BUILD_DIR) + "/lib/Interprete.so";
}

inline GetInstanceByNameFunction* getInstanceByName() {
    static GetInstanceByNameFunction* function = [] {
        void* handle = dlopen(interpreterPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return static_cast<GetInstanceByNameFunction*>(nullptr);
        return reinterpret_cast<GetInstanceByNameFunction*>(dlsym(handle, kGetInstanceByNameSymbol));
    }();
    return function;
}

// Holds one reference, as the library's formula context does.
template <typename T> class Held {
public:
    Held() = default;
    explicit Held(T* object) : object_(object) {
        if (object_) object_->AddRef();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (object_) object_->Release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

template <typename T> T* create(const char* name) {
    GetInstanceByNameFunction* function = getInstanceByName();
    if (!function) return nullptr;
    void* instance = nullptr;
    if (function(name, &instance) < 0) return nullptr;
    return static_cast<T*>(instance);
}

// A variable read back by index, copied at once.
struct VariableValue {
    std::string name;
    std::int32_t type = -1;
    double number = 0.0;
    std::string text;
};

inline VariableValue readVariable(IVariabili& variables, std::int32_t index) {
    VariableValue value;
    VariabileInterprete* variable = variables.GetVariabile(index);
    if (!variable) return value;
    value.name = variable->GetNome();
    value.type = variable->GetTipo();
    value.number = variable->GetValoreDouble();
    value.text = variable->GetValoreStringa();
    return value;
}

// The fixture of most tests: one evaluator and one variable set, both held.
class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getInstanceByName(), nullptr) << "cannot load " << interpreterPath() << ": " << dlerror();
        ASSERT_TRUE(evaluator_) << "no evaluator";
        ASSERT_TRUE(variables_) << "no variable set";
        variables_->ImpostaDouble("ret", 0.0);
    }

    std::int32_t evaluate(const char* formula, IKeloCallBack* callback = nullptr) {
        return evaluator_->ValutaEspressione(formula, variables_.get(), callback);
    }
    std::string errorText() { return evaluator_->GetTestoErrore(); }
    VariableValue variable(std::int32_t index) { return readVariable(*variables_, index); }
    VariableValue result() { return variable(0); }

    Held<IValutatore2> evaluator_{create<IValutatore2>("IValutatore")};
    Held<IVariabili> variables_{create<IVariabili>("IVariabili")};
};

} // namespace interpreter_test
