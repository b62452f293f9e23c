#pragma once
// The read of the condition rows of a list of dressing rule ids: the batch that fills a
// table variable of RegolaRigaTableType with the ids and calls
// w9_sp_leggi_regole_vestizione_contentitore_riga. The procedure returns the rows of one id
// next to each other.
//
// The id text is made of "(id)" rows joined by commas, in which each " <insert> " marker
// starts a new insert statement (TW9comGestoreRegoleRiga::ElencoIdRegole writes it). It
// becomes part of the batch text, so LoadDati accepts nothing else: any other text raises
// rtl::Exception before anything is sent.
#include "core/FieldLayout.h"
#include "core/TObjectW9.h"

#include <cstdint>
#include <memory>
#include <string>

class TQueryW9;

// The result columns of the condition procedure, each with its value in a row that sets
// nothing. A null c_variabile: the row is no variable test.
#define REGOLE_RIGA_VESTIZIONE_COLUMNS(X)                                                                    \
    X(I, n_id)                                                                                               \
    X(I, n_gruppo)                                                                                           \
    X(I, n_gruppo_padre)                                                                                     \
    X(S, c_categoria, "*")                                                                                   \
    X(S, c_gruppo_categoria, "*")                                                                            \
    X(S, c_valore, "*")                                                                                      \
    X(S9, c_valori, c_valore_, "*")                                                                          \
    X(W, fg_operatore_not)                                                                                   \
    X(I, fg_tipo_dimensione)                                                                                 \
    X(F, n_dim)                                                                                              \
    X(I, fg_tipo_operatore)                                                                                  \
    X(I, fg_operatore)                                                                                       \
    X(I, fg_proprieta_regola)                                                                                \
    X(SN, c_variabile)                                                                                       \
    X(S, n_valore)

// One condition row as the condition procedure returns it; filling the condition cache from
// memory takes the same records.
struct RuleConditionRecord {
    KL_RECORD_VALUES(REGOLE_RIGA_VESTIZIONE_COLUMNS)
};

class Tw9comRegoleRigaVestizioneBE : public TObjectW9MT {
public:
    explicit Tw9comRegoleRigaVestizioneBE(KLDatabase* PConnessionePrimaria)
        : TObjectW9MT(PConnessionePrimaria) {}

    // The fields, created on the (closed) dataset by CreaFields, and Record(), the current row
    // (a null text reads as "", a null number as 0).
    KL_FIELD_LAYOUT(REGOLE_RIGA_VESTIZIONE_COLUMNS)
    KL_RECORD_READER(RuleConditionRecord, REGOLE_RIGA_VESTIZIONE_COLUMNS)
};

class Tw9comRegoleRigaVestizioneDA : public Tw9comRegoleRigaVestizioneBE {
public:
    explicit Tw9comRegoleRigaVestizioneDA(KLDatabase* PConnessionePrimaria);
    ~Tw9comRegoleRigaVestizioneDA() override;
    Tw9comRegoleRigaVestizioneDA(const Tw9comRegoleRigaVestizioneDA&) = delete;
    Tw9comRegoleRigaVestizioneDA& operator=(const Tw9comRegoleRigaVestizioneDA&) = delete;

    TQueryW9* Query() const { return FQuery.get(); }

    // Writes the batch for the id text (each "<insert>" becoming "INSERT INTO @n_id VALUES")
    // and creates the fields. Raises rtl::Exception for an empty or malformed id text.
    void LoadDati(const std::string& Pn_ids);

private:
    std::unique_ptr<TQueryW9> FQuery;
};
