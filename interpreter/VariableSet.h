#pragma once
// The variable set of the interpreter (IVariabili): named number and text variables kept
// in creation order, found by name through a hash index. Names are case-sensitive and may
// be any text.
//
// The library empties and refills a set before most evaluations, with mostly the same
// names in the same order. Emptying therefore keeps the variable objects (and the room
// their names and texts took) and the index table for the next fill: a refill with names
// of the usual length allocates nothing, and while a refill repeats the names of the
// previous fill in order, each name is taken over with its hash without being looked up.
// What an unusually large fill left behind is given back when the set is emptied.
//
// A set is bounded like the sandbox's memory: at most kVariableLimit variables, and their
// names and texts together at most kByteLimit bytes. A write that would go beyond either
// throws std::length_error with a text that says which, and changes nothing.
#include "platform/com/Interprete.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace interpreter {

// A private identifier through which the evaluator reaches the implementation behind an
// IVariabili pointer; only sets made by this interpreter answer it.
// {6E1B3C1A-42D7-4C55-9F0E-8A2F5B7C9D31}
inline constexpr IID IID_VariableSetImplementation = {
    0x6E1B3C1A, 0x42D7, 0x4C55, {0x9F, 0x0E, 0x8A, 0x2F, 0x5B, 0x7C, 0x9D, 0x31}};

class VariableSet;

// One variable. A number variable also answers its value as text (the 15-significant-digit
// general form with "."), a text variable its value as a number (the whole text, blanks
// around it allowed, read as a decimal number with "."; 0 when it is not one).
class Variable final : public VariabileInterprete {
public:
    // The room a variable keeps for its next text once it holds a shorter one or none.
    static constexpr std::size_t kKeptRoom = 4096;

    Variable() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT Reserved3() override { return E_NOTIMPL; }
    const char* GetNome() override { return name_.c_str(); }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    std::int32_t GetTipo() override { return isText_ ? kTipoVariabileTesto : kTipoVariabileNumero; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    const char* GetValoreStringa() override;
    double GetValoreDouble() override;
    HRESULT Reserved11() override { return E_NOTIMPL; }
    // Writes through the set, within its bounds; a text beyond them leaves the value as it was.
    void ImpostaValoreStringa(const char* valore) override;

    const std::string& name() const { return name_; }
    bool isText() const { return isText_; }
    double number() const { return number_; }
    const std::string& text() const { return text_; }
    // The bytes this variable counts against its set's bound: its name and its text.
    std::size_t bytes() const { return name_.size() + (isText_ ? text_.size() : 0); }
    std::size_t hash() const { return hash_; }
    // Which write of its set gave this variable its name and value (VariableSet::writes): the
    // same number means the same value.
    std::uint64_t version() const { return version_; }

private:
    friend class VariableSet; // the set writes its variables, keeping its count of their bytes

    void setNumber(double value);
    void setText(std::string_view value);
    // Makes this object the new number variable name = 0 (reusing it from an emptied set),
    // with hash the hash of the name. May throw std::bad_alloc, leaving the object unnamed.
    void reset(std::string_view name, std::size_t hash);
    // The same keeping the name (and its hash).
    void resetValue();
    // Gives back the room of a large text this variable no longer holds.
    void releaseRoom();

    VariableSet* owner_ = nullptr;
    std::string name_;
    std::size_t hash_ = 0;
    bool isText_ = false;
    double number_ = 0.0;
    std::string text_; // the text value, or the cached text form of the number
    bool textCurrent_ = false;
    std::uint64_t version_ = 0;
};

class VariableSet final : public IVariabili {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Reserved3() override { return E_NOTIMPL; }
    std::int32_t GetNumeroVariabili() override;
    VariabileInterprete* GetVariabile(std::int32_t indice) override;
    HRESULT Reserved6() override { return E_NOTIMPL; }
    void ImpostaDouble(const char* nome, double valore) override;
    void ImpostaStringa(const char* nome, const char* valore) override;
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    void SvuotaVariabili() override;

    // The implementation behind an IVariabili of this interpreter, or null for a set made
    // elsewhere. Adds no reference.
    static VariableSet* From(IVariabili* variables);

    // Lookup and writes used by the evaluator. find does not allocate; the writes create
    // the variable at the end when the name is new and may throw std::bad_alloc, leaving
    // the set as it was. Going beyond kVariableLimit or kByteLimit throws std::length_error.
    Variable* find(std::string_view name) const;
    // The same, looked for first at position hint (where the name was found before: a refill
    // repeats the names in the same order); hint is set to where it was found. Does not allocate.
    Variable* find(std::string_view name, std::uint32_t& hint) const {
        if (hint < count_) {
            Variable* variable = variables_[hint].get();
            const std::string& held = variable->name();
            if (held.size() == name.size() &&
                std::char_traits<char>::compare(held.data(), name.data(), name.size()) == 0)
                return variable;
        }
        return findAndHint(name, hint);
    }
    // Writes a number into a variable of this set (nothing to refuse: a number takes no room).
    void setNumber(Variable& variable, double value);
    void setNumber(std::string_view name, double value);
    void setText(std::string_view name, std::string_view value);
    // Writes the text of a variable of this set, within the set's bounds.
    void setText(Variable& variable, std::string_view value);

    // A number no other set of the process has.
    std::uint64_t id() const { return id_; }

    // Most variables a set holds (a runaway formula creating names in a loop stops there).
    static constexpr std::size_t kVariableLimit = 100'000;
    // Most bytes the names and texts of a set's variables take together: the memory a
    // formula's sandbox may use, so a formula cannot park more outside it than inside.
    static constexpr std::size_t kByteLimit = std::size_t{64} << 20;
    // Variable objects an emptied set keeps for its next fill; more are freed.
    static constexpr std::size_t kKeptOnEmpty = 4096;

private:
    // A slot of the open-addressing index: the variable at index when generation is the
    // set's current one, else empty. Emptying the set moves to the next generation, which
    // empties every slot at once.
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t index = 0;
        std::uint32_t generation = 0;
    };
    // FNV-1a, its high bits folded into the low ones the index uses.
    static std::size_t hashOf(std::string_view name) {
        std::uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : name)
            hash = (hash ^ c) * 1099511628211ull;
        return static_cast<std::size_t>(hash ^ (hash >> 29));
    }
    Variable* find(std::string_view name, std::size_t hash) const;
    Variable* findAndHint(std::string_view name, std::uint32_t& hint) const;
    // The position of the variable of that name and hash, kAbsent when there is none.
    static constexpr std::size_t kAbsent = ~std::size_t{0};
    std::size_t indexOf(std::string_view name, std::size_t hash) const;
    Variable& findOrCreate(std::string_view name);
    // Throws std::length_error when adding bytes to bytes_ (after removing released)
    // would go beyond kByteLimit.
    void checkBytes(std::size_t added, std::size_t released) const;
    void growIndex();
    void addToIndex(std::size_t hash, std::size_t index);
    // Marks a variable as written now.
    void stamp(Variable& variable) { variable.version_ = ++writes_; }
    static std::uint64_t nextId();

    const std::uint64_t id_ = nextId();
    std::uint64_t writes_ = 0; // the writes of a name or value so far
    std::atomic<ULONG> references_{0};
    std::vector<std::unique_ptr<Variable>> variables_; // [0, count_) are the set's variables
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;     // of the names and texts of [0, count_)
    std::size_t mostBytes_ = 0; // the most bytes_ of this fill, to know when to give room back
    // The previous fill: its variables were [0, previousCount_) and hold its names, all
    // different. While the current fill repeats them in order (repeating_), the name at
    // position count_ of the previous fill cannot be in the set yet.
    std::size_t previousCount_ = 0;
    bool repeating_ = true;
    std::vector<Slot> slots_; // a power of two in size, at most half full
    std::uint32_t generation_ = 1;
};

} // namespace interpreter
