#pragma once
// Default settings of a sales channel per table of the ERP (name and value pairs of
// impostazioni_default_canale), and the dressing's: the flags that decide when a dressing
// chooses default values again after a caller's value stopped being admissible.
#include "core/TObjectW9.h"
#include "core/TVirtualTableW9.h"

#include <cstdint>
#include <memory>
#include <string>

namespace data {
class Query;
}

class TKLCanale : public TObjectW9MTest {
public:
    TKLCanale(TKLGestoreConnessioni* PGestoreConnessioni, std::string canale);
    ~TKLCanale() override;
    TKLCanale(const TKLCanale&) = delete;
    TKLCanale& operator=(const TKLCanale&) = delete;

    const std::string& Canale() const { return FCanale; }
    void SetCanale(std::string PCanale) { FCanale = std::move(PCanale); }
    // The setting rows read last (tabella, n_progressivo, n_ordinamento, field_name, field_value).
    TVirtualTableW9& Configurazione() { return *FConfigurazione; }
    TVirtualTableW9& Parametri() { return *FParametri; }

    // With a channel code: forgets the rows read before, checks the channel and reads the
    // rows of the table. An empty code does nothing.
    virtual void CaricaConfigurazione(const std::string& tabella);
    // Sets each parameter of the dataset named like a row's field_name to its field_value.
    virtual void ApplicaConfigurazione(data::Query* dataset);
    virtual void LeggiConfigurazione(const std::string& tabella);
    virtual void ImpostaValoriQuery(data::Query* dbqry);

protected:
    // 113455 when the channel (not "*", not empty) does not exist and the check is on.
    void VerificaCanale();

    std::string FCanale;
    std::unique_ptr<TVirtualTableW9> FConfigurazione;
    std::unique_ptr<TVirtualTableW9> FParametri;
    bool FParametriCaricati = false;
    bool FValidaCanale = true;
};

// The dressing's channel settings (table "Vestizione"); the dressing never checks its channel.
class TKLCanaleVestizione : public TKLCanale {
public:
    // PPerAllestimento: the settings of a set-up dressing (else of an article dressing).
    TKLCanaleVestizione(TKLGestoreConnessioni* PGestoreConnessioni, bool PPerAllestimento,
                        std::string Pc_canale);

    // Reads the rows of table "Vestizione" in n_ordinamento order (a later row overrides an
    // earlier one); only integer texts count. A set-up dressing takes
    // "ValoriStandardInAllestimento" for both standard flags, an article dressing
    // "ValoriStandardInInserimento" and "ValoriStandardInModifica"; both take
    // "ValoriDaVestizionePrecedente".
    void CaricaImpostazioniVestizione();

    int32_t ValoriStandardInInserimento() const { return FValoriStandardInInserimento; }
    int32_t ValoriStandardInModifica() const { return FValoriStandardInModifica; }
    int32_t ValoriDaVestizionePrecedente() const { return FValoriDaVestizionePrecedente; }

private:
    int32_t FValoriStandardInInserimento = 0;
    int32_t FValoriStandardInModifica = 0;
    int32_t FValoriDaVestizionePrecedente = 0;
    bool FPerAllestimento;
};
