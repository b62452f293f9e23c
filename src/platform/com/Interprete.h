#pragma once
// The binary interface between the library and the expression interpreter shared object
// (Interprete.so). Both sides include this header; nothing else is shared between them.
//
// Layout: COM-style interfaces as abstract classes without virtual destructors. Under the
// Itanium C++ ABI the three IUnknown slots come first (0 QueryInterface, 1 AddRef, 2 Release)
// and the own methods follow in declaration order, so every method below sits at the slot
// written next to it. Slots the library never calls are kept as placeholders (ReservedN)
// so that the used ones land at their fixed positions; the interpreter answers E_NOTIMPL
// there. Do not add, remove or reorder methods: the slot numbers are the contract.
//
// Values: texts are zero-terminated UTF-8, numbers IEEE doubles, counts, indexes, ids,
// results and versions 32-bit signed integers. A negative result means failure.
//
// Texts returned by the interpreter (names, values, error texts) are owned by the object
// that returned them and stay valid until that object changes the text (the variable is
// written, the set is emptied or released, the evaluator runs again or is released).
// Callers copy them at once.
//
// Ownership of the objects made by get_InstanceByName: the returned pointer carries NO
// reference of its own (its reference count is 0). The caller takes ownership with AddRef
// before any other use and gives it up with Release; the last Release frees the object.
// This is what the library does: it adds one reference when it stores the object and
// releases that one when the formula context goes away, and it never releases the pointer
// the export returned. An object that is never AddRef'd is never freed.
//
// Variable handles (VariabileInterprete) belong to their variable set: AddRef and Release
// on a handle do nothing, and a handle stays valid until its set is emptied or released.
//
// The callback (IKeloCallBack) is implemented by the library and lent to one evaluation:
// the interpreter neither adds nor releases references on it and does not keep it after
// ValutaEspressione returns.
#include "platform/com/ComBase.h"

#include <cstdint>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

// Implemented by the library: moves through an exploded bill of materials while a script
// runs. Each move takes an id and returns the id reached, or -1 when there is none; a
// successful move writes the reached node's or operation's variables into the variable
// set of the running evaluation.
struct IKeloCallBack : IUnknown {
    virtual std::int32_t GetVersione() = 0;                                          // 3
    virtual std::int32_t DammiPrimoFiglio(std::int32_t idNodo) = 0;                  // 4
    virtual std::int32_t DammiNodoSuccessivo(std::int32_t idNodo) = 0;               // 5
    virtual std::int32_t DammiNodoPadre(std::int32_t idNodo) = 0;                    // 6
    virtual std::int32_t DammiPrimaLavorazione(std::int32_t idNodo) = 0;             // 7
    virtual std::int32_t DammiLavorazioneSuccessiva(std::int32_t idLavorazione) = 0; // 8
};

// Types answered by VariabileInterprete::GetTipo.
constexpr std::int32_t kTipoVariabileNumero = 0;
constexpr std::int32_t kTipoVariabileTesto = 1;

// One variable of a set: a name and a number or text value.
struct VariabileInterprete : IUnknown {
    virtual HRESULT Reserved3() = 0;                           // 3
    virtual const char* GetNome() = 0;                         // 4
    virtual HRESULT Reserved5() = 0;                           // 5
    virtual std::int32_t GetTipo() = 0;                        // 6: 0 number, 1 text
    virtual HRESULT Reserved7() = 0;                           // 7
    virtual HRESULT Reserved8() = 0;                           // 8
    virtual const char* GetValoreStringa() = 0;                // 9
    virtual double GetValoreDouble() = 0;                      // 10
    virtual HRESULT Reserved11() = 0;                          // 11
    virtual void ImpostaValoreStringa(const char* valore) = 0; // 12
};

// A set of named variables in creation order.
struct IVariabili : IUnknown {
    virtual HRESULT Reserved3() = 0;                                       // 3
    virtual std::int32_t GetNumeroVariabili() = 0;                         // 4
    virtual VariabileInterprete* GetVariabile(std::int32_t indice) = 0;    // 5
    virtual HRESULT Reserved6() = 0;                                       // 6
    virtual void ImpostaDouble(const char* nome, double valore) = 0;       // 7
    virtual void ImpostaStringa(const char* nome, const char* valore) = 0; // 8
    virtual HRESULT Reserved9() = 0;                                       // 9
    virtual HRESULT Reserved10() = 0;                                      // 10
    virtual void SvuotaVariabili() = 0;                                    // 11
};

// The evaluator of interpreter versions below 2 (no callback).
struct IValutatore : IUnknown {
    virtual std::int32_t GetVersione() = 0;                                                 // 3
    virtual std::int32_t ValutaEspressione(const char* formula, IVariabili* variabili) = 0; // 4
    virtual HRESULT Reserved5() = 0;                                                        // 5
    virtual HRESULT Reserved6() = 0;                                                        // 6
    virtual const char* GetTestoErrore() = 0;                                               // 7
};

// The evaluator from version 2 on: ValutaEspressione also takes the callback (or null).
struct IValutatore2 : IUnknown {
    virtual std::int32_t GetVersione() = 0; // 3
    virtual std::int32_t ValutaEspressione(const char* formula, IVariabili* variabili,
                                           IKeloCallBack* callback) = 0; // 4
    virtual HRESULT Reserved5() = 0;                                     // 5
    virtual HRESULT Reserved6() = 0;                                     // 6
    virtual const char* GetTestoErrore() = 0;                            // 7
};

// Kinds answered by IFormulaResult::GetResultKind.
constexpr std::int32_t kResultNone = 0;   // the formula gave "ret" no value (it returned nil)
constexpr std::int32_t kResultNumber = 1; // a number
constexpr std::int32_t kResultText = 2;   // a text
constexpr std::int32_t kResultTruth = 3;  // a truth value (kept in "ret" as 1 or 0)

// Answered by the evaluators of this project's interpreter, on QueryInterface with
// IID_IFormulaResult (an evaluator made elsewhere answers E_NOINTERFACE: its results are
// numbers and texts as "ret" holds them): what the last successful evaluation gave "ret",
// returned by the formula or assigned by its script (the last of those).
struct IFormulaResult : IUnknown {
    virtual std::int32_t GetResultKind() = 0; // 3
};
// {3B0E6F52-8C1D-4A7E-B5D2-61F4C9A8E017}
inline constexpr IID IID_IFormulaResult = {
    0x3B0E6F52, 0x8C1D, 0x4A7E, {0xB5, 0xD2, 0x61, 0xF4, 0xC9, 0xA8, 0xE0, 0x17}};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// The interpreter's export, found with dlsym under kGetInstanceByNameSymbol:
//     extern "C" HRESULT get_InstanceByName(const char* name, void** instance);
// "IValutatore" gives a new evaluator (laid out as IValutatore2), "IVariabili" a new empty
// variable set; any other name fails with a negative result and *instance set to null.
// The returned object has reference count 0 (see above). Only the type is declared here:
// the library exports a function of the same name itself, so it must reach the
// interpreter's one through the loaded handle, never by linking.
using GetInstanceByNameFunction = HRESULT(const char* name, void** instance);
inline constexpr const char* kGetInstanceByNameSymbol = "get_InstanceByName";

// The interpreter version from which IValutatore2 and the callback are available.
constexpr std::int32_t kVersioneInterpreteConCallback = 2;
