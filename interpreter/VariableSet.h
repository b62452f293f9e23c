#pragma once
// The variable set of the interpreter (IVariabili): named number and text variables kept
// in creation order, found by name through a hash index. Names are case-sensitive and may
// be any text.
#include "platform/com/Interprete.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace interpreter {

// A private identifier through which the evaluator reaches the implementation behind an
// IVariabili pointer; only sets made by this interpreter answer it.
// {6E1B3C1A-42D7-4C55-9F0E-8A2F5B7C9D31}
inline constexpr IID IID_VariableSetImplementation = {
    0x6E1B3C1A, 0x42D7, 0x4C55, {0x9F, 0x0E, 0x8A, 0x2F, 0x5B, 0x7C, 0x9D, 0x31}};

// One variable. A number variable also answers its value as text (the 15-significant-digit
// general form with "."), a text variable its value as a number (the whole text, blanks
// around it allowed, read as a decimal number with "."; 0 when it is not one).
class Variable final : public VariabileInterprete {
public:
    explicit Variable(std::string name) : name_(std::move(name)) {}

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
    void ImpostaValoreStringa(const char* valore) override;

    const std::string& name() const { return name_; }
    bool isText() const { return isText_; }
    double number() const { return number_; }
    const std::string& text() const { return text_; }
    void setNumber(double value);
    void setText(std::string_view value);

private:
    std::string name_;
    bool isText_ = false;
    double number_ = 0.0;
    std::string text_; // the text value, or the cached text form of the number
    bool textCurrent_ = false;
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
    // the variable at the end when the name is new and may throw std::bad_alloc.
    Variable* find(std::string_view name) const;
    void setNumber(std::string_view name, double value);
    void setText(std::string_view name, std::string_view value);

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    Variable& findOrCreate(std::string_view name);

    std::atomic<ULONG> references_{0};
    std::vector<std::unique_ptr<Variable>> variables_;
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
};

} // namespace interpreter
