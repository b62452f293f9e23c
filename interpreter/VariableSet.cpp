#include "VariableSet.h"

#include <charconv>
#include <limits>

namespace interpreter {

namespace {

// The shortest of the usual forms: 15 significant digits, general notation, "." as the
// decimal separator whatever the process locale.
std::string numberToText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

double textToNumber(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return 0.0;
    return value;
}

} // namespace

HRESULT Variable::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown) {
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

const char* Variable::GetValoreStringa() {
    if (isText_) return text_.c_str();
    try {
        if (!textCurrent_) {
            text_ = numberToText(number_);
            textCurrent_ = true;
        }
        return text_.c_str();
    } catch (...) {
        return "";
    }
}

double Variable::GetValoreDouble() {
    return isText_ ? textToNumber(text_) : number_;
}

void Variable::ImpostaValoreStringa(const char* valore) {
    try {
        setText(valore ? std::string_view(valore) : std::string_view());
    } catch (...) {
        // The interface has no way to report a failure; the variable keeps its old value.
    }
}

void Variable::setNumber(double value) {
    isText_ = false;
    number_ = value;
    textCurrent_ = false;
}

void Variable::setText(std::string_view value) {
    text_.assign(value.data(), value.size());
    isText_ = true;
    number_ = 0.0;
}

HRESULT VariableSet::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown) {
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    if (riid == IID_VariableSetImplementation) {
        // Internal: hands out the implementation itself, without a reference.
        *object = this;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG VariableSet::AddRef() {
    return ++references_;
}

ULONG VariableSet::Release() {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

VariableSet* VariableSet::From(IVariabili* variables) {
    if (!variables) return nullptr;
    void* implementation = nullptr;
    if (variables->QueryInterface(IID_VariableSetImplementation, &implementation) != S_OK) return nullptr;
    return static_cast<VariableSet*>(implementation);
}

std::int32_t VariableSet::GetNumeroVariabili() {
    return static_cast<std::int32_t>(variables_.size());
}

VariabileInterprete* VariableSet::GetVariabile(std::int32_t indice) {
    if (indice < 0 || static_cast<std::size_t>(indice) >= variables_.size()) return nullptr;
    return variables_[static_cast<std::size_t>(indice)].get();
}

void VariableSet::ImpostaDouble(const char* nome, double valore) {
    if (!nome) return;
    try {
        setNumber(nome, valore);
    } catch (...) {
        // The interface has no way to report a failure; the set is left as it was.
    }
}

void VariableSet::ImpostaStringa(const char* nome, const char* valore) {
    if (!nome) return;
    try {
        setText(nome, valore ? std::string_view(valore) : std::string_view());
    } catch (...) {
        // The interface has no way to report a failure; the set is left as it was.
    }
}

void VariableSet::SvuotaVariabili() {
    index_.clear();
    variables_.clear();
}

Variable* VariableSet::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : variables_[it->second].get();
}

Variable& VariableSet::findOrCreate(std::string_view name) {
    if (Variable* existing = find(name)) return *existing;
    auto variable = std::make_unique<Variable>(std::string(name));
    if (variables_.size() == variables_.capacity())
        variables_.reserve(variables_.empty() ? 128 : 2 * variables_.size());
    index_.emplace(variable->name(), variables_.size());
    variables_.push_back(std::move(variable)); // cannot throw after the reserve
    return *variables_.back();
}

void VariableSet::setNumber(std::string_view name, double value) {
    findOrCreate(name).setNumber(value);
}

void VariableSet::setText(std::string_view name, std::string_view value) {
    findOrCreate(name).setText(value);
}

} // namespace interpreter
