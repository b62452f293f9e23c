#pragma once
// The configurator's catalogue questions about price lists: the articles of a price list with
// the family and model of each head row, the families and models of a variant grid, and the
// family/model rows of a price list's rules. Each data-access class owns a query; a load sets
// the primary connection, appends its text, creates the typed fields of its layout class and
// sets the parameters; the caller opens and reads the query. An object serves one load.
#include "core/TObjectW9.h"
#include "core/TQueryW9.h"
#include "platform/data/Field.h"

#include <string>

class TW9comArticoloListinoBE : public TObjectW9MTest {
public:
    using TObjectW9MTest::TObjectW9MTest;

    data::StringField* c_articolo = nullptr;
    data::StringField* c_famiglia = nullptr;
    data::StringField* c_modello = nullptr;
    data::IntegerField* fg_fuori_linea_commerciale = nullptr;
    data::DateTimeField* dt_fuori_linea = nullptr;
    data::DateTimeField* dt_in_linea = nullptr;
    data::IntegerField* annullato = nullptr;
    data::StringField* c_griglia_varianti = nullptr;
    data::IntegerField* fg_costruzione_griglia = nullptr;
    data::IntegerField* fg_in_catalogo = nullptr;
    data::IntegerField* n_inc_esc_fam_mod = nullptr;

    // The article's descriptions, read from the wide-text fields on a dealer database and
    // from the plain ones otherwise; empty before the fields exist or without a current row.
    std::string ds_estesa() const;
    std::string ds_aggiuntiva() const;

    void CreaFields(data::Dataset* ds);

private:
    data::StringField* Fds_estesa = nullptr;
    data::StringField* Fds_aggiuntiva = nullptr;
    data::WideStringField* FWds_estesa = nullptr;
    data::WideStringField* FWds_aggiuntiva = nullptr;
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

class TW9comModelloArticoloBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;

    data::StringField* c_famiglia = nullptr;
    data::StringField* c_modello = nullptr;

    void CreaFields(data::Dataset* ds);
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

class TW9comListinoRegolaBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;

    data::IntegerField* n_inc_esc_fam_mod = nullptr;
    data::StringField* c_famiglia = nullptr;
    data::StringField* c_modello = nullptr;
    data::IntegerField* fg_fuori_linea_commerciale = nullptr;
    data::DateTimeField* dt_fuori_linea = nullptr;
    data::DateTimeField* dt_in_linea = nullptr;
    data::IntegerField* fg_in_catalogo = nullptr;

    void CreaFields(data::Dataset* ds);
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
