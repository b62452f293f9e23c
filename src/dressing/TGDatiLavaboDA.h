#pragma once
// The data attached to a value that the configurator hub hands to design programs: a sink with
// its cut-out shape, the sink's positions, the handle's shape per step value and its positions,
// and a cooktop with its hood preparation. Each class owns a query; LoadDati sets the primary
// connection, appends the text and sets group and value; the caller opens the query and reads
// the columns by name. An object serves one load.
#include "core/TObjectW9.h"
#include "core/TQueryW9.h"

#include <string>

// What the five readers share: the query and its load.
class TGDatiValoreQuery : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;
    TQueryW9& Query() { return FQuery; }

protected:
    void Carica(const char* PTesto, const std::string& Pc_gruppo_categoria, const std::string& Pc_valore);
    TQueryW9 FQuery;
};

// The sink of the value, with the columns of its cut-out shape (null without a shape).
class TGDatiLavaboDA : public TGDatiValoreQuery {
public:
    using TGDatiValoreQuery::TGDatiValoreQuery;
    void LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore);
};

// The positions of the sink of the value, one row per rule and key.
class TGDatiLavaboPosDA : public TGDatiValoreQuery {
public:
    using TGDatiValoreQuery::TGDatiValoreQuery;
    void LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore);
};

// The shapes of the handle of the value per step value, by descending step and key.
class TGDatiManigliaDA : public TGDatiValoreQuery {
public:
    using TGDatiValoreQuery::TGDatiValoreQuery;
    void LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore);
};

// The positions of the handle of the value: rows of model group "*" with their own family and
// model, rows of a model group once per model of the group with the model's family; by
// descending order, family, model, orientation, position, root and key.
class TGDatiManigliaPosDA : public TGDatiValoreQuery {
public:
    using TGDatiValoreQuery::TGDatiValoreQuery;
    void LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore);
};

// The cooktop of the value, with the description of its hood preparation.
class TGDatiPianoCotturaDA : public TGDatiValoreQuery {
public:
    using TGDatiValoreQuery::TGDatiValoreQuery;
    void LoadDati(const std::string& Pc_gruppo_categoria, const std::string& Pc_valore);
};
