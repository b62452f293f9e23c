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
#include "core/TObjectW9.h"
#include "platform/data/Field.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TQueryW9;
namespace data {
class Dataset;
}

// One condition row as the condition procedure returns it; filling the condition cache from
// memory takes the same records.
struct RuleConditionRecord {
    int32_t n_id = 0;
    int32_t n_gruppo = 0;
    int32_t n_gruppo_padre = 0;
    std::string c_categoria = "*";
    std::string c_gruppo_categoria = "*";
    std::string c_valore = "*";
    // c_valore_1 .. c_valore_9
    std::array<std::string, 9> c_valori = {"*", "*", "*", "*", "*", "*", "*", "*", "*"};
    int32_t fg_operatore_not = 0;
    int32_t fg_tipo_dimensione = 0;
    double n_dim = 0;
    int32_t fg_tipo_operatore = 0;
    int32_t fg_operatore = 0;
    int32_t fg_proprieta_regola = 0;
    // A null c_variabile: the row is no variable test.
    std::optional<std::string> c_variabile;
    std::string n_valore;
};

class Tw9comRegoleRigaVestizioneBE : public TObjectW9MT {
public:
    explicit Tw9comRegoleRigaVestizioneBE(KLDatabase* PConnessionePrimaria)
        : TObjectW9MT(PConnessionePrimaria) {}

    void CreaFields(data::Dataset* PDataset);
    // The current row (a null text reads as "", a null number as 0).
    RuleConditionRecord Record() const;

    data::IntegerField* n_id = nullptr;
    data::IntegerField* n_gruppo = nullptr;
    data::IntegerField* n_gruppo_padre = nullptr;
    data::StringField* c_categoria = nullptr;
    data::StringField* c_gruppo_categoria = nullptr;
    data::StringField* c_valore = nullptr;
    std::array<data::StringField*, 9> c_valori{}; // c_valore_1 .. c_valore_9
    data::WordField* fg_operatore_not = nullptr;
    data::IntegerField* fg_tipo_dimensione = nullptr;
    data::FloatField* n_dim = nullptr;
    data::IntegerField* fg_tipo_operatore = nullptr;
    data::IntegerField* fg_operatore = nullptr;
    data::IntegerField* fg_proprieta_regola = nullptr;
    data::StringField* c_variabile = nullptr;
    data::StringField* n_valore = nullptr;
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
