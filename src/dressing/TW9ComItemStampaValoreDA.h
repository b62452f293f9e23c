#pragma once
// Print rules: whether a category, a value or an article is printed on a document and, for
// values, with which text style. The older rules name documents by code (a row found means
// the item is printed); the newer ones are heads with rows per report file, ordered by
// descending kind and priority so that the caller takes the first. Document 99999 stands for
// every document and "*" for any article, family, model, grid, category, group or value.
//
// Each data-access class owns a query; a load sets the primary connection, appends its text,
// creates the typed fields of its layout class and sets the parameters; the caller opens and
// reads the query. An object serves one load.
#include "core/FieldLayout.h"
#include "core/TObjectW9.h"
#include "core/TQueryW9.h"

#include <initializer_list>
#include <string>
#include <utility>

// What every print-rule reader shares: the query and the parameters every text takes.
class TW9ComItemStampaQuery {
public:
    virtual ~TW9ComItemStampaQuery() = default;
    TQueryW9& Query() { return FQuery; }

protected:
    // Sets the connection, appends the text, sets c_neutra "*", c_documento_tutti 99999 and
    // the given text parameters.
    void Prepara(KLDatabase* PConnessione, const std::string& PTesto,
                 std::initializer_list<std::pair<const char*, std::string>> PParametri);
    TQueryW9 FQuery;
};

// ---- older rules, by document code

// The column of the older category rules.
#define ITEM_STAMPA_CATEGORIA_OLD_COLUMNS(X) X(S, c_articolo)

class TW9ComItemStampaCategoriaBEOld : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;
    KL_FIELD_LAYOUT(ITEM_STAMPA_CATEGORIA_OLD_COLUMNS)
};

class TW9ComItemStampaCategoriaDAOld : public TW9ComItemStampaCategoriaBEOld, public TW9ComItemStampaQuery {
public:
    explicit TW9ComItemStampaCategoriaDAOld(KLDatabase* PConnessionePrimaria);
    // The rows of the category for the document (or every document) and the article, its
    // alias or any article.
    void LoadDati(const std::string& Pc_articolo, const std::string& Pc_articolo_alias,
                  const std::string& Pc_categoria, int Pc_documento);
    // The same for a set-up: rows written for any article only.
    void LoadDatiAllestimento(const std::string& Pc_categoria, int Pc_documento);
};

// The column of the older value rules.
#define ITEM_STAMPA_VALORE_OLD_COLUMNS(X) X(S, c_articolo)

class TW9ComItemStampaValoreBEOld : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;
    KL_FIELD_LAYOUT(ITEM_STAMPA_VALORE_OLD_COLUMNS)
};

class TW9ComItemStampaValoreDAOld : public TW9ComItemStampaValoreBEOld, public TW9ComItemStampaQuery {
public:
    explicit TW9ComItemStampaValoreDAOld(KLDatabase* PConnessionePrimaria);
    void LoadDati(const std::string& Pc_articolo, const std::string& Pc_articolo_alias,
                  const std::string& Pc_modello, const std::string& Pc_categoria,
                  const std::string& Pc_gruppo_categoria, const std::string& Pc_valore, int Pc_documento);
    void LoadDatiAllestimento(const std::string& Pc_modello, const std::string& Pc_categoria,
                              const std::string& Pc_gruppo_categoria, const std::string& Pc_valore,
                              int Pc_documento);
};

// ---- rules by report file

// The column of the category rules by report file.
#define ITEM_STAMPA_CATEGORIA_COLUMNS(X) X(I, fg_includi)

class TW9ComItemStampaCategoriaBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;
    KL_FIELD_LAYOUT(ITEM_STAMPA_CATEGORIA_COLUMNS)
};

class TW9ComItemStampaCategoriaDA : public TW9ComItemStampaCategoriaBE, public TW9ComItemStampaQuery {
public:
    explicit TW9ComItemStampaCategoriaDA(KLDatabase* PConnessionePrimaria);
    void LoadDati(const std::string& Pc_articolo, const std::string& Pc_articolo_alias,
                  const std::string& Pc_famiglia, const std::string& Pc_modello,
                  const std::string& Pc_categoria, const std::string& Pnome_report);
    // For a set-up: rows written for any article and any grid; fg_includi is the head's
    // fg_includi_allestimento.
    void LoadDatiAllestimento(const std::string& Pc_famiglia, const std::string& Pc_modello,
                              const std::string& Pc_categoria, const std::string& Pnome_report);
};

// The columns of the value rules by report file.
#define ITEM_STAMPA_VALORE_COLUMNS(X)                                                                        \
    X(I, fg_includi)                                                                                         \
    X(I, fg_ombreggiatura)                                                                                   \
    X(I, fg_corsivo)                                                                                         \
    X(I, fg_sottolineato)                                                                                    \
    X(I, fg_oggetto_grafico)                                                                                 \
    X(I, fg_riquadro)                                                                                        \
    X(I, fg_grassetto)                                                                                       \
    X(I, colore_sfondo_r)                                                                                    \
    X(I, colore_sfondo_g)                                                                                    \
    X(I, colore_sfondo_b)                                                                                    \
    X(I, n_pti_testo)                                                                                        \
    X(I, colore_testo_r)                                                                                     \
    X(I, colore_testo_g)                                                                                     \
    X(I, colore_testo_b)                                                                                     \
    X(I, fg_includi_riga_se_allest)                                                                          \
    X(S, c_categoria_allestimento)                                                                           \
    X(I, fg_testo_valore)                                                                                    \
    X(I, fg_tipo_validita_riga)                                                                              \
    X(I, n_id)                                                                                               \
    X(I, fg_includi_riga_se_padre)

class TW9ComItemStampaValoreBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;
    KL_FIELD_LAYOUT(ITEM_STAMPA_VALORE_COLUMNS)
};

class TW9ComItemStampaValoreDA : public TW9ComItemStampaValoreBE, public TW9ComItemStampaQuery {
public:
    explicit TW9ComItemStampaValoreDA(KLDatabase* PConnessionePrimaria);
    // The deciding rule (the first by kind and priority) of the value for the report file.
    void LoadDati(const std::string& Pc_articolo, const std::string& Pc_articolo_alias,
                  const std::string& Pc_famiglia, const std::string& Pc_modello,
                  const std::string& Pc_categoria, const std::string& Pc_gruppo_categoria,
                  const std::string& Pc_valore, const std::string& Pnome_report);
    // For a set-up: rules written for any article and any grid; fg_includi is the head's
    // fg_includi_allestimento.
    void LoadDatiAllestimento(const std::string& Pc_famiglia, const std::string& Pc_modello,
                              const std::string& Pc_categoria, const std::string& Pc_gruppo_categoria,
                              const std::string& Pc_valore, const std::string& Pnome_report);
    // LoadDati giving every matching rule, in the same order.
    void LoadDatiEstesa(const std::string& Pc_articolo, const std::string& Pc_articolo_alias,
                        const std::string& Pc_famiglia, const std::string& Pc_modello,
                        const std::string& Pc_categoria, const std::string& Pc_gruppo_categoria,
                        const std::string& Pc_valore, const std::string& Pnome_report);

private:
    void Carica(const std::string& PTesto, const std::string& Pc_articolo,
                const std::string& Pc_articolo_alias, const std::string& Pc_famiglia,
                const std::string& Pc_modello, const std::string& Pc_categoria,
                const std::string& Pc_gruppo_categoria, const std::string& Pc_valore,
                const std::string& Pnome_report);
};

// The columns of the article rules by report file.
#define ITEM_STAMPA_ARTICOLO_COLUMNS(X)                                                                      \
    X(I, n_id)                                                                                               \
    X(I, fg_includi)                                                                                         \
    X(I, fg_tipo_validita_riga)

class TW9ComItemStampaArticoloBE : public TObjectW9MT {
public:
    using TObjectW9MT::TObjectW9MT;
    KL_FIELD_LAYOUT(ITEM_STAMPA_ARTICOLO_COLUMNS)
};

class TW9ComItemStampaArticoloDA : public TW9ComItemStampaArticoloBE, public TW9ComItemStampaQuery {
public:
    explicit TW9ComItemStampaArticoloDA(KLDatabase* PConnessionePrimaria);
    // The article's rules for the report file, by descending priority.
    void LoadDati(const std::string& Pc_articolo, const std::string& Pc_articolo_alias,
                  const std::string& Pc_famiglia, const std::string& Pc_modello,
                  const std::string& Pnome_report);
};
