#pragma once
// Helpers for the tests of the automation wrappers: a dressed element's categories behind the
// wrappers (the test dressing of tests/dressing, owned by a std::shared_ptr as an element owns
// its dressing), vtable reads in one line, and the error information a member left.
#include "automation/TvkCategoria.h"
#include "automation/TvkValore.h"
#include "dressing/VestizioneProva.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wrappertest {

// The error information the last failing member left on this thread.
inline com::ErrorDetails TakeError() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return {};
    com::ErrorDetails details = com::ReadErrorInfo(info);
    info->Release();
    return details;
}

// A text property read through the vtable ("<hr>" when it failed).
template <class I> std::string Text(I* object, HRESULT (I::*get)(BSTR*)) {
    if (!object) return "<no object>";
    com::Bstr text;
    const HRESULT hr = (object->*get)(text.Out());
    return hr == S_OK ? text.Utf8() : "<" + std::to_string(hr) + ">";
}

template <class I> LONG Number(I* object, HRESULT (I::*get)(LONG*)) {
    LONG n = -12345;
    if (!object) return n;
    return (object->*get)(&n) == S_OK ? n : -12345;
}

// An interface property read through the vtable, with the caller's reference.
template <class R, class I> com::ComPtr<R> Property(I* object, HRESULT (I::*get)(R**)) {
    R* result = nullptr;
    EXPECT_EQ((object->*get)(&result), S_OK) << TakeError().description;
    return com::ComPtr<R>::Attach(result);
}

// The entry at a position of a list wrapper, with the caller's reference.
template <class R, class I> com::ComPtr<R> Item(I* list, HRESULT (I::*get)(LONG, R**), LONG index) {
    R* result = nullptr;
    EXPECT_EQ((list->*get)(index, &result), S_OK) << TakeError().description;
    return com::ComPtr<R>::Attach(result);
}

// "code,code,..." of the values of a list wrapper.
inline std::string Codes(ivklistavalore* lista) {
    LONG n = 0;
    if (lista->get_Count(&n) != S_OK) return "<Count failed>";
    std::string codes;
    for (LONG i = 0; i < n; ++i) {
        com::ComPtr<ivkvalore> v = Item(lista, &ivklistavalore::GetValore, i);
        codes += (i ? "," : "") + (v ? Text(v.get(), &ivkvalore::get_c_valore) : "<null>");
    }
    return codes;
}

// The test catalogue's dressing (categories COL and MAN) owned as an element owns its dressing;
// Load makes the categories and runs the cascade.
class DressedElement : public vestizioneprova::MondoVestizione {
public:
    void Load() {
        if (!dressing_)
            dressing_ = std::shared_ptr<vestizioneprova::VestizioneProva>(NuovaVestizione().release());
        dressing_->Carica();
    }
    // The dressing's categories in a new list wrapper.
    com::ComPtr<ivklistacategoria> Categories() {
        return com::MakeObject<TvkListaCategoria>(automation::Target<TW9comListaCategorie>(
            std::shared_ptr<TW9comListaCategorie>(dressing_, &dressing_->ListaCategorie())));
    }
    com::ComPtr<ivkcategoria> Category(LONG index) {
        return Item(Categories().get(), &ivklistacategoria::GetCategoria, index);
    }

    std::shared_ptr<vestizioneprova::VestizioneProva> dressing_;
};

} // namespace wrappertest
