/*
 * Runs one formula at a time in a Lua sandbox that is created on first use and kept for later
 * calls. ValutaEspressione checks its arguments, runs the script and leaves an error text and a
 * result kind in members for the getters to read afterwards. Rejected arguments and caught
 * exceptions go through fail, which records the text and hands back its code. The object deletes
 * itself when its reference count falls to zero.
 */
#include "Evaluator.h"

namespace interpreter {

HRESULT Evaluator::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown) {
        *object = static_cast<IUnknown*>(static_cast<IValutatore2*>(this));
        AddRef();
        return S_OK;
    }
    if (riid == IID_IFormulaResult) {
        *object = static_cast<IFormulaResult*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Evaluator::AddRef() {
    return ++references_;
}

ULONG Evaluator::Release() {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT Evaluator::fail(HRESULT result, const char* text) {
    // Copying the text can throw when memory runs out; the text is then left empty and the caller
    // still gets the code.
    try {
        error_ = text;
    } catch (...) {
        error_.clear();
    }
    return result;
}

std::int32_t Evaluator::ValutaEspressione(const char* formula, IVariabili* variabili,
                                          IKeloCallBack* callback) {
    // A callback that evaluates on this same evaluator while a script runs would pull the
    // sandbox from under the running script.
    if (running_) return fail(E_UNEXPECTED, "the evaluator is already evaluating a formula");
    if (!formula) return fail(E_POINTER, "no formula text was given");
    if (!variabili) return fail(E_POINTER, "no variable set was given");
    VariableSet* set = VariableSet::From(variabili);
    if (!set) return fail(E_INVALIDARG, "the variable set was not made by this interpreter");
    try {
        error_.clear();
        if (!sandbox_) {
            sandbox_ = LuaSandbox::create(error_);
            if (!sandbox_) return E_OUTOFMEMORY;
        }
        running_ = true;
        // Reset before the run, so that a script that fails does not leave the previous formula's
        // kind behind.
        resultKind_ = kResultNone;
        HRESULT result = sandbox_->run(formula, *set, callback, error_);
        running_ = false;
        if (SUCCEEDED(result)) {
            error_.clear();
            resultKind_ = sandbox_->resultKind();
        }
        return result;
    } catch (...) {
        running_ = false;
        return fail(E_UNEXPECTED, "the formula interpreter failed unexpectedly");
    }
}

} // namespace interpreter
