#pragma once
// The translation cache of the rows of one table listed in the translation catalogue.
#include "core/TKLGestoreTraduzioniBase.h"
#include "core/TKLTraduzione.h"
#include "core/TKLTraduzioniBase.h"
#include "platform/rtl/ObjectDictionary.h"

#include <memory>
#include <string>

// Rows of a table listed in the translation catalogue.
class TKLTraduzioniTabella : public TKLTraduzioniBase {
public:
    // Reads the table's catalogue row (column names; empty when the table is not listed).
    TKLTraduzioniTabella(TKLGestoreConnessioni* PGestoreConnessioni,
                         TKLGestoreTraduzioniBase* PGestoreTraduzioni, const std::string& Pcontesto);
    std::string GetTraduzione(const std::string& Pc_codice, const std::string& Pds_descrizione);
    std::string GetTraduzioneAbbr(const std::string& Pc_codice, const std::string& Pds_descrizione);
    std::string GetTraduzioneCampo1(const std::string& Pc_codice, const std::string& Pds_descrizione);
    std::string GetTraduzioneCampo2(const std::string& Pc_codice, const std::string& Pds_descrizione);
    std::string GetTraduzioneCampo3(const std::string& Pc_codice, const std::string& Pds_descrizione);
    std::string GetTraduzioneCampo4(const std::string& Pc_codice, const std::string& Pds_descrizione);
    void Reset();

    std::string Fcontesto;
    std::string Fcampo_c_chiave;
    std::string Fcampo_ds_chiave_lingua;
    std::string Fcampo_ds_abbr_chiave_lingua;
    std::string Fcampo_ds_1;
    std::string Fcampo_ds_2;
    std::string Fcampo_ds_3;
    std::string Fcampo_ds_4;

protected:
    virtual void CaricaTraduzioni(rtl::ObjectDictionary<std::string, TKLTraduzioneTabella>& Lista);

private:
    TKLTraduzioneTabella* Trova(const std::string& Pc_codice);
    std::unique_ptr<rtl::ObjectDictionary<std::string, TKLTraduzioneTabella>> FTraduzioni;
};
