#pragma once
// The priced items of a price-list computation and their sum.
//
// Every source of a computation (single delta points, article-neutral rows, combination groups,
// surviving uniqueness candidates, dimension ranges) gives items (TKLDeltaPunti) kept in an item
// list under their sort key; the sum turns the items and the head row into the list price, the
// surcharge and their values in delta points, applying the coefficient where its modes say
// (pricing/KLCoefficientiListino.h).
#include "core/TObjectW9.h"
#include "core/tstringlistW9.h"
#include "pricing/KLCoefficientiListino.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TKLDeltaPunti : public TObjectW9 {
public:
    TKLDeltaPunti() = default;
    TKLDeltaPunti(const TKLDeltaPunti&) = delete;
    TKLDeltaPunti& operator=(const TKLDeltaPunti&) = delete;

    int32_t F_fg_escludi_calcolo_perc = 0;   // 1: out of the percentage base
    int32_t F_fg_delta_punti_percentual = 0; // non-zero: the points are a percentage
    int32_t F_fg_sovrapprezzo = 0;           // non-zero: a surcharge; 0: a price
    int32_t F_Gruppo = 0;                    // group number of the computation
    int32_t F_TipoGruppo = 0;                // 2 value, 3 combination, 4..6 dimension 1..3
    double F_prezzo = 0;                     // points as read (dimension items: computed)
    double F_dp_prezzo = 0;                  // value in delta points, set by the sum
    std::string F_formula;                   // the row's formula (empty for dimension items)
    std::string F_ds_delta_punti_cmb;        // description of a combination
    // One entry per category value the item prices: category, value, their descriptions and
    // abbreviations, and the sheet's own value the row's value matched.
    tstringlistW9 F_c_categoria;
    tstringlistW9 F_c_valore;
    tstringlistW9 F_ds_categoria;
    tstringlistW9 F_ds_valore;
    tstringlistW9 F_ds_cat_abbr;
    tstringlistW9 F_ds_val_abbr;
    tstringlistW9 F_c_valore_scheda;
    double F_prezzo_lordo = 0; // the value in money, set by the sum
    double F_prezzo_netto = 0; // never set (stays 0)

    // Appends one category value to the parallel lists.
    void AddValue(const std::string& c_categoria, const std::string& c_valore,
                  const std::string& ds_categoria, const std::string& ds_valore,
                  const std::string& ds_cat_abbr, const std::string& ds_val_abbr,
                  const std::string& c_valore_scheda);

    // The sort key: the decimal texts of the percentage flag, the surcharge flag and the group
    // number, joined ("0012" for group 12 of an absolute price). Sorted as text, absolute prices
    // (00) come first, then absolute surcharges (01), percentage prices (10) and percentage
    // surcharges (11); group numbers compare as text ("0010" before "002").
    std::string ChiaveOrdinamentoDeltaPunti() const;
};

// Adds an item to an item list under its sort key; the list owns it from then on (free the list
// with KLLiberaOggetti).
void AddItem(tstringlistW9& items, std::unique_ptr<TKLDeltaPunti> item);
// The item at an index of an item list.
TKLDeltaPunti& ItemAt(const tstringlistW9& items, int index);

// The running sums of one computation. Before the sum they hold the head row alone: its price
// in FprezzoTestata and in FPrezzo, or in FPrezzoEscludiCalcolo when it is out of the
// percentage base; every other sum 0.
struct DeltaPointsTotals {
    double FprezzoTestata = 0;
    bool FPrezzoTestataEsclusoDaCalcoloPerc = false;
    double FPrezzo = 0;
    double FPrezzoEscludiCalcolo = 0;
    double FSovraPrezzo = 0;
    double FSovraPrezzoEscludiCalcolo = 0;
    double FdpTestata = 0;
    double FdpPrezzo = 0;
    double FdpSovraPrezzo = 0;
};

// Applies an item's (non-empty) formula to its points (the price object's ApplicaFormulaDeltaPunti).
using ItemFormula = std::function<void(double& points, const std::string& formula)>;

// The sum. The head row is converted in price mode 2; the items are sorted by key and each, in
// that order: its formula applied to its points; an absolute item adds its value in delta points
// to dpPrezzo or dpSovraPrezzo and its value (converted in its kind's mode 2) to the price or
// surcharge, or to their excluded sums when it is out of the percentage base; a percentage item
// is a percentage of the base of its kind, taken once at the first percentage item of the kind
// (prices: the price then, without excluded items; surcharges: the price base when a percentage
// price came first, else the price then), rounded to the nearest integer with halves to the even
// neighbour when roundPercentages ("CALCOLO DELTA PUNTI %" is "0"), then converted in its kind's
// mode 2 and added. Each item's value in money follows its kind's mode. At the end the excluded
// sums join price and surcharge and the head's points join dpPrezzo.
void SumDeltaPoints(DeltaPointsTotals& totals, tstringlistW9& items, const PriceConversion& conversion,
                    bool roundPercentages, const ItemFormula& applyFormula,
                    const RoundingEvaluator& evaluate);
