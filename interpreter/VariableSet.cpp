#include "VariableSet.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>

namespace interpreter {

namespace {

// Names are short: compared in place rather than through a library call.
bool sameName(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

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
        if (owner_) owner_->setText(*this, valore ? std::string_view(valore) : std::string_view());
    } catch (...) {
        // The interface has no way to report a failure; the variable keeps its old value.
    }
}

void Variable::setNumber(double value) {
    isText_ = false;
    number_ = value;
    textCurrent_ = false;
    releaseRoom();
}

void Variable::setText(std::string_view value) {
    if (text_.capacity() > kKeptRoom && value.size() <= kKeptRoom) releaseRoom();
    text_.assign(value.data(), value.size());
    isText_ = true;
    number_ = 0.0;
}

void Variable::releaseRoom() {
    // A large text's room is not kept for texts of the usual size.
    if (text_.capacity() > kKeptRoom) std::string().swap(text_);
}

void Variable::reset(std::string_view name, std::size_t hash) {
    if (name_.capacity() > kKeptRoom && name.size() <= kKeptRoom) std::string().swap(name_);
    name_.assign(name.data(), name.size());
    hash_ = hash;
    resetValue();
}

void Variable::resetValue() {
    // The text keeps its room (unless large) for the next text this object holds.
    isText_ = false;
    number_ = 0.0;
    textCurrent_ = false;
    releaseRoom();
}

std::uint64_t VariableSet::nextId() {
    static std::atomic<std::uint64_t> ids{0};
    return ids.fetch_add(1, std::memory_order_relaxed) + 1;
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
    return static_cast<std::int32_t>(count_);
}

VariabileInterprete* VariableSet::GetVariabile(std::int32_t indice) {
    if (indice < 0 || static_cast<std::size_t>(indice) >= count_) return nullptr;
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
    if (mostBytes_ > Variable::kKeptRoom * 64) {
        // Large texts were written in this fill: give their room back now rather than when
        // each variable object is used again.
        for (std::size_t i = 0; i < count_; ++i)
            variables_[i]->releaseRoom();
    }
    bytes_ = 0;
    mostBytes_ = 0;
    if (count_ > 0) previousCount_ = count_; // an empty set keeps the names of its last fill
    repeating_ = true;
    count_ = 0;
    if (variables_.size() > kKeptOnEmpty) {
        previousCount_ = 0;
        // An unusually large fill: give its room back instead of keeping it for good.
        variables_.resize(kKeptOnEmpty);
        variables_.shrink_to_fit();
        std::vector<Slot>().swap(slots_);
        generation_ = 1;
        return;
    }
    if (++generation_ == 0) {
        // After 2^32 emptyings the generations start again from a clean table.
        for (Slot& slot : slots_)
            slot.generation = 0;
        generation_ = 1;
    }
}

Variable* VariableSet::find(std::string_view name) const {
    return find(name, hashOf(name));
}

Variable* VariableSet::findAndHint(std::string_view name, std::uint32_t& hint) const {
    const std::size_t index = indexOf(name, hashOf(name));
    if (index == kAbsent) return nullptr;
    hint = static_cast<std::uint32_t>(index);
    return variables_[index].get();
}

Variable* VariableSet::find(std::string_view name, std::size_t hash) const {
    const std::size_t index = indexOf(name, hash);
    return index == kAbsent ? nullptr : variables_[index].get();
}

std::size_t VariableSet::indexOf(std::string_view name, std::size_t hash) const {
    if (slots_.empty()) return kAbsent;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.generation != generation_) return kAbsent;
        if (slot.hash == hash && sameName(variables_[slot.index]->name(), name)) return slot.index;
    }
}

// Doubles the index (256 slots at first) and enters the set's variables again.
void VariableSet::growIndex() {
    std::vector<Slot> grown(slots_.empty() ? 256 : 2 * slots_.size());
    const std::size_t mask = grown.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.generation != generation_) continue;
        std::size_t i = slot.hash & mask;
        while (grown[i].generation == generation_)
            i = (i + 1) & mask;
        grown[i] = slot;
    }
    slots_.swap(grown);
}

void VariableSet::addToIndex(std::size_t hash, std::size_t index) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].generation == generation_)
        i = (i + 1) & mask;
    slots_[i] = Slot{hash, static_cast<std::uint32_t>(index), generation_};
}

void VariableSet::checkBytes(std::size_t added, std::size_t released) const {
    const std::size_t kept = bytes_ - released;
    if (added > kByteLimit - kept)
        throw std::length_error("the variable set may hold at most " + std::to_string(kByteLimit >> 20) +
                                " MiB of names and texts");
}

Variable& VariableSet::findOrCreate(std::string_view name) {
    // Everything that may throw comes before the variable joins the set.
    if (repeating_ && count_ < previousCount_) {
        Variable& again = *variables_[count_];
        if (sameName(again.name(), name)) {
            checkBytes(name.size(), 0);
            if (2 * (count_ + 1) > slots_.size()) growIndex();
            again.resetValue();
            stamp(again);
            addToIndex(again.hash(), count_);
            ++count_;
            bytes_ += name.size();
            return again;
        }
    }
    repeating_ = false;
    const std::size_t hash = hashOf(name);
    if (Variable* existing = find(name, hash)) return *existing;
    if (count_ >= kVariableLimit)
        throw std::length_error("the variable set may hold at most " + std::to_string(kVariableLimit) +
                                " variables");
    checkBytes(name.size(), 0);
    if (2 * (count_ + 1) > slots_.size()) growIndex();
    if (count_ == variables_.size()) variables_.push_back(std::make_unique<Variable>());
    Variable& variable = *variables_[count_];
    variable.reset(name, hash);
    stamp(variable);
    variable.owner_ = this;
    addToIndex(hash, count_);
    ++count_;
    bytes_ += name.size();
    return variable;
}

void VariableSet::setNumber(std::string_view name, double value) {
    // The usual refill, the next name of the previous fill again: what findOrCreate and the
    // write do, at once (a number adds only its name's bytes).
    if (repeating_ && count_ < previousCount_ && name.size() <= kByteLimit - bytes_ &&
        2 * (count_ + 1) <= slots_.size()) {
        Variable& again = *variables_[count_];
        if (sameName(again.name(), name)) {
            again.setNumber(value);
            stamp(again);
            addToIndex(again.hash(), count_);
            ++count_;
            bytes_ += name.size();
            return;
        }
    }
    setNumber(findOrCreate(name), value);
}

void VariableSet::setNumber(Variable& variable, double value) {
    bytes_ -= variable.bytes() - variable.name().size();
    variable.setNumber(value);
    stamp(variable);
}

void VariableSet::setText(std::string_view name, std::string_view value) {
    if (value.size() > kByteLimit - bytes_ || name.size() > kByteLimit - bytes_ - value.size()) {
        // It may not fit: refuse it before a new variable joins the set.
        const Variable* existing = find(name);
        checkBytes(value.size() + (existing ? 0 : name.size()),
                   existing ? existing->bytes() - name.size() : 0);
    }
    setText(findOrCreate(name), value);
}

void VariableSet::setText(Variable& variable, std::string_view value) {
    const std::size_t held = variable.bytes() - variable.name().size();
    checkBytes(value.size(), held);
    variable.setText(value);
    stamp(variable);
    bytes_ = bytes_ - held + value.size();
    if (bytes_ > mostBytes_) mostBytes_ = bytes_;
}

} // namespace interpreter
