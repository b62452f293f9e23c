// The export through which the library makes the interpreter's objects.
#include "Evaluator.h"
#include "VariableSet.h"

#include <cstring>
#include <new>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) HRESULT get_InstanceByName(const char* name,
                                                                             void** instance);
static_assert(std::is_same_v<decltype(get_InstanceByName), GetInstanceByNameFunction>);

// Each call makes a new object with reference count 0: the caller owns it by its first
// AddRef (see platform/com/Interprete.h).
extern "C" HRESULT get_InstanceByName(const char* name, void** instance) {
    if (!instance) return E_POINTER;
    *instance = nullptr;
    if (!name) return E_POINTER;
    if (std::strcmp(name, "IValutatore") == 0) {
        auto* evaluator = new (std::nothrow) interpreter::Evaluator;
        if (!evaluator) return E_OUTOFMEMORY;
        *instance = static_cast<IValutatore2*>(evaluator);
        return S_OK;
    }
    if (std::strcmp(name, "IVariabili") == 0) {
        auto* variables = new (std::nothrow) interpreter::VariableSet;
        if (!variables) return E_OUTOFMEMORY;
        *instance = static_cast<IVariabili*>(variables);
        return S_OK;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}
