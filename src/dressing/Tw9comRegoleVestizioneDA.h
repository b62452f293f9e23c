#pragma once
// The read of the dressing rule rows of one dressing key. Tw9comRegoleVestizioneBE declares
// one typed field per result column and creates them on a dataset (CreaFields);
// Tw9comRegoleVestizioneDA owns the query, bound to the primary connection, and writes its
// text and parameters (LoadDati): the plain call of w9_sp_leggi_regole_vestizione_new, or,
// for a dressing inside containers, the batch that fills eight table variables and calls
// w9_sp_leggi_regole_vestizione_contentitore. The caller opens the query and reads the rows
// through the fields (or Record). A data-access object serves one load.
//
// The code lists of the container form are texts in row-constructor form: each code
// between apostrophes (apostrophes inside doubled) and in parentheses, the codes separated
// by commas ("('A'),('B''S')"); an empty text or "*" means no codes. They become part of
// the batch text, so LoadDati accepts nothing else: a list that is not made of quoted codes
// only raises rtl::Exception naming the list, before anything is sent. RigheCodici makes
// such a list from codes. A table variable's rows (a list's codes, with the neutral row for
// the six container and group lists) go in 998 to an insert (KLRighePerInsert), so a list of
// any length fits the server's limit of rows in one VALUES list.
#include "core/FieldLayout.h"
#include "core/TObjectW9.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class TQueryW9;

// The result columns of the rule procedures, each with its value in a row that sets nothing.
#define REGOLE_VESTIZIONE_COLUMNS(X)                                                                         \
    X(I, n_id)                                                                                               \
    X(I, fg_not)                                                                                             \
    X(S, c_articolo, "*")                                                                                    \
    X(S, c_categoria, "*")                                                                                   \
    X(S, c_gruppo_categoria, "*")                                                                            \
    X(S, c_valore, "*")                                                                                      \
    X(S9, c_valori, c_valore_, "*")                                                                          \
    X(W, fg_su_stato_variante)                                                                               \
    X(I, fg_stato_variante)                                                                                  \
    X(W, fg_su_inclus_esclus)                                                                                \
    X(I, fg_inclus_esclus, 1)                                                                                \
    X(W, fg_su_opzione_standard)                                                                             \
    X(I, fg_opzione_standard)                                                                                \
    X(W, fg_su_fuori_linea_commerciale)                                                                      \
    X(W, fg_fuori_linea_commerciale)                                                                         \
    X(D, dt_fuori_linea)                                                                                     \
    X(D, dt_in_linea)                                                                                        \
    X(W, fg_su_ord_valore)                                                                                   \
    X(I, n_ord_valore)                                                                                       \
    X(W, fg_su_ord_categoria)                                                                                \
    X(I, n_ord_categoria)                                                                                    \
    X(W, fg_su_non_obbligatorio)                                                                             \
    X(W, fg_non_obbligatorio)                                                                                \
    X(D, dt_inizio_validita)                                                                                 \
    X(D, dt_fine_validita)                                                                                   \
    X(S, c_gruppo_vestizione, "*")                                                                           \
    X(I, fg_proprieta_contesto)                                                                              \
    X(S, c_famiglia_contenitore, "*")                                                                        \
    X(S, c_modello_contenitore, "*")                                                                         \
    X(S, c_griglia_varianti_contenitore, "*")                                                                \
    X(S, c_articolo_contenitore, "*")                                                                        \
    X(S, c_gruppo_vestizione_contenitore, "*")                                                               \
    X(S, c_categoria_contenitore, "*")                                                                       \
    X(I, fg_su_altri_valori)                                                                                 \
    X(W, fg_elenco_valori_incluso, 1)                                                                        \
    X(S, elenco_valori)                                                                                      \
    X(S, c_tipo_regola, "*")                                                                                 \
    X(I, fg_articolo)                                                                                        \
    X(I, fg_articolo_contenitore)                                                                            \
    X(I, fg_gruppo)                                                                                          \
    X(I, fg_gruppo_contenitore)                                                                              \
    X(I, n_vars)

// One dressing rule row as the rule procedures return it. Filling a grid from memory takes
// the same records; the defaults are those of a row that sets nothing.
struct DressingRuleRecord {
    KL_RECORD_VALUES(REGOLE_VESTIZIONE_COLUMNS)
};

class Tw9comRegoleVestizioneBE : public TObjectW9MT {
public:
    explicit Tw9comRegoleVestizioneBE(KLDatabase* PConnessionePrimaria) : TObjectW9MT(PConnessionePrimaria) {}

    // The fields, created on the (closed) dataset by CreaFields, and Record(), the current row
    // (a null text reads as "", a null number as 0, a null date as none).
    KL_FIELD_LAYOUT(REGOLE_VESTIZIONE_COLUMNS)
    KL_RECORD_READER(DressingRuleRecord, REGOLE_VESTIZIONE_COLUMNS)
};

class Tw9comRegoleVestizioneDA : public Tw9comRegoleVestizioneBE {
public:
    explicit Tw9comRegoleVestizioneDA(KLDatabase* PConnessionePrimaria);
    ~Tw9comRegoleVestizioneDA() override;
    Tw9comRegoleVestizioneDA(const Tw9comRegoleVestizioneDA&) = delete;
    Tw9comRegoleVestizioneDA& operator=(const Tw9comRegoleVestizioneDA&) = delete;

    TQueryW9* Query() const { return FQuery.get(); }

    // Writes the query of the rule rows of a key and creates the fields on it: the plain
    // statement when Pfg_proprieta_contesto is 0, the container batch otherwise. Raises
    // rtl::Exception when a code list is not in row-constructor form.
    void LoadDati(const std::string& Pc_famiglia, const std::string& Pc_modello,
                  const std::string& Pc_griglia_varianti, const std::string& Pc_canale,
                  const std::string& Pc_listino, const std::string& Pc_articolo,
                  const std::string& Pc_articolo_alias, int32_t Pfg_tipo_reperimento,
                  int32_t Pfg_proprieta_contesto, const std::string& Ptb_gruppo,
                  const std::string& Ptb_famiglia_contenitore, const std::string& Ptb_modello_contenitore,
                  const std::string& Ptb_griglia_varianti_contenitore,
                  const std::string& Ptb_articolo_contenitore, const std::string& Ptb_gruppo_contenitore,
                  const std::string& Ptb_categorie, const std::string& Ptb_gruppi_categorie);

    // The codes as a list in row-constructor form ("" for none).
    static std::string RigheCodici(std::span<const std::string> PCodici);
    // True when PLista is empty, "*" or a list in row-constructor form.
    static bool ListaValida(const std::string& PLista);

private:
    std::unique_ptr<TQueryW9> FQuery;
};
