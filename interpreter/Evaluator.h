#pragma once
// The evaluator (IValutatore2): runs formula texts against a variable set of this
// interpreter in its own Lua sandbox, made on the first evaluation and kept, with the
// compiled formulas, until the evaluator is released. It also tells what the last successful
// evaluation gave "ret" (IFormulaResult).
#include "LuaSandbox.h"

#include <atomic>
#include <memory>
#include <string>

namespace interpreter {

class Evaluator final : public IValutatore2, public IFormulaResult {
public:
    static constexpr std::int32_t kVersion = 2;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    std::int32_t GetVersione() override { return kVersion; }
    std::int32_t ValutaEspressione(const char* formula, IVariabili* variabili,
                                   IKeloCallBack* callback) override;
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    const char* GetTestoErrore() override { return error_.c_str(); }
    std::int32_t GetResultKind() override { return resultKind_; }

private:
    HRESULT fail(HRESULT result, const char* text);

    std::atomic<ULONG> references_{0};
    std::unique_ptr<LuaSandbox> sandbox_;
    std::string error_;
    std::int32_t resultKind_ = kResultNone;
    bool running_ = false;
};

} // namespace interpreter
