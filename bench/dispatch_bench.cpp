// Cost of reaching a member of the root object (the one get_InstanceByName gives) through
// IDispatch against calling its vtable slot directly, in the same run: Invoke by DISPID,
// and by name (GetIDsOfNames then Invoke, as a late-bound caller that keeps no DISPID does).
// The member is a getter that returns a text, so what is measured is the way there and back.
// The ratios to the vtable call are printed at the end (medians of 5 repetitions).
#include "Ratios.h"
#include "automation/Interfaces.h"
#include "automation/KeloServer.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRepetitions = 5;

com::ComPtr<ivkkelo> Root() {
    void* instance = nullptr;
    if (automation::GetInstanceByName(automation::kNomeInterfacciaRadice, &instance) != S_OK) return {};
    return com::ComPtr<ivkkelo>::Attach(static_cast<ivkkelo*>(instance)); // the reference it gave
}

void BM_DispatchVtable(benchmark::State& state) {
    com::ComPtr<ivkkelo> root = Root();
    if (!root) return state.SkipWithError("no root object");
    for (auto _ : state) {
        BSTR text = nullptr;
        if (root->get_versione_dll(&text) != S_OK) return state.SkipWithError("the call failed");
        SysFreeString(text);
    }
}

void BM_DispatchByDispid(benchmark::State& state) {
    com::ComPtr<ivkkelo> root = Root();
    if (!root) return state.SkipWithError("no root object");
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"versione_dll")};
    DISPID id = 0;
    if (root->GetIDsOfNames(IID_NULL, names, 1, 0, &id) != S_OK) return state.SkipWithError("unknown name");
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        if (root->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr) != S_OK)
            return state.SkipWithError("the call failed");
        VariantClear(&result);
    }
}

void BM_DispatchByName(benchmark::State& state) {
    com::ComPtr<ivkkelo> root = Root();
    if (!root) return state.SkipWithError("no root object");
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"versione_dll")};
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    for (auto _ : state) {
        DISPID id = 0;
        if (root->GetIDsOfNames(IID_NULL, names, 1, 0, &id) != S_OK)
            return state.SkipWithError("unknown name");
        VARIANT result;
        VariantInit(&result);
        if (root->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr) != S_OK)
            return state.SkipWithError("the call failed");
        VariantClear(&result);
    }
}

BENCHMARK(BM_DispatchVtable)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DispatchByDispid)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DispatchByName)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv,
        {{"BM_DispatchByDispid", "BM_DispatchVtable"}, {"BM_DispatchByName", "BM_DispatchVtable"}});
}
