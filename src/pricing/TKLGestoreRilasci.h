#pragma once
// The release slots of price lists: which time slot of the delta points (TKLtyDeltaPunti) holds
// at a document date, from the editorial release dates of table rilasci_listino; and the date of
// a price list for a family and model (table listino_figlio_stato).
//
// The manager keeps the releases of the last price list asked for and reads them again only when
// another list is asked for (a change of the table is seen then). A failed read keeps nothing of
// it: the next request reads again. One manager serves one price object, on one thread.
#include "core/TObjectW9.h"
#include "core/TQueryW9.h"
#include "core/tstringlistW9.h"
#include "platform/rtl/DateTime.h"
#include "pricing/TKLtyDeltaPunti.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One release of a price list, as a declared type: no operation of the system fills it.
class TKLRilasciListino : public TObjectW9 {
public:
    TKLRilasciListino(rtl::TDateTime Pdt_rilascio, std::string Pds_rilascio)
        : Fdt_rilascio(Pdt_rilascio), Fds_rilascio(std::move(Pds_rilascio)) {}
    rtl::TDateTime dt_rilascio() const { return Fdt_rilascio; }
    const std::string& ds_rilascio() const { return Fds_rilascio; }

private:
    rtl::TDateTime Fdt_rilascio;
    std::string Fds_rilascio;
};

// A list of releases, as a declared type: no operation of the system fills it.
class TKLElencoRilasciListino : public TKLObjectListW9 {
public:
    TKLElencoRilasciListino() = default;
    ~TKLElencoRilasciListino() override { LiberaOggetti(); }
    TKLElencoRilasciListino(const TKLElencoRilasciListino&) = delete;
    TKLElencoRilasciListino& operator=(const TKLElencoRilasciListino&) = delete;
};

struct PriceListReleaseFields;
struct PriceListReleaseRecord;

class TKLGestoreRilasci : public TObjectW9MTest {
public:
    static constexpr const char* ClassName = "TKLGestoreRilasci";

    explicit TKLGestoreRilasci(TKLGestoreConnessioni* PGestoreConnessioni);
    ~TKLGestoreRilasci() override;
    TKLGestoreRilasci(const TKLGestoreRilasci&) = delete;
    TKLGestoreRilasci& operator=(const TKLGestoreRilasci&) = delete;

    // The slot of the delta points of list Pc_listino valid at Pdt_listino for a family and model.
    // Date 0 (none): dpFuturo. Otherwise the age of the partial release of the family and model
    // (type 1, not complete) plus the age of the complete release of the list (family and model
    // "*", type 1, complete), each 0 without its row: 0 gives dpAttuale, n from 1 to 6 the n-th
    // past slot; an older date raises KLExcW9 111962.
    //
    // The age of a release for a date d (a null date reads 0): n when the n-th past editorial date
    // <= d < the (n-1)-th (the 0-th being the editorial date), the last n from 1 to 6 that holds;
    // 0 when none does.
    TKLtyDeltaPunti GetStatoListino(const std::string& Pc_listino, rtl::TDateTime Pdt_listino,
                                    const std::string& Pc_famiglia, const std::string& Pc_modello);

    // The date of list Pc_listino for a family and model: the date of the list's row of that
    // family and model in listino_figlio_stato, else of its row with fg_tipo_listino 1, and the
    // earlier of that date and Pdt_listino_testata; Pdt_listino_testata when neither exists.
    rtl::TDateTime GetDtListino(const std::string& Pc_listino, rtl::TDateTime Pdt_listino_testata,
                                const std::string& Pc_famiglia, const std::string& Pc_modello);

    bool OnLoadingData() const { return FOnLoadingData; }
    void SetOnLoadingData(bool Value) { FOnLoadingData = Value; }
    bool DataLoaded() const { return FDataLoaded; }
    bool GestioneCache() const { return FGestioneCache; }
    void SetGestioneCache(bool Value) { FGestioneCache = Value; }

private:
    // Makes the releases of the list the held ones, reading them unless they already are.
    void CaricaRilasci(const std::string& Pc_listino);
    // The age of the held release with this key for a date (0 when there is none).
    int Eta(const std::string& Pc_famiglia, const std::string& Pc_modello, int32_t Pfg_rilascio_completo,
            rtl::TDateTime Pdt) const;

    std::unique_ptr<TQueryW9> FQryRilasci;
    std::unique_ptr<PriceListReleaseFields> FCampiRilasci; // the fields of FQryRilasci
    bool FOnLoadingData = false;
    std::string FOldKey;
    bool FDataLoaded = false;
    bool FGestioneCache = false;
    // The list whose releases are held; meaningful only while FRilasciCaricati.
    std::string Fc_listino_old;
    bool FRilasciCaricati = false;
    std::vector<PriceListReleaseRecord> FRilasci;
};
