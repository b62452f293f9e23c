// Cost of reaching a member of the root object (the one get_InstanceByName gives) through
// IDispatch against calling its vtable slot directly, in the same run: Invoke by DISPID,
// and by name (GetIDsOfNames then Invoke, as a late-bound caller that keeps no DISPID does).
// The member is a getter that returns a text, so what is measured is the way there and back.
// The ratios to the vtable call are printed at the end (medians of 5 repetitions).
//
// The same three ways reach a member of a wrapper: c_categoria of a category wrapper over a
// dressed element's category (the test catalogue of tests/dressing on an embedded database),
// held through its owner as the wrappers hold every object, so the cost of checking that the
// category still exists is part of every way. The differences to the vtable call are printed too:
// the goal is at most 1 us more by name than through the vtable.
#include "Ratios.h"
#include "automation/Interfaces.h"
#include "automation/KeloServer.h"
#include "automation/TvkCategoria.h"
#include "dressing/VestizioneProva.h"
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

// A text getter called through the vtable, through Invoke by DISPID, and by name (GetIDsOfNames
// then Invoke on every call).
template <class I> void Vtable(benchmark::State& state, I* object, HRESULT (I::*get)(BSTR*)) {
    if (!object) return state.SkipWithError("no object");
    for (auto _ : state) {
        BSTR text = nullptr;
        if ((object->*get)(&text) != S_OK) return state.SkipWithError("the call failed");
        SysFreeString(text);
    }
}

bool GetByDispid(IDispatch* object, DISPID id) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    const bool ok =
        object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr) == S_OK;
    VariantClear(&result);
    return ok;
}

void ByDispid(benchmark::State& state, IDispatch* object, const char16_t* name) {
    if (!object) return state.SkipWithError("no object");
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    if (object->GetIDsOfNames(IID_NULL, names, 1, 0, &id) != S_OK) return state.SkipWithError("unknown name");
    for (auto _ : state)
        if (!GetByDispid(object, id)) return state.SkipWithError("the call failed");
}

void ByName(benchmark::State& state, IDispatch* object, const char16_t* name) {
    if (!object) return state.SkipWithError("no object");
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    for (auto _ : state) {
        DISPID id = 0;
        if (object->GetIDsOfNames(IID_NULL, names, 1, 0, &id) != S_OK)
            return state.SkipWithError("unknown name");
        if (!GetByDispid(object, id)) return state.SkipWithError("the call failed");
    }
}

void BM_DispatchVtable(benchmark::State& state) {
    com::ComPtr<ivkkelo> root = Root();
    Vtable(state, root.get(), &ivkkelo::get_versione_dll);
}

void BM_DispatchByDispid(benchmark::State& state) {
    ByDispid(state, Root().get(), u"versione_dll");
}

void BM_DispatchByName(benchmark::State& state) {
    ByName(state, Root().get(), u"versione_dll");
}

BENCHMARK(BM_DispatchVtable)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DispatchByDispid)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_DispatchByName)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

// A dressed element owned as an element owns its dressing, and a category wrapper over its
// first category taken from the wrapper of its category list.
class DressedCategory : public vestizioneprova::MondoVestizione {
public:
    DressedCategory() {
        dressing_ = std::shared_ptr<vestizioneprova::VestizioneProva>(NuovaVestizione().release());
        dressing_->Carica();
        com::ComPtr<ivklistacategoria> list =
            com::MakeObject<TvkListaCategoria>(automation::Target<TW9comListaCategorie>(
                std::shared_ptr<TW9comListaCategorie>(dressing_, &dressing_->ListaCategorie())));
        ivkcategoria* first = nullptr;
        if (list->GetCategoria(0, &first) == S_OK) category_ = com::ComPtr<ivkcategoria>::Attach(first);
    }
    ivkcategoria* Category() const { return category_.get(); }

private:
    std::shared_ptr<vestizioneprova::VestizioneProva> dressing_;
    com::ComPtr<ivkcategoria> category_;
};

void BM_WrapperVtable(benchmark::State& state) {
    DressedCategory fixture;
    Vtable(state, fixture.Category(), &ivkcategoria::get_c_categoria);
}

void BM_WrapperByDispid(benchmark::State& state) {
    DressedCategory fixture;
    ByDispid(state, fixture.Category(), u"c_categoria");
}

void BM_WrapperByName(benchmark::State& state) {
    DressedCategory fixture;
    ByName(state, fixture.Category(), u"c_categoria");
}

BENCHMARK(BM_WrapperVtable)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_WrapperByDispid)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_WrapperByName)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(
        argc, argv,
        {{"BM_DispatchByDispid", "BM_DispatchVtable"},
         {"BM_DispatchByName", "BM_DispatchVtable"},
         {"BM_WrapperByDispid", "BM_WrapperVtable"},
         {"BM_WrapperByName", "BM_WrapperVtable"}},
        {{"BM_WrapperByDispid", "BM_WrapperVtable"}, {"BM_WrapperByName", "BM_WrapperVtable"}});
}
