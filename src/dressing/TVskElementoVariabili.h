#pragma once
// The element variables: named text values with a type, which rule conditions test. A
// configured element, a set-up header or a root object holds one set; the dressing keeps its
// own copy. Variables are kept by name (exact, case-sensitive) and in the order they were
// added.
//
// Argument order: AddVariabile and SetVariabile take the type before the context
// (Pc_variabile, Pn_valore, Pfg_tipo, Pfg_contesto). Callers that hold (context, type) must
// pass them swapped: a swap turns every typed comparison into a text comparison.
#include "core/TObjectW9.h"
#include "platform/rtl/ObjectDictionary.h"

#include <cstdint>
#include <string>
#include <vector>

class TVskVariabile : public TObjectW9 {
public:
    TVskVariabile(std::string Pc_variabile, std::string Pn_valore, int32_t Pfg_tipo, int32_t Pfg_contesto);

    const std::string& c_variabile() const { return Fc_variabile; }
    const std::string& n_valore() const { return Fn_valore; }
    // A plain store: fg_modificata is not changed.
    void Setn_valore(const std::string& Value) { Fn_valore = Value; }
    // 1 integer, 2 floating-point number, 4 date; any other value: text.
    int32_t fg_tipo() const { return Ffg_tipo; }
    int32_t fg_contesto() const { return Ffg_contesto; }
    bool fg_modificata() const { return Ffg_modificata; }
    void Setfg_modificata(bool Value) { Ffg_modificata = Value; }

private:
    std::string Fc_variabile;
    std::string Fn_valore;
    int32_t Ffg_tipo;
    int32_t Ffg_contesto;
    bool Ffg_modificata = false;
};

// The variables of a set in the order they were added (they belong to the set).
class TVskListaVariabili {
public:
    int Count() const { return static_cast<int>(FVariabili.size()); }
    // The variable at a 0-based position; rtl::EListError outside.
    TVskVariabile* Items(int Pn_idx) const;
    std::vector<TVskVariabile*>::const_iterator begin() const { return FVariabili.begin(); }
    std::vector<TVskVariabile*>::const_iterator end() const { return FVariabili.end(); }

private:
    friend class TVskElementoVariabili;
    std::vector<TVskVariabile*> FVariabili;
};

class TVskElementoVariabili : public TObjectW9 {
public:
    TVskElementoVariabili() = default;
    TVskElementoVariabili(const TVskElementoVariabili&) = delete;
    TVskElementoVariabili& operator=(const TVskElementoVariabili&) = delete;

    // Adds a variable and returns it; a name already present raises rtl::EListError and
    // changes nothing.
    TVskVariabile* AddVariabile(const std::string& Pc_variabile, const std::string& Pn_valore,
                                int32_t Pfg_tipo, int32_t Pfg_contesto);
    // Sets the value of the variable of that name (its type and context stay), or adds it.
    TVskVariabile* SetVariabile(const std::string& Pc_variabile, const std::string& Pn_valore,
                                int32_t Pfg_tipo, int32_t Pfg_contesto);
    // Frees every variable.
    void Clear();
    // "Var:" + name + " Val:" + value of every variable, in the order they were added.
    std::string Firma() const;

    // The variable of that name, or null.
    TVskVariabile* Variabile(const std::string& Pc_variabile) const;
    const TVskListaVariabili& ListavariabiliOBJ() const { return FLista; }

private:
    rtl::ObjectDictionary<std::string, TVskVariabile> FVariabili{rtl::doOwnsValues};
    TVskListaVariabili FLista;
};
