// Small stand-ins for the expression interpreter, built as separate shared
// objects for the tests of the connection manager's interpreter loading:
//   FAKE_VERSION n        the evaluator reports version n
//   FAKE_NO_EVALUATOR     get_InstanceByName makes no evaluator
//   FAKE_NO_EXPORT        the library does not export get_InstanceByName
// (The file is not named *.cpp so that it stays out of the test program.)
#include "platform/com/Interprete.h"

#include <cstring>

namespace {

#ifndef FAKE_VERSION
#define FAKE_VERSION 1
#endif

class FakeEvaluator final : public IValutatore2 {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    std::int32_t GetVersione() override { return FAKE_VERSION; }
    std::int32_t ValutaEspressione(const char*, IVariabili*, IKeloCallBack*) override { return -1; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    const char* GetTestoErrore() override { return "fake"; }

private:
    ULONG references_ = 0;
};

} // namespace

#ifdef FAKE_NO_EXPORT
extern "C" __attribute__((visibility("default"))) int fake_interpreter_without_entry() {
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) HRESULT get_InstanceByName(const char* name,
                                                                             void** instance) {
    if (!instance) return E_POINTER;
    *instance = nullptr;
#ifdef FAKE_NO_EVALUATOR
    (void)name;
    return CLASS_E_CLASSNOTAVAILABLE;
#else
    if (!name || std::strcmp(name, "IValutatore") != 0) return CLASS_E_CLASSNOTAVAILABLE;
    *instance = static_cast<IValutatore2*>(new FakeEvaluator);
    return S_OK;
#endif
}
#endif
