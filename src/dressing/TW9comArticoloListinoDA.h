#pragma once
// The configurator's catalogue questions about price lists: the articles of a price list with
// the family and model of each head row, the families and models of a variant grid, and the
// family/model rows of a price list's rules. Each data-access class owns a query; a load sets
// the primary connection, appends its text, creates the typed fields of its layout class and
// sets the parameters; the caller opens and reads the query. An object serves one load.
#include "core/FieldLayout.h"
#include "core/TObjectW9.h"
#include "core/TQueryW9.h"

#include <string>

// The columns of the price list's head rows with their articles; the article's descriptions
// are wide text in a dealer database.
#define ARTICOLO_LISTINO_COLUMNS(X)                                                                          \
    X(S, c_articolo)                                                                                         \
    X(DS, ds_estesa)                                                                                         \
    X(DS, ds_aggiuntiva)                                                                                     \
    X(S, c_famiglia)                                                                                         \
    X(S, c_modello)                                                                                          \
    X(I, fg_fuori_linea_commerciale)                                                                         \
    X(D, dt_fuori_linea)                                                                                     \
    X(D, dt_in_linea)                                                                                        \
    X(I, annullato)                                                                                          \
    X(S, c_griglia_varianti)                                                                                 \
    X(I, fg_costruzione_griglia)                                                                             \
    X(I, fg_in_catalogo)                                                                                     \
    X(I, n_inc_esc_fam_mod)

class TW9comArticoloListinoBE : public TObjectW9MTest {
public:
    using TObjectW9MTest::TObjectW9MTest;

    KL_FIELD_LAYOUT_DEALER(ARTICOLO_LISTINO_COLUMNS)
};

class TW9comArticoloListinoDA : public TW9comArticoloListinoBE {
public:
    explicit TW9comArticoloListinoDA(TKLGestoreConnessioni* PGestoreConnessioni);
    TQueryW9& Query() { return FQuery; }
    // The head rows of the price list with their articles, ordered by article, model, family.
    void LoadDati(const std::string& Pc_listino);
    // The same for one article.
    void LoadDatiArticolo(const std::string& Pc_listino, const std::string& Pc_articolo);

private:
    void Prepara(const char* PTesto);
    TQueryW9 FQuery;
};

// The columns of the families and models of a grid.
#define MODELLO_ARTICOLO_COLUMNS(X)                                                                          \
    X(S, c_famiglia)                                                                                         \
    X(S, c_modello)

class TW9comModelloArticoloBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;

    KL_FIELD_LAYOUT(MODELLO_ARTICOLO_COLUMNS)
};

class TW9comModelloArticoloDA : public TW9comModelloArticoloBE {
public:
    explicit TW9comModelloArticoloDA(KLDatabase* PConnessionePrimaria);
    TQueryW9& Query() { return FQuery; }
    // The families and models of the grid, ordered by model and family.
    void LoadDati(const std::string& Pc_griglia_varianti);

private:
    TQueryW9 FQuery;
};

// The columns of the family/model rows of a price list.
#define LISTINO_REGOLA_COLUMNS(X)                                                                            \
    X(I, n_inc_esc_fam_mod)                                                                                  \
    X(S, c_famiglia)                                                                                         \
    X(S, c_modello)                                                                                          \
    X(I, fg_fuori_linea_commerciale)                                                                         \
    X(D, dt_fuori_linea)                                                                                     \
    X(D, dt_in_linea)                                                                                        \
    X(I, fg_in_catalogo)

class TW9comListinoRegolaBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;

    KL_FIELD_LAYOUT(LISTINO_REGOLA_COLUMNS)
};

class TW9comListinoRegolaDA : public TW9comListinoRegolaBE {
public:
    explicit TW9comListinoRegolaDA(KLDatabase* PConnessionePrimaria);
    TQueryW9& Query() { return FQuery; }
    // The family/model rows of every rule number a head row of the price list names,
    // ordered by number, model and family.
    void LoadDati(const std::string& Pc_listino);

private:
    TQueryW9 FQuery;
};
