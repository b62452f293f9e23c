#pragma once
// The readers of script variables: the variables with their contexts (Tw9VariabiliScriptDA)
// and the call of an installation's context procedure (TW9StoreContestoDA).
#include "core/FieldLayout.h"
#include "core/TObjectW9.h"
#include "core/TQueryW9.h"
#include "core/TStoredProcW9.h"

#include <initializer_list>
#include <string>

// The columns of the script variables with their contexts.
#define VARIABILI_SCRIPT_COLUMNS(X)                                                                          \
    X(S, c_variabile)                                                                                        \
    X(S, stored_variabili)                                                                                   \
    X(S, formula)                                                                                            \
    X(S, ds_variabile)                                                                                       \
    X(I, fg_tipo)                                                                                            \
    X(S, valore_default)                                                                                     \
    X(I, fg_contesto)                                                                                        \
    X(S, c_tabella)

class Tw9VariabiliScriptBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;

    KL_FIELD_LAYOUT(VARIABILI_SCRIPT_COLUMNS)
};

class Tw9VariabiliScriptDA : public Tw9VariabiliScriptBE {
public:
    explicit Tw9VariabiliScriptDA(KLDatabase* PConnessionePrimaria)
        : Tw9VariabiliScriptBE(PConnessionePrimaria) {}
    TQueryW9& Query() { return FQuery; }
    // The variables not cancelled, one row per context row, ordered by variable code; only
    // the rows of destination Pfg_destinazione and of context kind Pfg_contesto (-1: any).
    // The caller opens the query.
    void LoadDati(int Pfg_destinazione, int Pfg_contesto);

private:
    TQueryW9 FQuery;
};

// The call of one context procedure, named by the installation. The name goes into the
// call text as it stands, so it must be a plain procedure name (IsValidProcedureName):
// anything else raises before anything is sent. The call text is made at the first load
// and kept; every load sets the inputs and opens the procedure again.
class TW9StoreContestoDA : public TObjectW9MT {
public:
    explicit TW9StoreContestoDA(KLDatabase* PConnessionePrimaria) : TObjectW9MT(PConnessionePrimaria) {}
    TStoredProcW9& Query() { return FQuery; }
    // "{:RETURN_VALUE = CALL name (:c_magazzino, :c_articolo, :c_scheda)}", closing the
    // procedure first.
    void LoadDatiArticolo(const std::string& Pstore_name, const std::string& Pc_magazzino,
                          const std::string& Pc_articolo, const std::string& Pc_scheda);
    // "{:RETURN_VALUE = CALL name (:c_articolo, :chiave)}", closing the procedure first.
    void LoadDatiArticoloTabella(const std::string& Pstore_name, const std::string& Pc_articolo,
                                 const std::string& Pchiave);

private:
    // On the first call: the procedure name, the connection, the call text with its
    // parameters (RETURN_VALUE an integer result, PIngressi text inputs).
    void Prepara(const std::string& Pstore_name, const std::string& PParametri,
                 std::initializer_list<const char*> PIngressi);

    TStoredProcW9 FQuery;
};
