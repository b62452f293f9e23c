#pragma once
// The two relations between variant values that rules on a technical sheet need: the
// values a technical value stands for (and, the other way, the technical values of a
// value), and the non-significant value a variant grid gives a significant value through
// its value lists. Each data-access class owns a query on the primary connection given to
// it; a load appends its text, creates the typed fields and sets the parameters; the caller
// opens and reads the query. An object serves one load.
#include "core/FieldLayout.h"
#include "core/TObjectW9.h"
#include "core/TQueryW9.h"

#include <string>

// The columns of the technical-value relation.
#define VALORE_TECNICO_COLUMNS(X)                                                                            \
    X(S, c_gruppo_categoria)                                                                                 \
    X(S, c_valore)                                                                                           \
    X(I, fg_significativo)

class TGValoreTecnicoBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;

    KL_FIELD_LAYOUT(VALORE_TECNICO_COLUMNS)
};

class TGValoreTecnicoDA : public TGValoreTecnicoBE {
public:
    explicit TGValoreTecnicoDA(KLDatabase* PConnessionePrimaria);
    TQueryW9& Query() { return FQuery; }
    // The values the technical value (Pc_gruppo_categoria, Pc_valore) covers, each with the
    // fg_significativo of its own value row.
    void LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore);
    // The technical values that cover the value (Pc_gruppo_categoria, Pc_valore), as group
    // and value, each with the fg_significativo of the technical value's row.
    void LoadDatiDaValore(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore);

private:
    TQueryW9 FQuery;
};

// The column of the non-significant values.
#define VARIANTE_SIGNIFICATIVA_COLUMNS(X) X(S, c_valore)

class TGVarianteSignificativaBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;

    KL_FIELD_LAYOUT(VARIANTE_SIGNIFICATIVA_COLUMNS)
};

class TGVarianteSignificativaDA : public TGVarianteSignificativaBE {
public:
    explicit TGVarianteSignificativaDA(KLDatabase* PConnessionePrimaria);
    TQueryW9& Query() { return FQuery; }
    // The grid values whose value list holds Pc_valore, for that grid, family, model and
    // category (each a non-significant value of Pc_valore).
    void LoadDati(const std::string& Pc_griglia_varianti, const std::string& Pc_famiglia,
                  const std::string& Pc_modello, const std::string& Pc_valore,
                  const std::string& Pc_categoria);

private:
    TQueryW9 FQuery;
};
